/*
 * Registers the program's desktop entry, icon and two file types in the user's data folder.
 * registerRunningProgram collects the program's path and the data folders and hands them to
 * registerForUser, which decides whether anything is to be written. writeShareTree prepares the
 * content and passes each file to writeIfChanged, and refreshCaches runs only when at least one
 * file was written. Failures come back as text in the error argument, because a false result can
 * also mean that nothing needed changing.
 */
#include "DesktopFiles.h"

#include "foundation/Places.h"
#include "foundation/ProgramLog.h"

#include "platform/win/UserFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>


namespace {

// Base of the .desktop, .xml and icon file names. Changing it leaves files written under the old
// name behind and makes registerForUser miss a package's entry that still uses it.
const QString kName = QStringLiteral("kalvio-id-design");

// The Exec key's program: quoted, with the characters the format reserves escaped
// for the quoting and then for the string value.
QString execProgram(const QString &program)
{
    // A bare name is left for the desktop to find in PATH.
    if (!program.contains(u'/'))
        return program;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        // The quoting needs one backslash before the character and the string value doubles it, so
        // /opt/a$b becomes "/opt/a\\$b". A backslash itself ends up as four, and % is doubled
        // because a single one starts a field code such as %f.
        if (c == u'"' || c == u'`' || c == u'$')
            quoted += QStringLiteral("\\\\") + c;
        else if (c == u'\\')
            quoted += QStringLiteral("\\\\\\\\");
        else if (c == u'%')
            quoted += QStringLiteral("%%");
        else
            quoted += c;
    }
    return quoted + u'"';
}

// Writes the bytes unless the file holds them already: true when it was written. The
// user's data folder is theirs: a link there (symlinked dotfiles) is followed.
bool writeIfChanged(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
        return false;
    current.close();
    QString failure;
    if (UserFile::replace(path, bytes, &failure))
        return true;
    if (error)
        *error = failure;
    // False means failure here but unchanged above; the caller can tell them apart only by the
    // error text.
    return false;
}

// Brings the desktop's caches of a data folder up to date; a missing tool is passed over.
void refreshCaches(const QString &dataHome)
{
    const struct {
        const char *tool;
        QString folder;
    } caches[] = {
        {"update-mime-database", dataHome + QStringLiteral("/mime")},
        {"update-desktop-database", dataHome + QStringLiteral("/applications")},
    };
    for (const auto &cache : caches) {
        const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(cache.tool));
        if (tool.isEmpty())
            continue;
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(tool, {cache.folder});
        // Blocks the calling thread for up to 20 seconds for each tool. A timeout, a failed start
        // or a nonzero exit code is logged and does not change the registration's result.
        if (!process.waitForFinished(20000) || process.exitCode() != 0)
            Utils::WriteLog(u"DesktopFiles::refreshCaches", u"%s %s: %s", QString::fromLatin1(cache.tool),
                            cache.folder, QString::fromLocal8Bit(process.readAll()).trimmed());
    }
}

} // namespace

namespace DesktopFiles {

QString desktopEntryName()
{
    return kName + QStringLiteral(".desktop");
}

QString mimeFileName()
{
    return kName + QStringLiteral(".xml");
}

QString iconName()
{
    return kName;
}

QString designType()
{
    return QStringLiteral("application/x-kalvio-design");
}

QString projectType()
{
    return QStringLiteral("application/x-kalvio-project");
}

QByteArray desktopEntry(const QString &program)
{
    // A line break would end the value early and turn the rest of the path into further lines of
    // the entry. The empty result makes writeShareTree give up before it writes.
    if (program.isEmpty() || program.contains(u'\n') || program.contains(u'\r') || program.contains(QChar(0)))
        return {};
    // One arg call fills in all values together, so a %1 inside the program's path is not replaced
    // again, and %f stays for the desktop. TryExec takes the plain path with its backslashes
    // doubled, without the quotes and doubled percent signs of Exec.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Version=1.4\n"
                                        "Name=KALVIO ID design\n"
                                        "GenericName=ID Card Designer\n"
                                        "Comment=Design identification cards, bind them to card records and print them\n"
                                        "Icon=%1\n"
                                        "TryExec=%2\n"
                                        "Exec=%3 %f\n"
                                        "Terminal=false\n"
                                        "Categories=Graphics;Publishing;\n"
                                        "Keywords=card;badge;ID;print;encode;\n"
                                        "MimeType=%4;%5;\n")
                             .arg(iconName(), QString(program).replace(u'\\', QStringLiteral("\\\\")),
                                  execProgram(program), designType(), projectType());
    return text.toUtf8();
}

QByteArray mimeInfo()
{
    const QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1\">\n"
                       "    <comment>KALVIO ID design card design</comment>\n"
                       "    <icon name=\"%3\"/>\n"
                       "    <glob pattern=\"*.vdz\"/>\n"
                       "  </mime-type>\n"
                       "  <mime-type type=\"%2\">\n"
                       "    <comment>KALVIO ID design project</comment>\n"
                       "    <icon name=\"%3\"/>\n"
                       "    <glob pattern=\"*.vdq\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n")
            .arg(designType(), projectType(), iconName());
    return text.toUtf8();
}

// Makes the entry and reads the icon before the first write, so a refused program path or an icon
// that cannot be opened leaves the folder untouched. An empty iconFile skips the icon. True means
// at least one file was written, even if another failed; error then holds the last failure.
bool writeShareTree(const QString &shareFolder, const QString &program, const QString &iconFile, QString *error)
{
    const QByteArray entry = desktopEntry(program);
    if (entry.isEmpty()) {
        if (error)
            *error = QStringLiteral("no desktop entry can start %1").arg(program);
        return false;
    }
    QByteArray iconBytes;
    if (!iconFile.isEmpty()) {
        QFile icon(iconFile);
        if (!icon.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(iconFile, icon.errorString());
            return false;
        }
        iconBytes = icon.readAll();
    }
    bool written = writeIfChanged(shareFolder + QStringLiteral("/applications/") + desktopEntryName(), entry, error);
    // The right side of |= is evaluated whatever written holds, so each file is tried; || would
    // skip the rest after the first write.
    written |= writeIfChanged(shareFolder + QStringLiteral("/mime/packages/") + mimeFileName(), mimeInfo(), error);
    if (!iconFile.isEmpty())
        written |= writeIfChanged(shareFolder + QStringLiteral("/icons/hicolor/scalable/apps/") + iconName()
                                      + QStringLiteral(".svg"),
                                  iconBytes, error);
    return written;
}

Registration registerForUser(const QString &programFile, bool installed, const QString &dataHome,
                             const QStringList &dataDirs, QString *error)
{
    constexpr QStringView tag = u"DesktopFiles::registerForUser";
    if (installed) {
        Utils::WriteLog(tag, u"skipped: the program is installed, and its install registered the file types");
        return Registration::Installed;
    }
    for (const QString &folder : dataDirs) {
        const QString entry = folder + QStringLiteral("/applications/") + desktopEntryName();
        // An empty folder name would otherwise test /applications at the root of the file system.
        if (!folder.isEmpty() && QFileInfo::exists(entry)) {
            Utils::WriteLog(tag, u"skipped: %s is there, the package registered the file types", entry);
            return Registration::PackageRegistered;
        }
    }
    if (dataHome.isEmpty()) {
        if (error)
            *error = QStringLiteral("no data folder of the user's");
        return Registration::Failed;
    }
    QString failure;
    // The program folder's icon; without it the types are registered all the same.
    QString iconFile = QFileInfo(programFile).absolutePath() + u'/' + iconName() + QStringLiteral(".svg");
    if (!QFileInfo::exists(iconFile))
        iconFile.clear();
    // Takes the local failure text rather than error, which may be null, because that text is what
    // shows below whether a file failed.
    const bool written = writeShareTree(dataHome, programFile, iconFile, &failure);
    // Comes before the failure check, so files that did get written reach the caches even when
    // another one failed.
    if (written)
        refreshCaches(dataHome);
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return Registration::Failed;
    }
    if (written)
        Utils::WriteLog(tag, u"the desktop entry and file types of %s were written under %s", programFile, dataHome);
    else
        Utils::WriteLog(tag, u"skipped: the desktop entry and file types under %s are up to date", dataHome);
    return written ? Registration::Written : Registration::AlreadyCurrent;
}

Registration registerRunningProgram()
{
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QStringList dirs = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    // The XDG base directory specification names these two folders as the default for an unset or
    // empty XDG_DATA_DIRS.
    if (dirs.isEmpty())
        dirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    QString error;
    const Registration result =
        registerForUser(QCoreApplication::applicationFilePath(), Places::isInstalled(), home, dirs, &error);
    if (result == Registration::Failed)
        Utils::WriteLog(u"DesktopFiles::registerRunningProgram", u"the file types were not registered: %s", error);
    return result;
}

} // namespace DesktopFiles
