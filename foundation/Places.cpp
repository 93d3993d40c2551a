/*
 * Works out the folders the program reads and writes, and builds and checks paths below them. One
 * mutex-guarded state holds the folders set by tests, and keeps the executable's folder and the
 * private temporary folder once they are found or made. The user's program folder depends on the
 * marker file in the program folder, which is looked for at each call, so a changed program folder
 * shows at once. The mutex is not recursive: a function that calls another one taking it must let
 * go of it first.
 */
#include "Places.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

// An empty string means not set. A test's program folder and the one found from the executable
// share a field, so whichever is there first is returned until a setter changes it.
struct PlacesState {
    QMutex mutex;
    QString programFolder;
    QString logFolder;
    QString userProgramFolder;
    QString tempFolder;
    std::unique_ptr<QTemporaryDir> privateTemp;
};

PlacesState &state()
{
    // Made on first use and destroyed at a normal exit, when the QTemporaryDir it owns removes its
    // folder and what is in it.
    static PlacesState s;
    return s;
}

QString executableFolder()
{
    // /proc/self/exe names the executable even before a QCoreApplication exists.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    // Empty when the link cannot be read, as without /proc; the fallback then needs the
    // application object.
    const QString target = exe.symLinkTarget();
    if (!target.isEmpty())
        return QFileInfo(target).absolutePath();
    return QCoreApplication::applicationDirPath();
}

} // namespace

namespace Places {

QString programFolder()
{
    PlacesState &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.programFolder.isEmpty())
        s.programFolder = executableFolder();
    return s.programFolder;
}

QString installMarker()
{
    return QStringLiteral("INSTALLED");
}

bool isInstalled()
{
    return QFileInfo::exists(join(programFolder(), installMarker()));
}

static QString userDataFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return base + QStringLiteral("/Corvel/VantaLumidesk");
}

QString userProgramFolder()
{
    {
        // The inner block lets go of the mutex before programFolder() takes it again; held across
        // that call, the thread would wait on itself.
        QMutexLocker lock(&state().mutex);
        if (!state().userProgramFolder.isEmpty())
            return state().userProgramFolder;
    }
    return isInstalled() ? userDataFolder() : programFolder();
}

// The log folder a test or VANTA_LOG_DIR sets; empty when the user's data folder holds it.
static QString chosenLogFolder()
{
    {
        PlacesState &s = state();
        QMutexLocker lock(&s.mutex);
        if (!s.logFolder.isEmpty())
            return s.logFolder;
    }
    const QString fromEnvironment = qEnvironmentVariable("VANTA_LOG_DIR");
    return fromEnvironment.isEmpty() ? QString() : QDir::cleanPath(fromEnvironment);
}

QString logFolder()
{
    const QString chosen = chosenLogFolder();
    return chosen.isEmpty() ? userDataFolder() + QStringLiteral("/vantalog") : chosen;
}

Result<QString> tempFolder()
{
    PlacesState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.tempFolder.isEmpty())
        return s.tempFolder;
    if (s.privateTemp && s.privateTemp->isValid())
        return s.privateTemp->path();
    // An unusable TMPDIR gives an empty system path: the folder would then be made in
    // the root folder, so that is a failure too.
    const QString system = QDir::tempPath();
    if (system.isEmpty())
        return Result<QString>::failure(QStringLiteral("The temporary folder \"%1\" does not exist.")
                                            .arg(qEnvironmentVariable("TMPDIR")));
    s.privateTemp = std::make_unique<QTemporaryDir>(system + QStringLiteral("/kalvio-XXXXXX"));
    if (!s.privateTemp->isValid()) {
        // The text is read before the reset destroys its owner. With the pointer empty, the next
        // call tries afresh.
        const QString error = s.privateTemp->errorString();
        s.privateTemp.reset();
        return Result<QString>::failure(
            QStringLiteral("No private folder can be made in the temporary folder \"%1\": %2").arg(system, error));
    }
    return s.privateTemp->path();
}

QString systemFolder()
{
    return programFolder() + QStringLiteral("/system");
}

QString join(const QString &folder, const QString &relative)
{
    QString rel = relative;
    rel.replace(u'\\', u'/');
    // A leading separator would otherwise suggest a path from the root: "\a\b.txt" joined to
    // "/opt/p" gives "/opt/p/a/b.txt". Parts such as ".." stay as they are.
    while (rel.startsWith(u'/'))
        rel.remove(0, 1);
    if (folder.isEmpty())
        return rel;
    return folder.endsWith(u'/') ? folder + rel : folder + u'/' + rel;
}

bool staysInside(const QString &folder, const QString &path)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const auto below = [](const QString &root, const QString &candidate) {
        // Comparing with the slash keeps "/a/bc" from counting as below "/a/b"; the folder itself
        // does not count either.
        return !root.isEmpty() && !candidate.isEmpty() && candidate.startsWith(root.endsWith(u'/') ? root : root + u'/');
    };
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    if (!below(root, QDir::cleanPath(QDir(folder).absoluteFilePath(path))))
        return false;
    const QFileInfo info(path);
    return !info.exists() || below(QFileInfo(root).canonicalFilePath(), info.canonicalFilePath());
}

void setProgramFolderForTests(const QString &folder)
{
    QMutexLocker lock(&state().mutex);
    state().programFolder = QDir::cleanPath(folder);
    if (folder.isEmpty())
        state().programFolder.clear();
}

void setLogFolderForTests(const QString &folder)
{
    QMutexLocker lock(&state().mutex);
    state().logFolder = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

void setUserProgramFolderForTests(const QString &folder)
{
    QMutexLocker lock(&state().mutex);
    state().userProgramFolder = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

void setTempFolderForTests(const QString &folder)
{
    QMutexLocker lock(&state().mutex);
    state().tempFolder = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
    // Destroying the object deletes the folder with its contents, so paths handed out earlier no
    // longer exist.
    if (folder.isEmpty())
        state().privateTemp.reset();
}

} // namespace Places
