#pragma once

// The search dialog: finds card records by text (mode 0), jumps to a record number
// (mode 1), or lists the printed (2) or unprinted (3) records at once. A click on a
// result takes the record grid to that record; the dialog stays open.

#include "foundation/controls/ui/CBaseDialog.h"

class CVantaDB;
class DatabaseViewHost;
class QLabel;
class QLineEdit;
class QPushButton;
class SearchHitModel;
class SpreadList;

class CSearchDlg : public CBaseDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2166;
    enum ControlId { LabelId = 2098, InputId = 1830, SearchId = 1588, CloseId = 1535, ResultsId = 2165, TotalId = 2096 };
    enum Mode { TextMode = 0, NumberMode = 1, PrintedMode = 2, UnprintedMode = 3 };
    // The command that opens each mode, also the id of its name.
    static int commandOf(int mode);

    CSearchDlg(CVantaDB &db, int mode, DatabaseViewHost *host, QWidget *parent = nullptr);
    ~CSearchDlg() override;

    int mode() const { return m_mode; }
    QLineEdit *input() const { return m_input; }
    SpreadList *results() const { return m_results; }
    SearchHitModel &hits() const { return *m_hits; }
    QLabel *total() const { return m_total; }

    void InitResultGrid();
    void OnSearch();
    // The record of a result row (the header row: the first record).
    void OnResultClick(int row);

private:
    CVantaDB &m_db;
    int m_mode;
    DatabaseViewHost *m_host;
    QLabel *m_label = nullptr;
    QLineEdit *m_input = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_close = nullptr;
    SpreadList *m_results = nullptr;
    SearchHitModel *m_hits = nullptr;
    QLabel *m_total = nullptr;
};
