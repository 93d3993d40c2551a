#pragma once

// The form of the add card and edit card dialogs: a string field grid with one row per
// text field of the binding table (then hidden rows for PRTMARK, PRTINFO and each
// picture's _CONFIG settings) and an image field grid with one row per picture field,
// their cell buttons ("seq" on text rows, "..." on picture rows), which cells take
// typing, and the keys the dialog sees before the grids do: Tab through the value
// cells, Enter on a picture row, Esc that ends an edit before it closes the dialog, and
// Ctrl+A, C, X and V on the string grid (a pasted text of several lines fills the rows
// below, up to the last text row).

#include "platform/win/WinTypes.h"

#include <QObject>
#include <QString>

#include <functional>

class CardCapture;
class CardPrintHandOver;
class CVantaDB;
class QDialog;
class QKeyEvent;
class SpreadList;

class CardForm : public QObject
{
    Q_OBJECT
public:
    enum Column { NumberCol = 0, LabelCol = 1, ValueCol = 2, ButtonCol = 3 };
    static constexpr int kFirstRow = 2;
    static constexpr COLORREF kHiddenRowColor = 0xD3D6FF;
    static constexpr int kRowTwips = 360;
    static constexpr int kImageRowTwips = 1200;

    // The grids belong to the dialog; the form installs itself as the program's key
    // filter for the dialog's life.
    CardForm(QDialog &dialog, SpreadList &stringGrid, SpreadList &imageGrid, CVantaDB &database);
    ~CardForm() override;

    // Builds both grids from the binding table; whether clicks on a value cell open its
    // editor (the add dialog) or not (the edit dialog).
    void InitSpread(bool clickOpensEditor);

    // What the dialog does for the form: the picture file choice of an image row, the
    // sequence dialog's formula (empty when cancelled), the capture buttons' state.
    std::function<void(int row)> openImage;
    std::function<QString()> runSequenceDialog;
    std::function<void(bool enabled)> setCaptureEnabled;

    // The text data rows, hidden rows left out.
    int textRowCount() const { return m_textRows; }
    // The string grid's label and value of a row (from row 2).
    QString label(int row) const;
    QString value(int row) const;

    // Columns 1 and 2 of both grids share the string grid's width (again once shown).
    void fitColumns();
    // Empties every value cell and picture (the table field values are the caller's).
    void clearCells();
    // Shows a picture file in an image row's value cell, the row made picture-high.
    void showPicture(int row, const QString &path);
    // The picture file choice of an image row: the resized copy shown and stored as the
    // value of the field's column.
    void OpenImageDlg(int row);
    // A capture into the image grid's current row by the camera plug-in or the project's
    // capture plug-in (nothing without a chosen one): the picture is reduced, shown and
    // stored like a chosen file. The running flag is set for the capture's length.
    void runCapture(CardCapture &capture, bool camera, bool &running);
    // Stores a picture path as the value of the column the row's field is bound to.
    int SetImageItem(int row, const QString &path);
    // Utils::ImageResize's copy of a picture file, made on a worker.
    static QString resizedCopy(const QString &picture);
    // Pastes text into the string grid: into the open editor (its first line), the
    // current cell, or one line a row from the current row down to the last text row.
    void paste(const QString &text);

    // The form's values into the binding table (text rows by their label, picture rows
    // through the bound column's stored path) and from there into the printer library's
    // open design, for a print of the record.
    void handFieldValues(CardPrintHandOver &print);

    // Clicks the operator made while a command ran are dropped: mouse buttons on the
    // dialog are ignored until the events already queued have been handled.
    void dropQueuedClicks();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The key as the focused widget receives it.
    bool handleKey(QWidget *focus, QKeyEvent *event);
    bool inside(const QObject *object, const SpreadList &grid) const;
    void clearSelection(SpreadList &grid);
    void onStringClick();
    void onImageClick();
    void onButtonClick(SpreadList &grid, int row, int col);
    void copyCurrent(bool cut);

    QDialog &m_dialog;
    SpreadList &m_string;
    SpreadList &m_image;
    CVantaDB &m_database;
    bool m_clickOpensEditor = true;
    bool m_droppingClicks = false;
    int m_textRows = 0;
    int m_imageRows = 0;
};
