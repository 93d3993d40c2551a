#pragma once

// What the import and export dialogs build alike: the design's field rows (from the
// binding table, kept where the design has the field), the matching grid with its
// drop-down of source columns, and the one-record preview grid.

#include "foundation/controls/ui/SpreadList.h"
#include "foundation/sqlite/CellPicture.h"

#include <QList>
#include <QString>
#include <QStringList>

class CTextProgressCtrl;
class CVantaDB;

struct FieldRow
{
    QString name;
    QString type;        // "String", "Image" or "LString"
    bool system = false; // PRTMARK, PRTINFO and the pictures' _CONFIG columns
};

namespace ImportGridSetup {

// The run's progress bar: white, the program's blue, 0 to 100 with its percentage.
void initProgressBar(CTextProgressCtrl &bar);

// A grid of the dialogs, named by its control id.
SpreadList *makeGrid(QWidget *parent, int id);

// Back colour of the rows the operator does not match, and of the preview's name rows.
constexpr COLORREF kSystemRowColour = 0xD3D6FF;
constexpr COLORREF kPreviewNameColour = 0xFFECDE;

// Which bindings give rows: those whose design field the design has, or those whose
// column the card table has.
enum class RowFilter { DesignFields, TableColumns };
// The bound fields in binding order, as "String" or "Image".
QList<FieldRow> designFieldRows(const CVantaDB &database, RowFilter filter = RowFilter::DesignFields);
// The _CONFIG companions of the picture rows among the design rows.
QList<FieldRow> configRows(const QList<FieldRow> &designRows);
FieldRow printMarkRow();
FieldRow printInfoRow();
// An import's matching rows: the design rows, PRTMARK, PRTINFO and the _CONFIG rows.
QList<FieldRow> matchingRows(const CVantaDB &database);

// Whether a source column may be offered in the drop-down.
bool isOfferedSource(const QString &name);
// " |a|b" from the offered names, with "|CONCAT" at the end when asked.
QString sourceComboList(const QStringList &names, bool withConcat);

// Columns, widths (twips), header texts and rows of a matching or fields grid; system
// rows coloured and, when asked, hidden. centredFrom: the first centred column.
void fillFieldGrid(SpreadList &grid, const QStringList &headers, const QList<int> &widths,
                   const QList<FieldRow> &rows, bool hideSystemRows, int centredFrom);

// The preview grid: one column as wide as the grid, a title row and three rows per
// source column (name, value, spacer).
void setupPreview(SpreadList &preview, const QString &title, int sourceColumns);
void setPreviewText(SpreadList &preview, int sourceColumn, const QString &name, const QString &value);
void setPreviewPicture(SpreadList &preview, int sourceColumn, const QString &name, const QImage &picture);

} // namespace ImportGridSetup

// A preview cell that a picture read from the database goes into.
class PreviewCellPicture : public CellPicture
{
public:
    PreviewCellPicture() = default;
    void setCellPicture(const QImage &picture, int) override { m_picture = picture; }
    const QImage &picture() const { return m_picture; }

private:
    QImage m_picture;
};
