#include "ImageEditStore.h"

#include "foundation/PromptService.h"
#include "foundation/sqlite/SQLiteWrapper.h"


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
    const std::optional<qint64> index = m_grid.recordIndex(row);
    if (!index)
        return false;
    return m_database.EditDataForIdx(column, kTextValue, *index, text);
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
    for (int row : m_grid.selectedRows()) {
        if (row < 0)
            break;
        rows << row;
    }
    const QString column = ImageSettingsText::columnOf(fieldName);
    const QString text = ImageSettingsText::format(settings);
    // Many rows are written in one transaction; a row that fails is reported by the
    // wrapper and the others still go in.
    {
        // The program's other writes (a commit of printed marks) end first.
        const WriterTurn::Held turn(m_database.writerTurn());
        const bool batch = rows.size() > 1 && m_database.BeginTransaction();
        for (int row : rows)
            write(row, column, text);
        if (batch && !m_database.CommitTransaction())
            m_database.RollBack();
    }
    if (m_showRecord)
        m_showRecord(rows.isEmpty() ? -1 : rows.first());
    return rows;
}
