/*
 * Runs test bodies in other processes and turns the way each one ends into a result for the
 * calling test. runInChild and endsKilled fork, so the child starts with a copy of the test's
 * memory and the parent learns only its exit status or signal. runWithoutRootRights hands the
 * folder over while the process is still root, then has runInChild drop the rights. ranAloneWithin
 * instead starts the test binary afresh, with an environment variable that tells the new process
 * it is the child.
 */
#include "ChildProcess.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char *kAloneVariable = "KALVIO_TEST_ALONE";

enum ChildExit { Passed = 0, Failed = 1, Threw = 2, CannotDrop = 3 };

void handOver(const QString &folder)
{
    // lchown changes a symbolic link itself, not the file it points to, which may lie outside the
    // folder.
    const auto give = [](const QString &path) {
        if (::lchown(QFile::encodeName(path).constData(), ChildProcess::kUnprivilegedId,
                     ChildProcess::kUnprivilegedId) != 0)
            ADD_FAILURE() << "cannot hand " << path.toStdString() << " to the unprivileged user";
    };
    give(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        give(it.next());
}

void runInChild(const std::function<void()> &body, bool dropRights)
{
    // Text still in the buffers would be copied by the fork and could be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0) << "fork failed";
    if (pid == 0) {
        if (dropRights) {
            const gid_t id = ChildProcess::kUnprivilegedId;
            // The order matters: after setuid the process may no longer change its groups.
            if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0 || ::geteuid() == 0) {
                std::fprintf(stderr, "cannot drop to the unprivileged user\n");
                std::_Exit(CannotDrop);
            }
        }
        int status = Passed;
        try {
            body();
            status = ::testing::Test::HasFailure() ? Failed : Passed;
        } catch (...) {
            status = Threw;
        }
        // _Exit does not flush, and it skips exit handlers and static destructors, which are the
        // parent's to run.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }
    int status = 0;
    // Asks again when a signal interrupts the wait.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    switch (WEXITSTATUS(status)) {
    case Passed:
        break;
    case Failed:
        ADD_FAILURE() << "the child process failed (its failures are printed above)";
        break;
    case Threw:
        ADD_FAILURE() << "the child process threw";
        break;
    case CannotDrop:
        ADD_FAILURE() << "the child could not drop root rights";
        break;
    default:
        ADD_FAILURE() << "the child process ended with status " << WEXITSTATUS(status);
    }
}

} // namespace

namespace ChildProcess {

void expectPasses(const std::function<void()> &body)
{
    runInChild(body, false);
}

bool endsKilled(const std::function<void()> &body)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    if (pid == 0) {
        try {
            body();
        } catch (...) {
        }
        std::fprintf(stderr, "the child was not killed on its way\n");
        std::fflush(stderr);
        // Reached only when the body returned or threw; a normal exit makes endsKilled return
        // false, whatever the status.
        std::_Exit(Failed);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

void runWithoutRootRights(const QString &folder, const std::function<void()> &body)
{
    if (::geteuid() != 0) {
        body();
        return;
    }
    handOver(folder);
    runInChild(body, true);
}

bool ranAloneWithin(int seconds)
{
    // Without this check the child would start a child of its own, and so on.
    if (qEnvironmentVariableIsSet(kAloneVariable))
        return false;
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = QString::fromUtf8(info->test_suite_name()) + u'.' + QString::fromUtf8(info->name());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kAloneVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
    const bool finished = child.waitForStarted(10000) && child.waitForFinished(seconds * 1000);
    if (!finished) {
        child.kill();
        child.waitForFinished(10000);
    }
    const QByteArray output = child.readAll();
    EXPECT_TRUE(finished) << "the test hung: its child was killed after " << seconds << " s\n" << output.toStdString();
    if (finished) {
        // The exit code is not enough: a skipped test also exits with 0, but then the summary says
        // that 0 tests passed.
        const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                            && output.contains("[  PASSED  ] 1 test");
        EXPECT_TRUE(passed) << "the test failed in its child:\n" << output.toStdString();
    }
    // True even after a failure, which is already recorded, since the body must not go on in this
    // process.
    return true;
}

} // namespace ChildProcess
