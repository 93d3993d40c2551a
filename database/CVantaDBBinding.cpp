// The design's fields as the printer library reports them, the binding table that pairs
// each with a table column, its three lists in the project file, and the refresh that
// brings design, table and binding in line.

#include "CVantaDB.h"

#include "ImageEditSettings.h"

#include "DatabaseConstants.h"
#include "DatabaseNeighbours.h"
#include "DesignFieldSdk.h"
#include "RecordPreviewHooks.h"
#include "RecordView.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"

#include <optional>

using namespace DatabaseConstants;

DesignFieldEntry DesignFieldEntry::fromUnit(const QString &name, const SdkImageUnit &unit)
{
    DesignFieldEntry entry;
    entry.name = name;
    const int kind = unit.kind;
    entry.kind = kind == SdkUnitKind::Image || kind == SdkUnitKind::Text || kind == SdkUnitKind::Barcode ? kind : 0;
    entry.unitNumber = unit.unitNumber;
    entry.x = unit.x;
    entry.y = unit.y;
    entry.height = unit.height;
    entry.width = unit.width;
    entry.side = unit.side;
    if (kind == SdkUnitKind::Image) {
        entry.brightness = unit.brightness;
        entry.contrast = unit.contrast;
        entry.rotation = unit.rotation;
        entry.scale = unit.scaleX;
        entry.alignment = unit.alignment;
        entry.offsetX = unit.offsetX;
        entry.offsetY = unit.offsetY;
        entry.zoomMethod = unit.zoomMethod;
        entry.autoPortrait = unit.autoPortrait;
        entry.autoEffect = unit.autoEffect;
    }
    return entry;
}

namespace {

const QChar kListSeparator = u'|';

// A new binding entry for a listed name that is a field of the design; none for an
// empty name or one the design does not have. Image fields show image columns.
std::optional<BindingEntry> newBinding(const QList<DesignFieldEntry> &fields, const QString &name)
{
    const auto field = std::find_if(fields.cbegin(), fields.cend(), [&](const DesignFieldEntry &f) { return f.name == name; });
    if (name.isEmpty() || field == fields.cend())
        return std::nullopt;
    BindingEntry entry;
    entry.designField = name;
    entry.kind = field->kind == 16 ? 11 : 10;
    entry.columnWidth = 100;
    return entry;
}

} // namespace

bool CVantaDB::usesVanta60()
{
    return m_documentPrinterName.contains(QLatin1String("VANTA-60"))
           || (m_fieldSdk && m_fieldSdk->isVanta60Driver(m_documentPrinterName));
}

bool CVantaDB::CheckVDZFieldInfo()
{
    settleShows();
    Utils::WriteLog(u"CVantaDB::CheckVDZFieldInfo", u"START");
    if (!m_previewHooks || !m_previewHooks->refreshDesign() || !m_fieldSdk)
        return false;
    const auto library = usesVanta60() ? DesignFieldSdk::Library::VantaComm60 : DesignFieldSdk::Library::VantaComm2;
    int count = 0;
    const int result = m_fieldSdk->getFieldCount(library, count);
    Utils::WriteLog(u"CVantaDB::CheckVDZFieldInfo", u"iFieldCount = %d", count);
    // Without a count the design's fields are unknown, not gone: the bindings stay.
    if (result != 0 || count < 0) {
        Utils::WriteLog(u"CVantaDB::CheckVDZFieldInfo", u"GetFieldCount FAILED = %d", result);
        return false;
    }
    QList<DesignFieldEntry> fields;
    QList<SdkImageUnit> units;
    for (int i = 0; i < count; ++i) {
        QString name;
        SdkImageUnit unit{};
        unit.version = SdkUnitKind::RecordVersion;
        if (m_fieldSdk->getFieldName(library, i, name) != 0
            || m_fieldSdk->getFieldLinkedUnitInfo2(library, name, unit) != 0) {
            Utils::WriteLog(u"CVantaDB::CheckVDZFieldInfo", u"FIELD %d NOT READ", i);
            m_fieldSdk->closeDocument(library);
            return false;
        }
        fields.append(DesignFieldEntry::fromUnit(name, unit));
        units.append(unit);
    }
    m_previousDesignFields = m_designFields;
    m_designFields = fields;
    m_designUnits = units;
    return true;
}

bool CVantaDB::LoadBindingInfo()
{
    settleShows();
    m_bindings.clear();
    QList<int> positions;
    const QStringList designNames = m_vdzFields.split(kListSeparator);
    for (int p = 0; p < designNames.size(); ++p) {
        const std::optional<BindingEntry> entry = newBinding(m_designFields, designNames[p]);
        if (!entry)
            continue;
        m_bindings.append(*entry);
        positions.append(p);
    }
    if (m_bindings.isEmpty()) {
        m_vdzFields.clear();
        m_tblFields.clear();
        m_colWidths.clear();
        return true;
    }
    if (m_tblFields.isEmpty())
        m_tblFields = m_vdzFields;
    const QStringList tableNames = m_tblFields.split(kListSeparator);
    const QStringList widths = m_colWidths.split(kListSeparator);
    for (int i = 0; i < m_bindings.size(); ++i) {
        BindingEntry &entry = m_bindings[i];
        const int p = positions[i];
        entry.tableField = tableNames.value(p);
        const int column = tableFieldPosition(entry.tableField);
        entry.columnKind = column < 0 ? 0 : m_tableFields[column].kind;
        if (p < widths.size())
            entry.columnWidth = std::max(30, widths[p].trimmed().toInt());
    }
    return true;
}

bool CVantaDB::SaveBindingInfo()
{
    QStringList designNames, tableNames, widths;
    for (const BindingEntry &entry : std::as_const(m_bindings)) {
        designNames.append(entry.designField);
        tableNames.append(entry.tableField);
        widths.append(QString::number(entry.columnWidth));
    }
    const QString lists[] = {m_vdzFields, m_tblFields, m_colWidths};
    m_vdzFields = designNames.join(kListSeparator);
    m_tblFields = tableNames.join(kListSeparator);
    m_colWidths = widths.join(kListSeparator);
    if (SaveProjectFile())
        return true;
    // Lists the file did not take would be written by the next save of anything else.
    m_vdzFields = lists[0];
    m_tblFields = lists[1];
    m_colWidths = lists[2];
    return false;
}

bool CVantaDB::RenameBindingField(const QString &oldName, const QString &newName)
{
    QStringList names = m_vdzFields.split(kListSeparator);
    const qsizetype at = names.indexOf(oldName);
    if (at < 0)
        return false;
    const QString previous = m_vdzFields;
    names[at] = newName;
    m_vdzFields = names.join(kListSeparator);
    if (!m_designSaver || !m_designSaver()) {
        m_vdzFields = previous;
        return false;
    }
    return LoadBindingInfo();
}

bool CVantaDB::DropFieldColumns(const QString &designField)
{
    const auto binding = std::find_if(m_bindings.cbegin(), m_bindings.cend(),
                                      [&](const BindingEntry &b) { return b.designField == designField; });
    if (binding == m_bindings.cend() || binding->tableField.isEmpty())
        return true;
    QStringList columns{binding->tableField};
    const QString companion = ImageSettingsText::columnOf(binding->tableField);
    if (tableFieldPosition(companion) >= 0)
        columns.append(companion);
    // Each drop rebuilds the table from the listed columns: a dropped column leaves the
    // list before the next drop, so it does not come back.
    const QList<TableFieldEntry> listed = m_tableFields;
    const bool dropped = inTransaction([&] {
        for (const QString &column : std::as_const(columns)) {
            if (!m_cardDatabase->DropColumn(column))
                return false;
            m_tableFields.removeIf([&](const TableFieldEntry &f) { return f.name == column; });
        }
        return true;
    });
    m_tableFields = listed;
    CheckDBFieldInfo();
    if (!dropped)
        return false;
    recordsChanged();
    m_bindings.erase(binding);
    return SaveBindingInfo();
}

bool CVantaDB::RebuildBindingTable()
{
    settleShows();
    const qsizetype count = m_bindings.size();
    const QStringList designNames = m_vdzFields.split(kListSeparator);
    const QStringList tableNames = m_tblFields.split(kListSeparator);
    QList<BindingEntry> rebuilt;
    for (int p = 0; p < designNames.size() && rebuilt.size() < count; ++p) {
        const QString &name = designNames[p];
        const auto existing = std::find_if(m_bindings.cbegin(), m_bindings.cend(),
                                           [&](const BindingEntry &b) { return b.designField == name; });
        if (existing != m_bindings.cend()) {
            rebuilt.append(*existing);
            continue;
        }
        std::optional<BindingEntry> entry = newBinding(m_designFields, name);
        if (!entry)
            continue;
        // A listed field without an entry takes the column its list position names,
        // else a column of its own name.
        for (const QString &candidate : {tableNames.value(p), name}) {
            const int column = candidate.isEmpty() ? -1 : tableFieldPosition(candidate);
            if (column >= 0) {
                entry->tableField = candidate;
                entry->columnKind = m_tableFields[column].kind;
                break;
            }
        }
        rebuilt.append(*entry);
    }
    // The count stays: slots left over are empty until the next trim.
    while (rebuilt.size() < count)
        rebuilt.append(BindingEntry());
    const QStringList widths = m_colWidths.split(kListSeparator);
    for (int i = 0; i < rebuilt.size() && i < widths.size(); ++i) {
        bool ok = false;
        const int width = widths[i].trimmed().toInt(&ok);
        if (ok)
            rebuilt[i].columnWidth = width;
    }
    m_bindings = rebuilt;
    return true;
}

bool CVantaDB::TrimBindingTable(bool clearRecordGrid)
{
    const auto empty = std::find_if(m_bindings.cbegin(), m_bindings.cend(), [](const BindingEntry &b) { return b.kind == 0; });
    m_bindings.erase(empty, m_bindings.cend());
    if (m_neighbours) {
        if (clearRecordGrid)
            m_neighbours->clearRecordGrid();
        m_neighbours->refreshFieldPane();
    }
    return true;
}

bool CVantaDB::ShowBindingInGrid()
{
    if (!m_recordView)
        return true;
    m_recordView->initFilterCombos();
    layOutRecordGrid();
    return true;
}

void CVantaDB::layOutRecordGrid()
{
    QStringList hidden;
    for (const TableFieldEntry &field : std::as_const(m_tableFields)) {
        if (field.name.contains(QLatin1String("_CONFIG")))
            hidden.append(field.name);
    }
    // Columns laid out anew for bindings: a card database has been opened, and its
    // commands come alive on the ribbon.
    const int columns = int(m_bindings.size() + hidden.size()) + kFirstFieldColumn;
    if (!m_bindings.isEmpty() && m_recordView->columnCount() != columns && m_neighbours)
        m_neighbours->setRibbonState(3);
    m_recordView->setHeaders(m_bindings, hidden);
}

bool CVantaDB::RefreshFieldInfo(int *failure)
{
    if (failure)
        *failure = 0;
    const auto fail = [failure](const QString &key) {
        if (failure)
            *failure = 1;
        Prompts::show(PromptKind::Error, key);
        return false;
    };
    if (!CheckVDZFieldInfo())
        return fail(QStringLiteral("M0034"));
    if (m_databaseKind == 2) {
        if (!CheckDBFieldInfo() || !LoadBindingInfo() || !CompareFieldInfo() || !SaveBindingInfo())
            return fail(kMsgProjectFileFailed);
    }
    if (m_recordView)
        m_recordView->initFilterCombos();
    // The records are read into the grid again at once: it keeps its rows meanwhile, as
    // emptying a grid of a million rows and laying them all out again took the window
    // away at every save.
    TrimBindingTable(m_databaseKind != 2 || m_bindings.isEmpty());
    if (m_databaseKind == 2)
        LoadDBData();
    return true;
}
