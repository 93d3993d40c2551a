#pragma once

// The database import: the operator matches each design field to a column of a table
// of another SQLite database (opened read-only) and copies the chosen rows into the
// card table. The Table Name list picks the source table; a new table rebuilds the
// source grid, the preview and the drop-down of source columns.

#include "CImportGridDialog.h"

#include "import/DatabaseImportSource.h"

#include "foundation/PromptService.h"
#include "foundation/sqlite/SQLiteWrapper.h"

class QComboBox;

class CImportDBDlg : public CImportGridDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2137;
    enum ControlId {
        TableNameId = 1635,
        MatchGridId = 1953,
        SourceGridId = 1951,
        PreviewGridId = 1942,
        ImportId = 1553,
        CancelId = 1528,
    };

    explicit CImportDBDlg(CVantaDB &database, QWidget *parent = nullptr);
    ~CImportDBDlg() override;

    // ImportSource: the source opened and its first table read (on a worker); then the
    // grids filled. "M0033" when the file is no readable database.
    bool readSource(const QString &path) override;
    bool SetInfo(const QString &path) override;

    bool LoadSourceTable(const QString &table);
    void OnSelchangeTableName(int index);

    QComboBox *tableList() const { return m_tables; }
    const DatabaseImportSource &source() const { return m_source; }

protected:
    void showSourceRecord(int row) override;
    void validateMatch(int row, int col, bool *cancel) override;
    // Applied only when every saved source is a column of the loaded table.
    void loadBinding() override;
    bool runImport() override;
    QString noMatchedFieldMessage() const override { return QStringLiteral("M0056"); }

private:
    void FillSourceGrid();
    void BuildMatchingGrid();

    SQLiteWrapper m_sourceConnection{SQLiteWrapper::Role::SecondDatabase};
    DatabaseImportSource m_source{m_sourceConnection};
    Status m_readStatus = Status::success();
    // Why the picked file was not opened, when it is no ordinary file.
    std::optional<PromptRequest> m_refusal;
    int m_tableIndex = -1;
    QComboBox *m_tables = nullptr;
};
