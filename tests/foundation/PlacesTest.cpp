/*
 * Checks that Places::tempFolder() makes its private folder under TMPDIR or fails with a message,
 * never falling back to the root or the current folder. The tests swap TMPDIR through
 * TmpDirOverride, which also makes Places forget its folder, and share expectNoPrivateFolder for
 * the failing cases.
 */
#include "foundation/Places.h"

#include "ChildProcess.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Sets TMPDIR for the scope and drops the private temporary folder made so far.
class TmpDirOverride
{
public:
    explicit TmpDirOverride(const QString &value) : m_old(qgetenv("TMPDIR")), m_had(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(value));
        Places::setTempFolderForTests({});
    }
    ~TmpDirOverride()
    {
        if (m_had)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
        // Dropped again, so that a folder made under the override is not handed out after it.
        Places::setTempFolderForTests({});
    }

private:
    QByteArray m_old;
    // Tells an unset TMPDIR from an empty one, as qgetenv answers empty for both.
    bool m_had;
};

QStringList privateFolders(const QString &in)
{
    return QDir(in).entryList({QStringLiteral("kalvio-*")}, QDir::Dirs | QDir::Hidden);
}

// Expects tempFolder() to fail for this tmpdir. It runs with the empty scratch folder as the
// current one, so a folder made from a relative path would show up there.
void expectNoPrivateFolder(const QString &tmpdir, const QString &scratch)
{
    // A base that resolves to an empty path would give "/kalvio-...", a folder in the root.
    // Comparing with the list from before lets folders that were already there pass.
    const QStringList rootBefore = privateFolders(QStringLiteral("/"));
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(scratch));
    const Result<QString> folder = [&] {
        TmpDirOverride tmp(tmpdir);
        return Places::tempFolder();
    }();
    QDir::setCurrent(current);
    EXPECT_FALSE(folder.ok()) << "got " << (folder.ok() ? folder->toStdString() : std::string());
    EXPECT_FALSE(folder.message().isEmpty());
    EXPECT_EQ(privateFolders(QStringLiteral("/")), rootBefore) << "no folder made in the root folder";
    EXPECT_TRUE(QDir(scratch).isEmpty()) << "nothing made in the current folder";
}

TEST(PlacesTempFolder, FailsWhenTheSystemFolderCannotHoldOne)
{
    TempFolder dir;
    const QString file = dir.write(QStringLiteral("a-file"), "x");
    QDir().mkpath(dir.file(QStringLiteral("current")));
    const struct {
        const char *name;
        QString tmpdir;
    } cases[] = {
        {"TMPDIR missing", dir.file(QStringLiteral("no/such/folder"))},
        {"TMPDIR a regular file", file},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectNoPrivateFolder(c.tmpdir, dir.file(QStringLiteral("current")));
    }

    // With a usable folder again, the private folder is made there.
    QDir().mkpath(dir.file(QStringLiteral("usable")));
    TmpDirOverride tmp(dir.file(QStringLiteral("usable")));
    const Result<QString> folder = Places::tempFolder();
    ASSERT_TRUE(folder.ok()) << qPrintable(folder.message());
    EXPECT_TRUE(folder->startsWith(QDir(dir.file(QStringLiteral("usable"))).canonicalPath() + QStringLiteral("/kalvio-")));
    EXPECT_EQ(QFile::permissions(*folder) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions()) << "private to the user";
}

TEST(PlacesTempFolder, FailsInAReadOnlyTemporaryFolder)
{
    TempFolder dir;
    QDir().mkpath(dir.file(QStringLiteral("ro")));
    QDir().mkpath(dir.file(QStringLiteral("current")));
    // Root may write into a folder whatever its permissions say, so the failure shows only without
    // those rights.
    ChildProcess::runWithoutRootRights(dir.path(), [&] {
        ASSERT_TRUE(QFile::setPermissions(dir.file(QStringLiteral("ro")), QFile::ReadOwner | QFile::ExeOwner));
        expectNoPrivateFolder(dir.file(QStringLiteral("ro")), dir.file(QStringLiteral("current")));
        EXPECT_TRUE(QDir(dir.file(QStringLiteral("ro"))).isEmpty());
        QFile::setPermissions(dir.file(QStringLiteral("ro")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
}

} // namespace
