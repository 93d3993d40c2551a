#include "ChildProcess.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum ChildExit { Passed = 0, Failed = 1, Threw = 2, CannotDrop = 3 };

void handOver(const QString &folder)
{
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
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0) << "fork failed";
    if (pid == 0) {
        if (dropRights) {
            const gid_t id = ChildProcess::kUnprivilegedId;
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
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }
    int status = 0;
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

} // namespace ChildProcess
