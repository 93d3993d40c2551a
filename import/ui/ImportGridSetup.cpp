/*
 * Turns the database's bindings into field rows, writes those rows into a grid and lays out the
 * one-record preview. Nothing is kept here between calls: the state lives in the database and the
 * grids passed in. matchingRows joins the filtered bindings with the system rows, and
 * fillFieldGrid puts list entry r into grid row r + 1, below the header. setupPreview has to run
 * before the preview setters, which skip a source column whose rows it has not made.
 */
#include "ImportGridSetup.h"

#include "database/CVantaDB.h"

#include "foundation/controls/ProgressMessages.h"
#include "foundation/controls/ui/CTextProgressCtrl.h"

namespace {

const QString kPrintMark = QStringLiteral("PRTMARK");
const QString kPrintInfo = QStringLiteral("PRTINFO");
const QString kIndex = QStringLiteral("INDEX_");
const QString kConfig = QStringLiteral("_CONFIG");
constexpr int kRowTwips = 360;
constexpr int kHeaderTwips = 300;
constexpr int kSpacerTwips = 40;
constexpr int kPictureTwips = 1200;

bool designHas(const CVantaDB &database, const QString &name)
{
    for (const DesignFieldEntry &field : database.m_designFields) {
        if (field.name == name)
            return true;
    }
    return false;
}

bool tableHas(const CVantaDB &database, const QString &column)
{
    for (const TableFieldEntry &field : database.m_tableFields) {
        if (field.name == column)
            return true;
    }
    return false;
}

} // namespace

namespace ImportGridSetup {

void initProgressBar(CTextProgressCtrl &bar)
{
    using namespace ProgressMessages;
    // Colours are COLORREF values with blue in the high byte: 0x9A572B is red 0x2B, green 0x57,
    // blue 0x9A.
    bar.message(PBM_SETBKCOLOR, 0, 0xFFFFFF);
    bar.message(PBM_SETBARCOLOR, 0, 0x9A572B);
    bar.message(PBM_SETRANGE32, 0, 100);
    bar.message(PBM_SETPOS, 0);
    bar.message(PBX_SHOWPERCENT, 1);
}

SpreadList *makeGrid(QWidget *parent, int id)
{
    // The parent owns the grid and deletes it. Id 1953 gives the object name "1953", by which the
    // grid can be found.
    auto *grid = new SpreadList(parent);
    grid->setObjectName(QString::number(id));
    return grid;
}

QList<FieldRow> designFieldRows(const CVantaDB &database, RowFilter filter)
{
    QList<FieldRow> rows;
    for (const BindingEntry &entry : database.m_bindings) {
        const QString &name = entry.tableField;
        // System columns never come from the bindings, whatever the filter; matchingRows adds its
        // own PRTMARK, PRTINFO and _CONFIG rows, so letting them through would list them twice.
        if (name == kPrintMark || name == kPrintInfo || name == kIndex || name.contains(kConfig))
            continue;
        // The two filters test different names of one binding: its design field against the
        // design, or its table column against the card table.
        if (filter == RowFilter::DesignFields ? !designHas(database, entry.designField)
                                              : !tableHas(database, name))
            continue;
        // A kind other than 10 or 11 still gives a row, but with an empty type, so configRows
        // makes no companion for it.
        rows.append({name, entry.kind == 10 ? QStringLiteral("String") : entry.kind == 11 ? QStringLiteral("Image")
                                                                                            : QString()});
    }
    return rows;
}

QList<FieldRow> configRows(const QList<FieldRow> &designRows)
{
    QList<FieldRow> rows;
    for (const FieldRow &row : designRows) {
        if (row.type == QLatin1String("Image"))
            rows.append({row.name + kConfig, QStringLiteral("String"), true});
    }
    return rows;
}

FieldRow printMarkRow()
{
    return {kPrintMark, QStringLiteral("String"), true};
}

FieldRow printInfoRow()
{
    return {kPrintInfo, QStringLiteral("LString"), true};
}

QList<FieldRow> matchingRows(const CVantaDB &database)
{
    // The design rows are built once and used twice, so the _CONFIG rows follow the order of their
    // pictures. Two String fields and one Image give 3 + 2 + 1 = 6 rows.
    const QList<FieldRow> design = designFieldRows(database);
    QList<FieldRow> rows = design;
    rows.append(printMarkRow());
    rows.append(printInfoRow());
    rows += configRows(design);
    return rows;
}

bool isOfferedSource(const QString &name)
{
    return !name.isEmpty() && name != kPrintMark && name != kPrintInfo && name != kIndex && !name.contains(kConfig);
}

QString sourceComboList(const QStringList &names, bool withConcat)
{
    // The single space is the blank choice, which leaves a field unmatched. Names A, PRTMARK and B
    // with CONCAT give " |A|B|CONCAT".
    QStringList items{QStringLiteral(" ")};
    for (const QString &name : names) {
        if (isOfferedSource(name))
            items.append(name);
    }
    if (withConcat)
        items.append(QStringLiteral("CONCAT"));
    return items.join(QLatin1Char('|'));
}

void fillFieldGrid(SpreadList &grid, const QStringList &headers, const QList<int> &widths,
                   const QList<FieldRow> &rows, bool hideSystemRows, int centredFrom)
{
    grid.setRedraw(false);
    grid.ClearAll();
    grid.setCols(int(headers.size()));
    grid.setFixedCols(1);
    grid.setFixedRows(1);
    grid.SetRowCount(int(rows.size()) + 1);
    for (int c = 0; c < widths.size(); ++c)
        grid.setColWidth(c, widths[c]);
    for (int c = centredFrom; c < headers.size(); ++c)
        grid.setColAlignment(c, FlexGrid::AlignCenterCenter);
    grid.setRowHeight(0, kHeaderTwips);
    // Starts at 1: headers[0] only counts as a column, and its text is not shown.
    for (int c = 1; c < headers.size(); ++c)
        grid.setTextMatrix(0, c, headers[c]);
    for (int r = 0; r < rows.size(); ++r) {
        const int row = r + 1;
        grid.setRowHeight(row, kRowTwips);
        grid.setTextMatrix(row, 1, rows[r].name);
        grid.setTextMatrix(row, 2, rows[r].type);
        // Set for each row before the system test, so a refill does not depend on what an earlier
        // fill left hidden.
        grid.setRowHidden(row, false);
        if (rows[r].system) {
            grid.SetRowBackColor(row, kSystemRowColour);
            grid.setRowHidden(row, hideSystemRows);
        }
    }
    grid.setRedraw(true);
}

void setupPreview(SpreadList &preview, const QString &title, int sourceColumns)
{
    preview.setRedraw(false);
    preview.ClearAll();
    preview.setFixedCols(0);
    preview.setFixedRows(1);
    preview.setCols(1);
    // sourceColumns includes column 0, which has no preview. Four columns give 10 rows: the title,
    // then rows 1-3, 4-6 and 7-9. With 0 or 1 columns the title row alone remains.
    preview.setRows(std::max(1, 3 * sourceColumns - 2));
    // Before the window shows, the grid has no size of its own yet: its minimum width.
    const int width = std::max(preview.clientWidth(), preview.toTwips(preview.minimumWidth() - 20));
    // Rounds down to a multiple of 20 twips and keeps at least 400: 2995 becomes 2980.
    preview.setColWidth(0, std::max(400, width / 20 * 20));
    preview.setTextMatrix(0, 0, title);
    preview.setRedraw(true);
}

void setPreviewText(SpreadList &preview, int sourceColumn, const QString &name, const QString &value)
{
    // Source columns count from 1 here: column 2 has its name in row 4, its value in row 5 and its
    // spacer in row 6. The check covers the value row, so a name is not written without its value.
    const int nameRow = 3 * sourceColumn - 2;
    if (nameRow + 1 >= preview.rows())
        return;
    preview.setTextMatrix(nameRow, 0, name);
    preview.setCellBackColor(nameRow, 0, nameRow, 0, kPreviewNameColour);
    preview.setRowHeight(nameRow, kRowTwips);
    // Clears the picture an earlier record may have left in this cell.
    preview.setCellPicture(nameRow + 1, 0, QImage());
    preview.setTextMatrix(nameRow + 1, 0, value);
    preview.setRowHeight(nameRow + 1, kRowTwips);
    if (nameRow + 2 < preview.rows())
        preview.setRowHeight(nameRow + 2, kSpacerTwips);
}

void setPreviewPicture(SpreadList &preview, int sourceColumn, const QString &name, const QImage &picture)
{
    // Must come first: it clears the old picture and resets the value row to text height, which
    // would undo the taller row set below.
    setPreviewText(preview, sourceColumn, name, QString());
    const int valueRow = 3 * sourceColumn - 1;
    if (valueRow >= preview.rows())
        return;
    preview.setRowHeight(valueRow, kPictureTwips);
    // Four pixels less than the row, so the picture stays inside the cell. The width follows in
    // proportion; a null picture leaves the tall row empty.
    const int height = preview.toPixels(kPictureTwips) - 4;
    preview.setCellPicture(valueRow, 0, picture.isNull() || height <= 0
                                            ? QImage()
                                            : picture.scaledToHeight(height, Qt::SmoothTransformation));
}

} // namespace ImportGridSetup
