#pragma once

// The report at the end of an import: a summary line and, behind "Detail", the first
// problems of the run. The window grows by the detail box when it opens and shrinks
// back when it closes; it can be resized, never below its starting size.

#include "foundation/controls/ui/CBaseDialog.h"

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class ImportErrorLog;
struct ImportCommitted;

class CImportResultDlg : public CBaseDialog
{
    Q_OBJECT
public:
    explicit CImportResultDlg(QWidget *parent = nullptr);

    void setTexts(const QString &summary, const QString &details);
    bool isExpanded() const { return m_expanded; }
    void toggleDetail();

    QLabel *summaryLabel() const { return m_summary; }
    QPlainTextEdit *detailEdit() const { return m_details; }
    QPushButton *detailButton() const { return m_detailButton; }
    QPushButton *okButton() const { return m_okButton; }

private:
    QLabel *m_summary;
    QPlainTextEdit *m_details;
    QPushButton *m_detailButton;
    QPushButton *m_okButton;
    bool m_expanded = false;
    int m_collapsedHeight = 0;
};

// The report's summary: the completion text and the problem count; after a run that
// stopped with committed batches, the records kept and the last source row written.
QString ImportResultSummary(const ImportErrorLog &errors, bool succeeded, const ImportCommitted &kept);

// Shows the report modally over the parent. Tests replace how it is run.
void ShowImportResult(QWidget *parent, const ImportErrorLog &errors, bool succeeded, const ImportCommitted &kept);
void SetImportResultRunnerForTests(std::function<void(CImportResultDlg &)> runner);
