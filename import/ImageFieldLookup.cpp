/*
 * Resolves the picture named by a cell value and stores the path of its resized copy in the
 * record. A value is tried as an absolute path, inside the project and next to the source, then in
 * the remembered image folder or, once per source, by a search of the trees.
 * MakeImagePathCandidates sets the two candidate members that the following steps read, so it runs
 * first in each look-up. When nothing is found, a second pass over other extensions serves only to
 * choose the error reported.
 */
#include "ImageFieldLookup.h"

#include "ImagePathSearch.h"

#include "foundation/Places.h"
#include "foundation/TempImages.h"
#include "foundation/images/ImageUtils.h"
#include "foundation/PromptService.h"

#include <QFileInfo>

namespace {

QString withoutTrailingSeparators(QString path)
{
    path = ImagePathWithSlashes(path);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Both "x.png" and "/x.png" give an empty folder, which the callers take as having no folder.
QString folderOf(const QString &path)
{
    const QString slashed = ImagePathWithSlashes(path);
    const qsizetype slash = slashed.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : slashed.left(slash);
}

QString fileNameOf(const QString &path)
{
    const QString slashed = ImagePathWithSlashes(path);
    return slashed.mid(slashed.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isAbsolute(const QString &value)
{
    return ImagePathWithSlashes(value).startsWith(QLatin1Char('/'));
}

} // namespace

ImageFieldLookup::ImageFieldLookup(QString projectFolder)
    : m_projectFolder(withoutTrailingSeparators(std::move(projectFolder))),
      m_resize([](const QString &path) { return Utils::ImageResize(path); })
{
}

void ImageFieldLookup::openSource(const QString &sourcePath)
{
    m_sourcePath = ImagePathWithSlashes(sourcePath);
    m_imageFolder.clear();
    m_imageFolderKnown = false;
    m_imageFolderSearched = false;
    m_listings.clear();
    m_folderNames.clear();
}

QString ImageFieldLookup::sourceFolder() const
{
    return folderOf(m_sourcePath);
}

void ImageFieldLookup::MakeImagePathCandidates(const QString &valueIn)
{
    const QString value = ImagePathWithSlashes(valueIn);
    QString inProject = value;
    // Every "../" goes, wherever it stands: "../../img/a.png" in project /p becomes /p/img/a.png.
    inProject.remove(QStringLiteral("../"));
    // Without a project or a source folder there is no candidate (not the root folder).
    // What the removal leaves ("....//x.png" becomes "../x.png") must still lie inside.
    const QString candidate = m_projectFolder + QLatin1Char('/') + inProject;
    m_imagePathInProject =
        m_projectFolder.isEmpty() || !Places::staysInside(m_projectFolder, candidate) ? QString() : candidate;

    // Leading steps are applied to the folder text: for source /data/in/book.xlsx, "../pics/a.png"
    // gives /data/pics/a.png. Climbing past the top leaves the folder empty and so gives no
    // candidate.
    QString folder = sourceFolder();
    QString rest = value;
    for (;;) {
        if (rest.startsWith(QLatin1String("../"))) {
            rest.remove(0, 3);
            folder = folderOf(folder);
        } else if (rest.startsWith(QLatin1String("./"))) {
            rest.remove(0, 2);
        } else {
            break;
        }
    }
    m_imagePathNearSource = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + rest;
}

// What the in-project candidate finds must lie inside too: a variant matched without
// case or by another extension may reach through a link the candidate itself did not.
bool ImageFieldLookup::findInProject(VariantFinder find, QString &out) const
{
    // The finder writes to a local, so out keeps its value when the hit lies outside the project.
    QString found;
    if (m_imagePathInProject.isEmpty() || !find(m_imagePathInProject, found)
        || !Places::staysInside(m_projectFolder, found))
        return false;
    out = found;
    return true;
}

// The reference stays valid while other trees are added, because std::map does not move its
// elements; clearing m_listings in openSource or beginRun ends it.
const FolderTreeListing &ImageFieldLookup::listing(const QString &folder)
{
    auto found = m_listings.find(folder);
    if (found == m_listings.end()) {
        ++m_treeListings;
        found = m_listings.emplace(folder, FolderTreeListing(folder)).first;
    }
    return found->second;
}

bool ImageFieldLookup::searchTrees(const QString &name, bool sameName, QString &out)
{
    // The same-name search runs once per source; the other-extension one for every
    // value without a file, so it reads the listed trees.
    const auto search = [&](const QString &folder, const QString &value, QString &hit) {
        if (sameName)
            return SearchTreeSameName(folder, value, hit);
        QStringList names;
        AddOtherExtCandidates(value, names);
        return !folder.isEmpty() && !names.isEmpty() && listing(folder).find(names, hit);
    };
    QString found;
    // A project hit that leads outside the project is dropped, and the source's tree is tried
    // next.
    if (!m_projectFolder.isEmpty() && search(m_projectFolder, name, found)
        && Places::staysInside(m_projectFolder, found)) {
        out = found;
        return true;
    }
    const QString source = sourceFolder();
    // A source lying directly in the project folder is not searched a second time. The comparison
    // also ends the search when both folders are empty.
    return source.compare(m_projectFolder, Qt::CaseInsensitive) != 0 && search(source, name, out);
}

// The result need not exist: after a failed search it is the path near the source, possibly empty,
// or a path in the image folder. Callers must test it.
QString ImageFieldLookup::ResolveImagePath(const QString &value, bool mayAsk)
{
    MakeImagePathCandidates(value);
    QString found;
    // A relative value is read against the project and the source only: the working
    // directory means nothing here.
    if ((isAbsolute(value) && FindSameNameVariant(value, found)) || findInProject(FindSameNameVariant, found)
        || FindSameNameVariant(m_imagePathNearSource, found))
        return found;
    if (m_imageFolderKnown)
        return ResolveInImageFolder(m_imageFolder, value);
    if (m_imageFolderSearched)
        return m_imagePathNearSource;

    // Set before the search, so a failure counts too. The question below therefore also comes at
    // most once per source: after a failed call with mayAsk false, a later call with mayAsk true
    // returns above without asking.
    m_imageFolderSearched = true;
    if (searchTrees(fileNameOf(value), true, found)) {
        m_imageFolderKnown = true;
        // A hit at /p/img/a.png makes /p/img/ the folder in which later values such as b.png are
        // tried.
        m_imageFolder = folderOf(found) + QLatin1Char('/');
        return found;
    }
    if (!mayAsk || Prompts::show(PromptKind::Question, QStringLiteral("M0128")) != PromptButton::Ok)
        return m_imagePathNearSource;
    // Cancelling counts as known as well, with an empty folder, so later values do not bring the
    // question back.
    m_imageFolderKnown = true;
    const QString chosen = m_picker ? withoutTrailingSeparators(m_picker->BrowseImageFolder()) : QString();
    m_imageFolder = chosen.isEmpty() ? QString() : chosen + QLatin1Char('/');
    return ResolveInImageFolder(m_imageFolder, value);
}

bool ImageFieldLookup::FindOtherExtensionImage(const QString &value, QString &out)
{
    MakeImagePathCandidates(value);
    if ((isAbsolute(value) && FindOtherExtVariant(value, out)) || findInProject(FindOtherExtVariant, out)
        || FindOtherExtVariant(m_imagePathNearSource, out))
        return true;
    // ResolveInImageFolder may return a path that does not exist; its folder and base name are
    // what the other extensions are tried on.
    if (m_imageFolderKnown && FindOtherExtVariant(ResolveInImageFolder(m_imageFolder, value), out))
        return true;
    return searchTrees(fileNameOf(value), false, out);
}

ImportRecordLoop::RowResult ImageFieldLookup::storeImageValue(int row, const QString &field, const QString &rawValue,
                                                              ImportRecord &record, ImportErrorLog &errors,
                                                              const ImportRunState &state)
{
    using RowResult = ImportRecordLoop::RowResult;
    // Until this call returns, case-insensitive matches on this thread use the folder names kept
    // for the run.
    const FolderNames::Use folders(m_folderNames);
    QString value = rawValue.trimmed();
    // Spreadsheets use a leading apostrophe to mark a cell as text. One is removed, and a cell
    // holding nothing else counts as empty.
    if (value.startsWith(QLatin1Char('\'')))
        value.remove(0, 1);
    if (value.isEmpty())
        return RowResult::Insert;

    const QString path = ResolveImagePath(value, false);
    // The look-up also matches folders, so a value naming one must be kept from the resize.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        if (state.cancelRequested())
            return RowResult::Stop;
        const QString copy = m_resize(path);
        if (copy.isEmpty()) {
            errors.AddImportError(row, field, value, ImportReason::ImageResizeFailed, path);
            return RowResult::Insert;
        }
        // The copy is not yet in the record, so a cancel here has to delete it before stopping.
        if (state.cancelRequested()) {
            Utils::DeleteAutoTempImageFile(copy);
            return RowResult::Stop;
        }
        record.set(field, copy);
        return RowResult::Insert;
    }
    QString other;
    // The file with another extension is only named in the error; the row is still inserted,
    // without a picture.
    if (FindOtherExtensionImage(value, other))
        errors.AddImportError(row, field, value, ImportReason::ImageOnlyOtherExtension, other);
    else
        errors.AddImportError(row, field, value, ImportReason::ImageNotFound, path);
    return RowResult::Insert;
}
