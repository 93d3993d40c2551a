#pragma once

// The database and text imports' common window: the matching grid, the source grid
// and the one-record preview side by side, the progress bar, Binding Save, Binding
// Load, Import and Cancel below. A click or an arrow key on the source grid shows
// that row in the preview; only the matching grid's drop-down column can be edited.

#include "CImportDialogBase.h"
#include "ImportGridAdapters.h"

class CVantaDB;
class QHBoxLayout;
class SpreadList;

class CImportGridDialog : public CImportDialogBase, public ImportSource
{
    Q_OBJECT

public:
    SpreadList *matchingGrid() const { return m_matchGrid; }
    SpreadList *sourceGridControl() const { return m_sourceGrid; }
    SpreadList *previewGrid() const { return m_preview; }

protected:
    struct Layout
    {
        int matchGrid;
        int sourceGrid;
        int previewGrid;
        int importButton;
        int cancelButton;
        int matchMinimumWidth;
        int editableColumn; // the matching grid's drop-down column
        int bindingKind;
    };
    CImportGridDialog(QString logTag, CVantaDB &database, const Layout &layout, QWidget *parent);

    // Shows a source row in the preview.
    virtual void showSourceRecord(int row) = 0;
    // The matching grid's edit of a cell of the drop-down column.
    virtual void validateMatch(int row, int col, bool *cancel) = 0;
    // Binding Load; the shared load unless the import checks the file first.
    virtual void loadBinding();
    // The row above the grids, empty unless the import puts controls there.
    QHBoxLayout *topRow() const { return m_topRow; }

    const ImportGridText &matchGrid() const override { return m_matchText; }
    const ImportGridText *sourceGrid() const override { return &m_sourceText; }
    std::vector<int> selectedSourceRows() const override;
    int unlistedSelectionRows() const override;
    QPushButton *importButton() const override { return m_import; }
    QPushButton *cancelButton() const override { return m_cancel; }
    CTextProgressCtrl *progressBar() const override { return m_progress; }
    void showEvent(QShowEvent *event) override;

    CVantaDB &m_database;
    int m_bindingKind;
    SpreadList *m_matchGrid = nullptr;
    SpreadList *m_sourceGrid = nullptr;
    SpreadList *m_preview = nullptr;
    FlexGridText m_matchText;
    FlexGridText m_sourceText;

private:
    QHBoxLayout *m_topRow = nullptr;
    CTextProgressCtrl *m_progress = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_bindingSave = nullptr;
    QPushButton *m_bindingLoad = nullptr;
    bool m_shownOnce = false;
};
