/*
 * Moves the matched sources of a grid into one list per import kind, from there back into a grid,
 * and between such a list and a file. A list stores no field names: entry 0 belongs to grid row 1,
 * entry 1 to row 2, so it fits a grid whose rows stand in the same order. Exporting and reading a
 * file both replace the list, and whichever ran last decides what the next import or write uses.
 * Turning entries into bytes and back is kept apart from disk access.
 */
#include "ImportBindingData.h"

#include "foundation/ProgramLog.h"
#include "platform/win/NoLinkFile.h"
#include "platform/win/RegularFile.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace {

const QString kNullEntry = QStringLiteral("NULL");
const QString kPrintMark = QStringLiteral("PRTMARK");
const QByteArray kUtf8Bom("\xEF\xBB\xBF");

QString trimmedEnd(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// The kind arrives as a plain int and indexes the array of lists, so both grid functions check it
// before they touch Instance().
bool isValidKind(int kind)
{
    return kind >= 0 && kind < BindingMemCopyMgr::kKinds;
}

} // namespace

QString ImportBindingData::filePath(const QString &folder, const QString &name) const
{
    QString base = name;
    // Both separators become one first, so that section() finds the last component of either
    // style: "a\b/c" gives "c".
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.section(QLatin1Char('/'), -1);
    QString dir = folder;
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (dir.endsWith(QLatin1Char('/')) && dir.size() > 1)
        dir.chop(1);
    return dir + QLatin1Char('/') + base + m_suffix;
}

QByteArray ImportBindingData::formatBindingFile(const QStringList &entries)
{
    // An empty list gives no bytes at all, not even the mark, and parses back to an empty list.
    if (entries.isEmpty())
        return QByteArray();
    QByteArray bytes = kUtf8Bom;
    for (const QString &entry : entries) {
        // A blank entry still needs a line of its own, or every later entry would move up to the
        // wrong row.
        const QString kept = entry.trimmed();
        bytes += (kept.isEmpty() ? kNullEntry : kept).toUtf8();
        bytes += '\n';
    }
    return bytes;
}

QStringList ImportBindingData::parseBindingFile(const QByteArray &bytes)
{
    QByteArrayView rest(bytes);
    if (rest.startsWith(kUtf8Bom))
        rest = rest.sliced(kUtf8Bom.size());
    QStringList entries;
    while (!rest.isEmpty()) {
        // A last line without a line feed counts, and a closing line feed adds nothing: "A\nB" and
        // "A\nB\n" both give two entries, while "A\n\nB" gives three with an empty one between.
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = end < 0 ? rest : rest.first(end);
        // Only the file's own mark is dropped: a mark at the start of a line stays text.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        // Trimming the end also removes the carriage return that a CRLF file leaves on each line;
        // leading blanks stay.
        entries.append(trimmedEnd(decoder(line)));
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
    }
    return entries;
}

bool ImportBindingData::WriteBNDFile(const QString &folder, const QString &name) const
{
    Utils::WriteLog(u"ImportBindingData::WriteBNDFile", u"START");
    // An empty list is logged but does not stop the write, which goes on with zero bytes.
    if (m_entries.isEmpty())
        Utils::WriteLog(u"ImportBindingData::WriteBNDFile", u"No Field");
    const QByteArray bytes = formatBindingFile(m_entries);
    const QString path = filePath(folder, name);
    if (!NoLinkFile::replace(QFileInfo(path).path(), path, bytes)) {
        Utils::WriteLog(u"ImportBindingData::WriteBNDFile", u"No pFile");
        return false;
    }
    return true;
}

bool ImportBindingData::ReadBNDFile(const QString &folder, const QString &name)
{
    // Emptied before the read, so that after a failure DataBindingImport refuses instead of
    // applying the entries of an earlier file.
    m_entries.clear();
    const RegularFile::Contents file = RegularFile::read(filePath(folder, name), kMaxFileBytes);
    if (!file.ok()) {
        Utils::WriteLog(u"ImportBindingData::ReadBNDFile", u"%s", RegularFile::describe(file));
        return false;
    }
    m_entries = parseBindingFile(file.bytes);
    return true;
}

std::array<ImportBindingData, BindingMemCopyMgr::kKinds> &BindingMemCopyMgr::Instance()
{
    // The order must follow the Kind values, since a kind is used directly as the index here.
    static std::array<ImportBindingData, kKinds> lists{ImportBindingData(QStringLiteral(".Excel.bnd")),
                                                        ImportBindingData(QStringLiteral(".DB.bnd")),
                                                        ImportBindingData(QStringLiteral(".Text.bnd"))};
    return lists;
}

void BindingMemCopyMgr::DataBindingExport(const BindingGrid &grid, int kind)
{
    if (!isValidKind(kind))
        return;
    Utils::WriteLog(u"BindingMemCopyMgr::DataBindingExport", u"dataCnt = %d", grid.rowCount());
    QStringList entries;
    for (int i = 1; i < grid.rowCount(); ++i) {
        const QString text = grid.text(i, 3);
        if (text == kPrintMark)
            break;
        // Empty cells are appended too, which keeps entry i - 1 in step with row i.
        entries.append(trimmedEnd(text));
    }
    Instance()[size_t(kind)].setEntries(std::move(entries));
}

bool BindingMemCopyMgr::DataBindingImport(BindingGrid &grid, int kind)
{
    if (!isValidKind(kind))
        return false;
    const QStringList &entries = Instance()[size_t(kind)].entries();
    if (entries.isEmpty())
        return false;
    Utils::WriteLog(u"BindingMemCopyMgr::DataBindingImport", u"data.GetMaxRows() = %d", grid.rowCount());
    const bool hasSourceChoice = kind != Database;
    for (int i = 1; i < grid.rowCount(); ++i) {
        // value() gives an empty text past the list's end, so a list shorter than the grid is no
        // out-of-range access.
        const QString entry = entries.value(i - 1);
        Utils::WriteLog(u"BindingMemCopyMgr::DataBindingImport", u"ExportData = %s", entry);
        // The exact text NULL leaves the row as it stands. An empty entry is not skipped: it is
        // written and empties the cell.
        if (entry == kNullEntry)
            continue;
        const QString kept = entry.trimmed();
        if (grid.text(i, 3) == kPrintMark)
            break;
        grid.setText(i, 3, kept);
        // A "=CON" formula is no source column name, so column 4 keeps its choice and the formula
        // goes into column 3 alone.
        if (hasSourceChoice && !kept.contains(QStringLiteral("=CON")))
            grid.setText(i, 4, kept);
    }
    return true;
}
