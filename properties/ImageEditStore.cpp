#include "ImageEditStore.h"

#include "foundation/PromptService.h"
#include "foundation/sqlite/SQLiteWrapper.h"

#include <limits>

namespace {

// EditDataForIdx's kind for a text value.
constexpr int kTextValue = 10;

} // namespace

ImageEditStore::ImageEditStore(SQLiteWrapper &database, const ImageEditGrid &grid, ShowRecord showRecord)
    : m_database(database)
    , m_grid(grid)
    , m_showRecord(std::move(showRecord))
{
}

bool ImageEditStore::write(int row, const QString &column, const QString &text)
{
    const qint64 index = m_grid.recordIndex(row);
    if (index < 0 || index > std::numeric_limits<int>::max())
        return false;
    return m_database.EditDataForIdx(column, kTextValue, int(index), text);
}

ImageEditStore::Outcome ImageEditStore::applyToRow(int row, const QString &fieldName,
                                                   const ImageEditSettings &settings)
{
    if (m_database.GetRecordCount() <= 0) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0068"));
        return Outcome::NoRecords;
    }
    write(row, ImageSettingsText::columnOf(fieldName), ImageSettingsText::format(settings));
    return Outcome::Stored;
}

QList<int> ImageEditStore::applyToSelected(const QString &fieldName, const ImageEditSettings &settings)
{
    QList<int> rows;
    if (m_grid.rowCount() <= 0)
        return rows;
    // The count is read again after each entry, as the grid may change under us.
    for (int i = 0; i < m_grid.selectedRowCount(); ++i) {
        const int row = m_grid.selectedRow(i);
        if (row < 0)
            break;
        rows << row;
    }
    const QString column = ImageSettingsText::columnOf(fieldName);
    const QString text = ImageSettingsText::format(settings);
    for (int row : rows)
        write(row, column, text);
    if (m_showRecord)
        m_showRecord(rows.isEmpty() ? -1 : rows.first());
    return rows;
}
