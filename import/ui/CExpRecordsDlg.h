#pragma once

// The record export: the card records in a list, the exported fields in a grid and
// one record in a preview; Export writes the chosen records to a new workbook (Excel
// mode) or to a copy of the card database (database mode).

#include "foundation/controls/ui/CBaseDialog.h"

#include <QList>

#include <functional>

class CVantaDB;
class CTextProgressCtrl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SpreadList;

class CExpRecordsDlg : public CBaseDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2131;
    enum ControlId {
        RecordListId = 1949,
        FieldsGridId = 1953,
        PreviewGridId = 1942,
        TotalId = 2105,
        EditLabelId = 2096,
        EditId = 1764,
        ExtraFieldsId = 1643,
        ProgressId = 1881,
        ExportId = 1546,
        CancelId = 1547,
    };

    // toExcel: Excel mode, else database mode.
    CExpRecordsDlg(CVantaDB &database, bool toExcel, QWidget *parent = nullptr);

    bool LoadRecordList();
    void BuildFieldsGrid();
    void ShowExportRecord(int row);
    void OnBnClickedBtnExtraFields();
    void OnBnClickedBtnExport();
    // The export to a chosen path; false after its message was shown.
    bool ExportToExcel(const QString &path);
    bool ExportToDB(const QString &path);
    // Moves the progress bar from the export's worker.
    std::function<void(int)> progressReporter();

    int recordCount() const { return m_recordCount; }
    SpreadList *recordList() const { return m_records; }
    SpreadList *fieldsGrid() const { return m_fields; }
    QCheckBox *extraFieldsBox() const { return m_extra; }

private:
    struct ExportSelection;
    QList<int> selectedRows() const;

    CVantaDB &m_database;
    bool m_toExcel;
    bool m_extraFields = false;
    int m_recordCount = 0;
    QList<qint64> m_indexList;
    QList<int> m_chosenRows;

    SpreadList *m_records = nullptr;
    SpreadList *m_fields = nullptr;
    SpreadList *m_preview = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_editLabel = nullptr;
    QLineEdit *m_edit = nullptr;
    QCheckBox *m_extra = nullptr;
    CTextProgressCtrl *m_progress = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_cancel = nullptr;
};
