#pragma once

// The database import: the operator matches each design field to a column of a table
// of another SQLite database (opened read-only) and copies the chosen rows into the
// card table. The Table Name list picks the source table; a new table rebuilds the
// source grid, the preview and the drop-down of source columns.

#include "CImportDialogBase.h"
#include "ImportGridAdapters.h"

#include "import/DatabaseImportSource.h"

#include "foundation/sqlite/SQLiteWrapper.h"

#include <memory>

class CVantaDB;
class QComboBox;
class SpreadList;

class CImportDBDlg : public CImportDialogBase, public ImportSource
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2137;
    static constexpr int kBindingKind = 1;
    enum ControlId {
        TableNameId = 1635,
        MatchGridId = 1953,
        SourceGridId = 1951,
        PreviewGridId = 1942,
        ProgressId = 1882,
        ImportId = 1553,
        CancelId = 1528,
        BindingSaveId = 1524,
        BindingLoadId = 1523,
    };

    explicit CImportDBDlg(CVantaDB &database, QWidget *parent = nullptr);
    ~CImportDBDlg() override;

    // ImportSource: the source opened and its first table read (on a worker); then the
    // grids filled. "M0033" when the file is no readable database.
    bool readSource(const QString &path) override;
    bool SetInfo(const QString &path) override;

    bool LoadSourceTable(const QString &table);
    void OnSelchangeTableName(int index);
    void ShowSourceRecord(int row);
    void OnBindingLoadChecked();

    SpreadList *matchingGrid() const { return m_matchGrid; }
    SpreadList *sourceGridControl() const { return m_sourceGrid; }
    SpreadList *previewGrid() const { return m_preview; }
    QComboBox *tableList() const { return m_tables; }
    const DatabaseImportSource &source() const { return m_source; }

protected:
    const ImportGridText &matchGrid() const override { return m_matchText; }
    const ImportGridText *sourceGrid() const override { return &m_sourceText; }
    std::vector<int> selectedSourceRows() const override;
    bool runImport() override;
    QPushButton *importButton() const override { return m_import; }
    QPushButton *cancelButton() const override { return m_cancel; }
    CTextProgressCtrl *progressBar() const override { return m_progress; }

private:
    void FillSourceGrid();
    void BuildMatchingGrid();
    void OnValidateEditMatch(int row, int col, bool *cancel);

    CVantaDB &m_database;
    SQLiteWrapper m_sourceConnection{SQLiteWrapper::Role::SecondDatabase};
    DatabaseImportSource m_source{m_sourceConnection};
    Status m_readStatus = Status::success();
    int m_tableIndex = -1;

    QComboBox *m_tables = nullptr;
    SpreadList *m_matchGrid = nullptr;
    SpreadList *m_sourceGrid = nullptr;
    SpreadList *m_preview = nullptr;
    CTextProgressCtrl *m_progress = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_bindingSave = nullptr;
    QPushButton *m_bindingLoad = nullptr;
    FlexGridText m_matchText;
    FlexGridText m_sourceText;
};
