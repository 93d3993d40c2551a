/*
 * Opens a workbook from its zip package and hands out its sheets, reading a sheet's cells only
 * when they are asked for. Loading follows the package's relationships to the workbook part, then
 * that part's relationships to the styles, the shared strings and the sheets; styles are parsed at
 * once, while for sheets just the title and part name are noted. readSheet later unpacks one sheet
 * with the shared strings it uses, and sheetByIndex keeps the result in m_kept. Unpacked bytes are
 * charged to a limit through PartReader, and the total reached while loading is the starting point
 * for each sheet read.
 */
#include "platform/workbook/XlsxWorkbook.h"

#include "platform/win/RegularFile.h"

#include "platform/workbook/OoxmlText.h"
#include "platform/workbook/XlsxCellCounter.h"
#include "platform/workbook/XlsxXml.h"
#include "platform/workbook/XmlPullReader.h"
#include "platform/workbook/ZipPackage.h"

#include <QFile>

namespace {

// How much of a sheet's part is read for its dimension, which comes before anything large.
constexpr qint64 kSheetStartBytes = 64 * 1024;
// The blocks a sheet's part is unpacked in while its cells are counted.
constexpr qint64 kCountBlockBytes = 1 << 20;

// The target is held as a resolved part name, ready to be looked up in the package.
struct Relationship
{
    QString type;
    QString target;
};

// Reads parts while counting what has been unpacked against the total limit.
class PartReader
{
public:
    // A starting total charges this reader for parts unpacked earlier by another one. Package and
    // limits are held by reference and must outlive the reader.
    PartReader(const ZipPackage &package, const XlsxLimits &limits, qint64 total = 0)
        : m_package(package), m_limits(limits), m_total(total)
    {
    }
    qint64 total() const { return m_total; }

    Result<QByteArray> read(const QString &name)
    {
        // The tighter of the two limits applies: with 100 MB a part, 250 MB in total and 200 MB
        // already unpacked, the next part may take 50 MB.
        const qint64 left = std::min(m_limits.maxPartSize, m_limits.maxTotalSize - m_total);
        Result<QByteArray> bytes = m_package.read(name, std::max<qint64>(left, 0));
        // A part that fails to read adds nothing to the total.
        if (bytes)
            m_total += bytes->size();
        return bytes;
    }
    bool contains(const QString &name) const { return m_package.contains(name); }
    // The start of a part, not counted: it is unpacked again with the rest when read.
    Result<QByteArray> readStart(const QString &name, qint64 bytes) const { return m_package.readStart(name, bytes); }

private:
    const ZipPackage &m_package;
    const XlsxLimits &m_limits;
    qint64 m_total;
};

QString folderOf(const QString &part)
{
    // The slash stays on the folder, so a relative target can be appended directly:
    // "xl/workbook.xml" gives "xl/", and a part at the root gives an empty string.
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship target made into a part name: relative to the source part's folder,
// or from the package root when it starts with "/"; "." and ".." resolved.
QString resolveTarget(const QString &sourceFolder, const QString &target)
{
    // From the folder "xl/worksheets/", the target "../media/a.png" becomes "xl/media/a.png",
    // while "/xl/styles.xml" ignores the folder and becomes "xl/styles.xml".
    const QString joined = target.startsWith(u'/') ? target.mid(1) : sourceFolder + target;
    QStringList parts;
    for (const QString &piece : joined.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == u".")
            continue;
        if (piece == u"..") {
            // A ".." with nothing left to remove is dropped, so the name stays within the package
            // root.
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(piece);
    }
    return parts.join(u'/');
}

QString relationshipsOf(const QString &part)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; an empty part gives "_rels/.rels", the
    // relationships of the package itself.
    return folderOf(part) + QStringLiteral("_rels/") + part.mid(folderOf(part).size()) + QStringLiteral(".rels");
}

// The relationships of a part by their id. A missing, unreadable or damaged relationships part
// gives an empty map instead of a failure; the callers then fall back to a default name, do
// without the part, or report the sheet as missing.
QHash<QString, Relationship> readRelationships(PartReader &reader, const QString &part)
{
    QHash<QString, Relationship> result;
    const QString name = relationshipsOf(part);
    if (!reader.contains(name))
        return result;
    Result<QByteArray> bytes = reader.read(name);
    if (!bytes)
        return result;
    QByteArray xml = bytes.takeValue();
    pugi::xml_document document;
    if (!document.load_buffer_inplace(xml.data(), size_t(xml.size()), XlsxXml::parseOptions))
        return result;
    const QString folder = folderOf(part);
    for (pugi::xml_node node : document.document_element().children()) {
        if (!XlsxXml::is(node, "Relationship"))
            continue;
        // An external target is an address outside the package, so resolving it to a part name
        // would be meaningless.
        if (std::strcmp(node.attribute("TargetMode").value(), "External") == 0)
            continue;
        // When an id occurs twice, the later entry replaces the earlier one.
        result.insert(QString::fromUtf8(node.attribute("Id").value()),
                      {QString::fromUtf8(node.attribute("Type").value()),
                       resolveTarget(folder, QString::fromUtf8(node.attribute("Target").value()))});
    }
    return result;
}

QString targetOfType(const QHash<QString, Relationship> &relationships, QStringView typeEnd)
{
    // Only the end of the type is compared, because the transitional and strict forms of the
    // format use different URI prefixes. The slash in typeEnd makes the whole last segment match.
    for (const Relationship &relationship : relationships)
        if (relationship.type.endsWith(typeEnd))
            return relationship.target;
    return QString();
}

// The shared strings at the indices asked for (ascending, each once), in their order,
// ending before the first index the part has not; the others are passed over without
// being kept. At most maxChars characters of text are kept.
Result<std::vector<QString>> readSharedStrings(PartReader &reader, const QString &part, const std::vector<quint32> &wanted,
                                               qint64 maxChars)
{
    std::vector<QString> strings;
    // A sheet that uses no shared strings never causes the part to be unpacked.
    if (wanted.empty() || part.isEmpty() || !reader.contains(part))
        return strings;
    Result<QByteArray> bytes = reader.read(part);
    if (!bytes)
        return bytes.status();
    QByteArray xml = OoxmlText::partAsUtf8(bytes.takeValue());
    // The reader works on the bytes of xml, which therefore has to stay alive and unchanged until
    // the loop is done.
    XmlPullReader items(xml.data(), xml.data() + xml.size());
    // The reader's error is looked up when the lambda is called; without one, the data ended
    // inside an item.
    const auto damaged = [&items] {
        return Status::failure(QStringLiteral("The shared strings are damaged: %1")
                                   .arg(QString::fromUtf8(items.error() ? items.error() : "Unexpected end of data")));
    };
    strings.reserve(wanted.size());
    quint32 index = 0;
    qint64 chars = 0;
    // The number of strings kept is also the position in wanted of the next index to find. With
    // wanted {1, 4}, item 0 is passed over, 1 is kept, 2 and 3 are passed over, 4 is kept, and the
    // loop ends without walking the rest of the part.
    while (strings.size() < wanted.size()) {
        const XmlPullReader::Token token = items.next();
        // Running out of items here is no failure: the result is just shorter than wanted, which
        // tells the caller that an index does not exist.
        if (token == XmlPullReader::Token::End)
            break;
        if (token == XmlPullReader::Token::Error)
            return damaged();
        // The root element is at depth 1, so the items directly under it are at depth 2.
        if (token != XmlPullReader::Token::StartElement || items.depth() != 2 || !items.nameIs("si"))
            continue;
        // The index advances for every item, kept or not; wanted must be ascending, since an item
        // already passed is not visited again.
        if (wanted[strings.size()] != index++) {
            // Not used by the sheet: walked past.
            for (;;) {
                const XmlPullReader::Token inner = items.next();
                if (inner == XmlPullReader::Token::Error || inner == XmlPullReader::Token::End)
                    return damaged();
                // The depth has already dropped when an end element is reported: elements inside
                // the item leave it at 2 or more, and the item's own end leaves it at 1.
                if (inner == XmlPullReader::Token::EndElement && items.depth() < 2)
                    break;
            }
            continue;
        }
        QString text;
        if (!OoxmlText::readItem(items, text))
            return damaged();
        // The count runs over all kept texts together, so many short strings reach the limit just
        // as one long string does.
        chars += text.size();
        if (chars > maxChars)
            return Status::failure(QStringLiteral("The texts the sheet uses are larger than can be shown."));
        strings.push_back(std::move(text));
    }
    return strings;
}

} // namespace

Result<XlsxWorkbook> XlsxWorkbook::load(const QString &path, const XlsxLimits &limits)
{
    // Only a regular file, and none larger than any source the program reads whole: the
    // size is known before a byte is read, and a FIFO or device never blocks the import.
    const RegularFile::Contents file = RegularFile::read(path, std::min(limits.maxTotalSize, RegularFile::kMaxSourceBytes));
    // Tested ahead of the general failure so that the message names the size as the reason.
    if (file.outcome == RegularFile::Outcome::TooLarge)
        return Status::failure(QStringLiteral("The workbook %1 is too large.").arg(path));
    if (!file.ok())
        return Status::failure(QStringLiteral("The workbook %1 cannot be opened: %2").arg(path, RegularFile::describe(file)));
    return fromBytes(file.bytes, limits);
}

XlsxWorkbook::XlsxWorkbook() = default;
XlsxWorkbook::XlsxWorkbook(XlsxWorkbook &&) noexcept = default;
XlsxWorkbook &XlsxWorkbook::operator=(XlsxWorkbook &&) noexcept = default;
XlsxWorkbook::~XlsxWorkbook() = default;

// Loads everything but the sheets' contents. Each listed sheet must have its part in the package,
// yet the part is not unpacked here, so damage inside it shows up only in readSheet.
Result<XlsxWorkbook> XlsxWorkbook::fromBytes(const QByteArray &bytes, const XlsxLimits &limits)
{
    Result<std::shared_ptr<ZipPackage>> package = ZipPackage::open(bytes);
    if (!package)
        return package.status();
    XlsxWorkbook workbook;
    workbook.m_package = package.takeValue();
    workbook.m_limits = limits;
    // The reader refers to the workbook's own package and limits, so both are set before it is
    // created.
    PartReader reader(*workbook.m_package, workbook.m_limits);

    // An empty part name asks for the package's own relationships; if they name no workbook part,
    // the usual location is tried.
    QString workbookPart = targetOfType(readRelationships(reader, QString()), u"/officeDocument");
    if (workbookPart.isEmpty())
        workbookPart = QStringLiteral("xl/workbook.xml");
    if (!reader.contains(workbookPart))
        return Status::failure(QStringLiteral("The file is not a workbook: it has no workbook part."));
    Result<QByteArray> workbookBytes = reader.read(workbookPart);
    if (!workbookBytes)
        return workbookBytes.status();
    QByteArray workbookXml = workbookBytes.takeValue();
    pugi::xml_document document;
    // Parsing in place leaves the document pointing into workbookXml, which is declared first and
    // so outlives it.
    const pugi::xml_parse_result parsed =
        document.load_buffer_inplace(workbookXml.data(), size_t(workbookXml.size()), XlsxXml::parseOptions);
    if (!parsed)
        return Status::failure(QStringLiteral("The workbook part is damaged: %1").arg(QString::fromUtf8(parsed.description())));
    const pugi::xml_node root = document.document_element();
    if (!XlsxXml::is(root, "workbook"))
        return Status::failure(QStringLiteral("The file is not a workbook."));

    const QHash<QString, Relationship> relationships = readRelationships(reader, workbookPart);
    // Without a styles part the sheets get this empty style table, never a null pointer. A styles
    // part that cannot be unpacked, for instance because it exceeds the limit, still fails the
    // load.
    auto styles = std::make_shared<XlsxStyles>();
    const QString stylesPart = targetOfType(relationships, u"/styles");
    if (!stylesPart.isEmpty() && reader.contains(stylesPart)) {
        Result<QByteArray> stylesBytes = reader.read(stylesPart);
        if (!stylesBytes)
            return stylesBytes.status();
        *styles = XlsxStyles::parse(stylesBytes.takeValue());
    }
    workbook.m_styles = std::move(styles);
    // Only the name is kept; the strings are read for each sheet, limited to the ones it uses.
    workbook.m_sharedStringsPart = targetOfType(relationships, u"/sharedStrings");

    const pugi::xml_node views = XlsxXml::child(root, "bookViews");
    const pugi::xml_node view = XlsxXml::child(views, "workbookView");
    workbook.m_hasView = bool(view);
    for (pugi::xml_node sheetNode : XlsxXml::child(root, "sheets").children()) {
        if (!XlsxXml::is(sheetNode, "sheet"))
            continue;
        const QString title = QString::fromUtf8(sheetNode.attribute("name").value());
        const QString id = QString::fromUtf8(XlsxXml::attribute(sheetNode, "id").value());
        const auto relationship = relationships.constFind(id);
        // One sheet without its part fails the whole workbook.
        if (relationship == relationships.constEnd() || !reader.contains(relationship->target))
            return Status::failure(QStringLiteral("The sheet %1 is missing from the workbook.").arg(title));
        workbook.m_entries.push_back({title, relationship->target});
    }
    if (workbook.m_entries.empty())
        return Status::failure(QStringLiteral("The workbook has no sheets."));
    // One empty slot for each entry, filled by sheetByIndex.
    workbook.m_kept.resize(workbook.m_entries.size());
    // Taken after the last part read here, so that it covers the workbook, relationships and
    // styles parts.
    workbook.m_workbookBytes = reader.total();
    // The tab is counted from 0. A missing view or attribute reads as 0, and a tab out of range
    // falls back to 0: with three sheets, activeTab 5 selects the first.
    const int active = view.attribute("activeTab").as_int(0);
    workbook.m_activeSheet = active >= 0 && active < workbook.sheetCount() ? active : 0;
    return workbook;
}

// Runs the cheap checks before the costly ones: the dimension at the start of the part, then a
// count of cells block by block, then the full read and parse. A sheet with too many cells is a
// successful result that carries a refusal and no cells; a failure means the part could not be
// read or parsed.
Result<XlsxSheet> XlsxWorkbook::readSheet(int index) const
{
    if (index < 0 || index >= sheetCount())
        return Status::failure(QStringLiteral("The workbook has no sheet %1.").arg(index + 1));
    const Entry &entry = m_entries[size_t(index)];
    // Starting from the workbook's own total gives each sheet the same allowance, whichever sheets
    // were read before. The sheet's part and its shared strings draw on it together, as both go
    // through this reader.
    PartReader reader(*m_package, m_limits, m_workbookBytes);
    const qint64 maxCells = m_limits.maxSheetCells;
    if (maxCells > 0) {
        const qint64 partBytes = m_package->unpackedSize(entry.part);
        // A sheet too large to show says so at its start: it is refused before its part,
        // which may unpack to hundreds of MB, is unpacked.
        if (Result<QByteArray> start = reader.readStart(entry.part, kSheetStartBytes)) {
            // partBytes lets a dimension larger than the part could hold be disregarded; the
            // reason is then empty and the checks below decide.
            if (QString reason = XlsxSheet::dimensionRefusal(start.takeValue(), maxCells, partBytes); !reason.isEmpty())
                return XlsxSheet::refused(entry.title, reason);
        }
        // A part that can hold more cells than are shown, with no dimension to believe:
        // its cells are counted as it is unpacked, block by block, before it is held whole.
        if (partBytes < 0 || partBytes / XlsxSheet::kLeastCellBytes > maxCells) {
            // With a limit of 1,000,000 cells, a part of 3,000,000 bytes holds at most 750,000 and
            // skips this count; a part of unknown size (below 0) is always counted.
            XlsxCellCounter counter;
            const Status counted = m_package->readBlocks(entry.part, m_limits.maxPartSize, kCountBlockBytes,
                                                         [&](QByteArrayView block) {
                                                             counter.feed(block);
                                                             // Returning false ends the unpacking at the first
                                                             // block that takes the count over the limit.
                                                             return counter.cells() <= maxCells;
                                                         });
            // Tested before the status, so that a read stopped on purpose is reported as a refusal
            // whatever status it returned.
            if (counter.cells() > maxCells)
                return XlsxSheet::refused(entry.title, QStringLiteral("The sheet holds more than %1 cells, more than can be shown.")
                                                           .arg(maxCells));
            if (!counted)
                return counted;
        }
    }
    Result<QByteArray> sheetBytes = reader.read(entry.part);
    if (!sheetBytes)
        return sheetBytes.status();
    return XlsxSheet::parse(
        sheetBytes.takeValue(), entry.title,
        [&](const std::vector<quint32> &indices) {
            // Half the part limit, because a QString character takes two bytes: a limit of 100 MB
            // allows 50 million characters, which again fill 100 MB.
            return readSharedStrings(reader, m_sharedStringsPart, indices, m_limits.maxPartSize / 2);
        },
        m_styles, maxCells);
}

QStringList XlsxWorkbook::sheetTitles() const
{
    QStringList titles;
    // Titles follow the order of the entries, so a position in this list is also the index for
    // sheetByIndex.
    for (const Entry &entry : m_entries)
        titles.append(entry.title);
    return titles;
}

// Reads the sheet on first use and returns the kept one afterwards. The workbook owns it, so the
// pointer must not be used after the workbook is gone. On failure the result is null and the
// reason is written to failure if one is given; on success failure is left untouched.
const XlsxSheet *XlsxWorkbook::sheetByIndex(int index, QString *failure) const
{
    if (index < 0 || index >= sheetCount()) {
        if (failure)
            *failure = QStringLiteral("The workbook has no sheet %1.").arg(index + 1);
        return nullptr;
    }
    // A reference to the slot itself, so that filling it below is what keeps the sheet.
    std::unique_ptr<XlsxSheet> &kept = m_kept[size_t(index)];
    if (!kept) {
        Result<XlsxSheet> sheet = readSheet(index);
        // A failed read leaves the slot empty, and the next call tries again. A refused sheet
        // counts as read and is kept with its reason.
        if (!sheet) {
            if (failure)
                *failure = sheet.message();
            return nullptr;
        }
        kept = std::make_unique<XlsxSheet>(sheet.takeValue());
    }
    return kept.get();
}

// The first sheet whose title matches exactly, case included. Null means either that no title
// matches or that the sheet could not be read; sheetByIndex tells the reason for the latter.
const XlsxSheet *XlsxWorkbook::sheetByTitle(const QString &title) const
{
    for (int i = 0; i < sheetCount(); ++i)
        if (m_entries[size_t(i)].title == title)
            return sheetByIndex(i);
    return nullptr;
}
