/*
 * Finds existing picture files for paths whose case or extension may differ from what is on disk.
 * ExistingImagePath is the base: it corrects the case of each path component. The variant and tree
 * searches feed it names from one of two candidate makers, same name or other extensions, and take
 * the first that exists. Where a FolderNames::Use is alive on the thread, the case matching reads
 * its remembered folder listings instead of the disk.
 */
#include "ImagePathSearch.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <array>

namespace {

// The order is the preference: when a folder holds both a.jpg and a.png, the .jpg is found first.
const std::array<QString, 6> kOtherExtOrder = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
                                               QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("bmp")};

bool isJpegExt(const QString &ext)
{
    return ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("jpe");
}

QString fileNamePart(const QString &path)
{
    const QString slashed = ImagePathWithSlashes(path);
    return slashed.mid(slashed.lastIndexOf(QLatin1Char('/')) + 1);
}

QString folderPart(const QString &path)
{
    const QString slashed = ImagePathWithSlashes(path);
    const qsizetype slash = slashed.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : slashed.left(slash);
}

QString withoutTrailingSeparators(QString path)
{
    path = ImagePathWithSlashes(path);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString joined(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

constexpr QDir::Filters kEntries = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// One pointer per thread, so a Use on one thread does not change look-ups running on another.
thread_local FolderNames *t_folderNames = nullptr;

// The entry of the folder whose name equals the name without case, the first in the
// folder's listing by name. The folder is read unsorted, and only when two names match
// does their order decide.
QString caseInsensitiveEntry(const QString &folder, const QString &name)
{
    // ExistingImagePath starts its walk with an empty folder, which stands for the root.
    const QString path = folder.isEmpty() ? QStringLiteral("/") : folder;
    if (t_folderNames)
        return t_folderNames->entryWithoutCase(path, name);
    QStringList matches;
    for (QDirIterator it(path, kEntries); it.hasNext();) {
        it.next();
        if (it.fileName().compare(name, Qt::CaseInsensitive) == 0)
            matches.append(it.fileName());
    }
    // No match yields an empty string and a single match needs no order, so the sorted second read
    // is made only for two or more.
    if (matches.size() < 2)
        return matches.value(0);
    for (const QString &entry : QDir(path).entryList(kEntries)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return QString();
}

using CandidateMaker = void (*)(const QString &, QStringList &);

// A path without a folder part, such as "a.jpg" or "/a.jpg", is refused. out is written only on a
// hit.
bool findVariant(const QString &path, CandidateMaker candidates, QString &out)
{
    const QString folder = folderPart(path);
    if (folder.isEmpty())
        return false;
    QStringList names;
    candidates(fileNamePart(path), names);
    for (const QString &name : std::as_const(names)) {
        const QString found = ExistingImagePath(joined(folder, name));
        if (!found.isEmpty()) {
            out = found;
            return true;
        }
    }
    return false;
}

// All candidates are tried in a folder before its subfolders are entered, and the first
// subfolder's whole branch comes before the next one. A deep file in the first branch thus wins
// over a shallow one in the second.
bool searchTree(const QString &folderIn, const QString &name, CandidateMaker candidates, QString &out)
{
    const QString folder = withoutTrailingSeparators(folderIn);
    if (folder.isEmpty() || name.isEmpty())
        return false;
    QStringList names;
    candidates(name, names);
    for (const QString &candidate : std::as_const(names)) {
        const QString found = ExistingImagePath(joined(folder, candidate));
        if (!found.isEmpty()) {
            out = found;
            return true;
        }
    }
    // An unreadable folder lists nothing and so ends only its own branch.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        // A link back to a parent folder would otherwise make the recursion endless.
        if (entry.isSymLink())
            continue;
        if (searchTree(entry.filePath(), name, candidates, out))
            return true;
    }
    return false;
}

} // namespace

// The previous pointer is kept so that scopes can nest; they must end in reverse order on the same
// thread, and the names must outlive them.
FolderNames::Use::Use(FolderNames &names) : m_previous(t_folderNames)
{
    t_folderNames = &names;
}

FolderNames::Use::~Use()
{
    t_folderNames = m_previous;
}

FolderNames *FolderNames::current()
{
    return t_folderNames;
}

// The folder is remembered as first read, even when it lists nothing. Files added or renamed
// afterwards are not seen here until clear() is called.
QString FolderNames::entryWithoutCase(const QString &folder, const QString &name)
{
    auto names = m_entries.find(folder);
    if (names == m_entries.end()) {
        ++m_foldersRead;
        names = m_entries.insert(folder, {});
        // In the listing's order by name, so the first of names equal without case wins.
        for (const QString &entry : QDir(folder).entryList(kEntries)) {
            const QString folded = entry.toCaseFolded();
            if (!names->contains(folded))
                names->insert(folded, entry);
        }
    }
    return names->value(name.toCaseFolded());
}

QString ImagePathWithSlashes(const QString &path)
{
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return slashed;
}

QString ExistingImagePath(const QString &pathIn)
{
    // A relative path would be read against the working directory, which means nothing
    // here: values are made absolute against the project or the source first.
    const QString path = ImagePathWithSlashes(pathIn);
    if (!path.startsWith(QLatin1Char('/')))
        return QString();
    // A path that exists as written costs no folder read and wins over other spellings.
    if (QFileInfo::exists(path))
        return path;
    // Walk the components, matching each that is missing as written without case.
    QString current;
    // With /data/pics/a.png on disk, "/data/Pics/A.PNG" keeps "/data", finds "pics" for "Pics" and
    // then "a.png" for "A.PNG". The result carries the spelling on disk.
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QString next = joined(current, part);
        // The folder listings leave out "." and "..", so these are passed on as written.
        if (part != QLatin1String(".") && part != QLatin1String("..") && !QFileInfo::exists(next)) {
            const QString entry = caseInsensitiveEntry(current, part);
            if (entry.isEmpty())
                return QString();
            next = joined(current, entry);
        }
        current = next;
    }
    // A matched entry may still be a dangling link, or be gone since its folder was remembered.
    return QFileInfo::exists(current) ? current : QString();
}

// "Photo.old.JPG" gives "jpg"; "a." gives an empty string, just as a name without a dot does.
QString GetFileNameExt(const QString &path)
{
    const QString name = fileNamePart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

bool IsImageFileName(const QString &path)
{
    const QString ext = GetFileNameExt(path);
    return !ext.isEmpty() && (ext == QLatin1String("bmp") || isJpegExt(ext) || ext == QLatin1String("png")
                              || ext == QLatin1String("gif"));
}

void AddUniqueName(const QString &name, QStringList &list)
{
    if (!list.contains(name, Qt::CaseInsensitive))
        list.append(name);
}

// "a.JPG" gives a.JPG, a.jpeg and a.jpe, since a.jpg repeats the first without case; "a.png" gives
// only itself.
void AddSameNameCandidates(const QString &name, QStringList &list)
{
    AddUniqueName(name, list);
    if (!isJpegExt(GetFileNameExt(name)))
        return;
    const QString base = name.left(name.lastIndexOf(QLatin1Char('.')));
    for (const char *ext : {".jpg", ".jpeg", ".jpe"})
        AddUniqueName(base + QLatin1String(ext), list);
}

void AddOtherExtCandidates(const QString &name, QStringList &list)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name without a dot, or with an extension not in the list, gets all six candidates. ".png"
    // has an empty base and gets none.
    const QString base = dot < 0 ? name : name.left(dot);
    if (base.isEmpty())
        return;
    const QString own = GetFileNameExt(name);
    for (const QString &ext : kOtherExtOrder) {
        if (ext != own)
            AddUniqueName(base + QLatin1Char('.') + ext, list);
    }
}

// The value is tried as a path below the folder first, then name by name. For "sub/a.jpeg" in
// /p/img the order is sub/a.jpeg, a.jpeg, sub/a.jpg, a.jpg, sub/a.jpe, a.jpe, so the own extension
// directly in the folder comes before another one in sub.
QString ResolveInImageFolder(const QString &folder, const QString &valueIn)
{
    const QString value = ImagePathWithSlashes(valueIn);
    QString dir = withoutTrailingSeparators(folder);
    if (!dir.isEmpty())
        dir += QLatin1Char('/');
    QString found = ExistingImagePath(dir + value);
    if (!found.isEmpty())
        return found;
    QString sub = withoutTrailingSeparators(folderPart(value));
    if (!sub.isEmpty())
        sub += QLatin1Char('/');
    const QString name = fileNamePart(value);
    QStringList names;
    AddSameNameCandidates(name, names);
    for (const QString &candidate : std::as_const(names)) {
        for (const QString &path : {dir + sub + candidate, dir + candidate}) {
            found = ExistingImagePath(path);
            if (!found.isEmpty())
                return found;
        }
    }
    // Nothing matched, so this path serves for messages and as the base for trying other
    // extensions; the value's subfolder is dropped from it.
    return dir + name;
}

bool FindSameNameVariant(const QString &path, QString &out)
{
    // Checking the whole path first also covers files directly under "/", which findVariant
    // refuses.
    const QString found = ExistingImagePath(path);
    if (!found.isEmpty()) {
        out = found;
        return true;
    }
    return findVariant(path, AddSameNameCandidates, out);
}

bool FindOtherExtVariant(const QString &path, QString &out)
{
    return findVariant(path, AddOtherExtCandidates, out);
}

bool SearchTreeSameName(const QString &folder, const QString &name, QString &out)
{
    return searchTree(folder, name, AddSameNameCandidates, out);
}

bool SearchTreeOtherExt(const QString &folder, const QString &name, QString &out)
{
    return searchTree(folder, name, AddOtherExtCandidates, out);
}
