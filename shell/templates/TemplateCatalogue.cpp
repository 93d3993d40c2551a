/*
 * Turns the folders under Templates into the list of templates the wizard offers. Each project
 * file's Name key decides the route: with a Name the stored description is checked and repaired,
 * without one the design is opened through the TemplateDesignSource and a new description is
 * written back, so that the next scan can take the first route. Both routes return nullopt for a
 * template that cannot be used, and LoadTemplates then leaves it out. wizardFolder supplies a
 * folder where those write-backs can succeed.
 */
#include "TemplateCatalogue.h"

#include "platform/win/UserFile.h"

#include "TemplateDesignSource.h"

#include "foundation/Places.h"
#include "platform/win/IniFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

constexpr int kValueBuffer = 260;
constexpr int kFieldNameLength = 255;
// Text and barcode fields; an image field (16) does not get into the field list.
constexpr int kTextKinds[] = {32, 64};

const QString kSection = QStringLiteral("Template");

QString templatesFolder(const QString &programFolder)
{
    return Places::join(programFolder, QStringLiteral("Templates"));
}

// Callers append file names directly, so the slash is required. An empty folder becomes "/", which
// isInside turns down, so a missing PosterDir ends up repaired.
QString withSlash(QString folder)
{
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

bool exists(const QString &path)
{
    return QFileInfo::exists(path);
}

// A picture folder counts only inside the Templates folder: a stored path must not
// send the wizard's pictures elsewhere.
bool isInside(const QString &folder, const QString &templates)
{
    // The canonical path has links and ".." resolved and is empty when nothing exists there, so a
    // link leading out of Templates is seen for what it is.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString root = QFileInfo(templates).canonicalFilePath();
    if (canonical.isEmpty() || root.isEmpty() || !QFileInfo(canonical).isDir())
        return false;
    // The added slash keeps a sibling out: "Templates2/A" starts with "Templates" but not with
    // "Templates/".
    return canonical == root || canonical.startsWith(root + u'/');
}

std::optional<TemplateInfo> emptyTemplate(const QString &programFolder)
{
    TemplateInfo info;
    info.orientation = 2;
    info.pictureFolder = withSlash(Places::join(programFolder, QStringLiteral("TemplateImages/Design")));
    info.name = QString::fromUtf16(TemplateNames::Empty);
    const QString on = QStringLiteral("empty_land_on.bmp");
    const QString off = QStringLiteral("empty_land_off.bmp");
    // The entry is dropped only when both pictures are missing; one of them is enough to offer it.
    if (!exists(info.pictureFolder + on) && !exists(info.pictureFolder + off))
        return std::nullopt;
    info.selectedFace = on;
    info.normalFace = off;
    return info;
}

// A face named in the description: a ".png" face becomes the name's bitmap and is
// written back; any other must be one plain file name.
std::optional<QString> describedFace(IniFile &project, const QString &key, const QString &name, const QString &suffix)
{
    QString face = project.getString(kSection, key, QString(), kValueBuffer);
    // For a template named Card, a stored "old.png" becomes "Card_on.bmp" or "Card_off.bmp",
    // depending on the suffix. A missing key reads as empty and fails the check below.
    if (face.contains(u".png")) {
        face = name + suffix;
        project.writeString(kSection, key, face);
    }
    if (!TemplateCatalogue::isPlainComponent(face))
        return std::nullopt;
    return face;
}

std::optional<TemplateInfo> describedTemplate(IniFile &project, const QString &name, const QString &templates,
                                              const QString &designPath)
{
    // Checked before anything else because the name becomes part of a folder path and of file
    // names below.
    if (!TemplateCatalogue::isPlainComponent(name))
        return std::nullopt;
    TemplateInfo info;
    info.name = name;
    // A missing or non-numeric value gives 0.
    info.orientation = project.getString(kSection, QStringLiteral("Orientation"), QString(), kValueBuffer).toInt();
    info.pictureFolder = withSlash(project.getString(kSection, QStringLiteral("PosterDir"), QString(), kValueBuffer));
    if (!isInside(info.pictureFolder, templates)) {
        // Repaired from the Name, not the folder: a renamed copy keeps its own pictures.
        info.pictureFolder = withSlash(Places::join(templates, name));
        project.writeString(kSection, QStringLiteral("PosterDir"), info.pictureFolder);
    }
    const auto on = describedFace(project, QStringLiteral("PosterOnFile"), name, QStringLiteral("_on.bmp"));
    // The template needs both pictures on disk. Corrections already written to the project file
    // remain even when it is dropped here.
    if (!on || !exists(info.pictureFolder + *on))
        return std::nullopt;
    const auto off = describedFace(project, QStringLiteral("PosterOffFile"), name, QStringLiteral("_off.bmp"));
    if (!off || !exists(info.pictureFolder + *off))
        return std::nullopt;
    info.selectedFace = *on;
    info.normalFace = *off;
    info.fieldList = project.getString(kSection, QStringLiteral("FieldList"), QString(), kValueBuffer);
    // Comes from the folder being scanned; the stored VDZPath key is not read back, so a copied or
    // renamed folder uses its own design.
    info.designPath = designPath;
    return info;
}

// The text fields of the open document, '|'-separated; nullopt when a call fails.
std::optional<QString> textFields(TemplateDesignSource &sdk)
{
    int count = 0;
    if (sdk.fieldCount(count) != 0)
        return std::nullopt;
    QString list;
    for (int index = 0; index < count; ++index) {
        QString name;
        int kind = 0;
        if (sdk.fieldName(index, name) != 0)
            return std::nullopt;
        // Cut before the kind is asked for, so the lookup uses the same shortened name that goes
        // into the list.
        name.truncate(kFieldNameLength);
        if (sdk.fieldKind(name, kind) != 0)
            return std::nullopt;
        if (std::find(std::begin(kTextKinds), std::end(kTextKinds), kind) != std::end(kTextKinds))
            list += name + u'|';
    }
    // Every entry ends in '|', so "NAME|DEPARTMENT|" loses its last character. A list of one
    // character is a lone '|' from an unnamed field and counts as empty.
    return list.size() < 2 ? QString() : list.chopped(1);
}

std::optional<TemplateInfo> undescribedTemplate(IniFile &project, const QString &folderName,
                                                const QString &templates, const QString &designPath,
                                                TemplateDesignSource &sdk)
{
    if (!TemplateCatalogue::isPlainComponent(folderName) || !sdk.hasDevice())
        return std::nullopt;
    // closeDocument is called on every way out from here on, after a failed open as well.
    if (sdk.openDocument(designPath) != 0) {
        sdk.closeDocument();
        return std::nullopt;
    }
    const std::optional<QString> fields = textFields(sdk);
    if (!fields) {
        sdk.closeDocument();
        return std::nullopt;
    }
    TemplateInfo info;
    QSize preview;
    // Landscape (2) only when the preview succeeds and is wider than high; a square page or a
    // failed preview gives 1. The document must still be open here.
    info.orientation = sdk.previewSize(preview) == 0 && preview.height() < preview.width() ? 2 : 1;
    sdk.closeDocument();
    info.fieldList = *fields;
    info.designPath = designPath;
    info.name = folderName;
    info.pictureFolder = withSlash(Places::join(templates, folderName));
    info.selectedFace = folderName + QStringLiteral("_on.bmp");
    info.normalFace = folderName + QStringLiteral("_off.bmp");
    // Done before the picture check, so the names tested are the same ones that are written and
    // returned.
    info.cutToCapacity();
    // Without both pictures nothing is written; the Name stays empty and the next scan tries the
    // design again.
    if (!exists(info.pictureFolder + info.selectedFace) || !exists(info.pictureFolder + info.normalFace))
        return std::nullopt;
    // The result is not needed for the listing: the template is offered for this run even if its
    // description could not be stored.
    TemplateCatalogue::writeDescription(project, info);
    return info;
}

} // namespace

namespace TemplateCatalogue {

QString wizardFolder()
{
    const QString program = Places::programFolder();
    const QString user = Places::userProgramFolder();
    // When both folders are the same there is nothing to copy.
    if (QDir(user) == QDir(program))
        return program;
    for (const QString &part : {QStringLiteral("Templates"), QStringLiteral("TemplateImages")}) {
        const QDir from(Places::join(program, part));
        QDirIterator files(from.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString source = files.next();
            const QString target = Places::join(Places::join(user, part), from.relativeFilePath(source));
            // The installed files are read-only; the user's copies are the user's to change.
            // The folder is the user's own: a link on the way (symlinked dotfiles) is
            // followed; a file already there, or a link in its place, is left as it is.
            QFile in(source);
            // exists() follows links and is false for one whose target is gone, hence the separate
            // link test. The source is opened last, so files the user already has are not read
            // again on each call.
            if (!QFileInfo(target).exists() && !QFileInfo(target).isSymLink() && in.open(QIODevice::ReadOnly)
                && UserFile::replace(target, in.readAll()))
                QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
        }
    }
    return user;
}

bool isPlainComponent(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    // Both separators are refused on every platform. Dots matter only as the whole name: "a..b"
    // passes, ".." does not.
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c == u'/' || c == u'\\')
            return false;
    }
    return true;
}

QString templateFile(const QString &programFolder, const QString &name, const QString &suffix)
{
    return Places::join(templatesFolder(programFolder), name + u'/' + name + u'.' + suffix);
}

bool writeDescription(IniFile &project, const TemplateInfo &info)
{
    // Name is the key that makes later scans treat the template as described.
    const std::pair<const char16_t *, QString> keys[] = {
        {u"Orientation", QString::number(info.orientation)},
        {u"Name", info.name},
        {u"PosterDir", info.pictureFolder},
        {u"PosterOnFile", info.selectedFace},
        {u"PosterOffFile", info.normalFace},
        {u"FieldList", info.fieldList},
        {u"VDZPath", info.designPath},
    };
    bool written = true;
    // The write stands before the &&, so an earlier failure cannot short-circuit it away.
    for (const auto &[key, value] : keys)
        written = project.writeString(kSection, QString::fromUtf16(key), value) && written;
    return written;
}

QList<TemplateInfo> LoadTemplates(const QString &programFolder, TemplateDesignSource &sdk)
{
    QList<TemplateInfo> catalogue;
    if (!sdk.openDevice())
        return catalogue;
    // Added ahead of the sorted folders to keep it first, and needs no document call.
    if (auto empty = emptyTemplate(programFolder))
        catalogue.append(*empty);

    const QString templates = templatesFolder(programFolder);
    const QStringList folders = QDir(templates).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &folder : folders) {
        const QString designPath = templateFile(programFolder, folder, QStringLiteral("vdz"));
        const QString projectPath = templateFile(programFolder, folder, QStringLiteral("vdq"));
        // A folder without its own project file is no template and is passed over.
        if (!QFileInfo(projectPath).isFile())
            continue;
        IniFile project(projectPath);
        const QString name = project.getString(kSection, QStringLiteral("Name"), QString(), kValueBuffer);
        std::optional<TemplateInfo> info = name.isEmpty()
                                               ? undescribedTemplate(project, folder, templates, designPath, sdk)
                                               : describedTemplate(project, name, templates, designPath);
        if (info) {
            // Described entries are cut to capacity here for the first time; the others already
            // were before their description was written.
            info->cutToCapacity();
            catalogue.append(*info);
        }
    }
    return catalogue;
}

} // namespace TemplateCatalogue
