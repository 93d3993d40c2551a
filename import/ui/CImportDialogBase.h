#pragma once

// What the three import dialogs share: the Import button's run. The operator's
// selection is confirmed, the grids are copied, a worker writes the rows while this
// thread keeps the window alive in 50 ms slices and the progress bar current; Cancel
// (or closing the window) asks the worker to stop at its next check. The report follows
// a successful run, a failed one with problems, and any run that kept committed
// batches; after a run that kept rows the record views are refreshed.

#include "import/ImportBindingData.h"
#include "import/ImportErrors.h"
#include "import/ImportRunState.h"
#include "import/ImportSnapshot.h"

#include "foundation/PromptService.h"
#include "foundation/controls/ui/CBaseDialog.h"

#include <QPointer>

#include <functional>
#include <vector>

class CTextProgressCtrl;
class QPushButton;

class CImportDialogBase : public CBaseDialog
{
    Q_OBJECT
public:
    // logTag: the dialog's class name in log lines.
    CImportDialogBase(QString logTag, QWidget *parent = nullptr);

    // The Import button.
    void OnBnClickedBtnImport();
    bool isImportRunning() const { return m_importRunning; }
    void SetImportControlsEnabled(bool enable);
    // Refreshes the record views after a run that wrote rows; true when they were
    // refreshed (the program's database manager, a fake in tests).
    void setRefreshViews(std::function<bool()> refresh) { m_refreshViews = std::move(refresh); }

    // Binding Save and Binding Load: the matching grid's sources saved to, or read from,
    // the project's binding file of this import kind.
    void OnBindingSave(BindingGrid &grid, int kind, const QString &projectFolder, const QString &projectName);
    void OnBindingLoad(BindingGrid &grid, int kind, const QString &projectFolder, const QString &projectName);

    const ImportErrorLog &errors() const { return m_errors; }
    bool lastRunSucceeded() const { return m_importResult != 0; }

protected:
    // Sets up the progress bar: white, the program's blue, 0 to 100 with its percentage.
    void initProgressBar();

    // What each import supplies.
    virtual const ImportGridText &matchGrid() const = 0;
    virtual const ImportGridText *sourceGrid() const = 0;
    // The selected source rows in ascending order.
    virtual std::vector<int> selectedSourceRows() const = 0;
    // When the source grid reports selected rows it cannot list: its row count, header
    // row included, which the confirmation names; the run then gets an empty selection
    // and takes every row. 0 when an empty list means nothing is selected.
    virtual int unlistedSelectionRows() const { return 0; }
    // Runs on the worker: reads only the snapshot, writes through the record loop and
    // sets m_committed. True on success.
    virtual bool runImport() = 0;
    // The message when no field is matched; the database import names its source.
    virtual QString noMatchedFieldMessage() const { return QStringLiteral("M0010"); }
    virtual QPushButton *importButton() const = 0;
    virtual QPushButton *cancelButton() const = 0;
    virtual CTextProgressCtrl *progressBar() const = 0;

    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

    QString m_logTag;
    ImportRunState m_runState;
    ImportErrorLog m_errors;
    ImportSnapshot m_snapshot;
    std::vector<int> m_selectedRows;
    ImportCommitted m_committed;

private:
    void requestCancel();
    void finishRun();
    void showProgress(bool force);

    bool m_importRunning = false;
    int m_importResult = 0;
    int m_lastShownPosition = -1;
    qint64 m_lastShownTick = 0;
    std::vector<QPointer<QWidget>> m_disabledBefore;
    std::function<bool()> m_refreshViews;
};

// The steps the backstage's database page runs once the operator has chosen a source:
// busy, the source read on a worker behind the loading window, the grids filled, then
// the dialog run modally. 0 when the source could not be read or shown.
class ImportSource
{
public:
    virtual ~ImportSource() = default;
    // On a worker: reads the source; touches no widget.
    virtual bool readSource(const QString &path) = 0;
    // On the dialog's thread: fills the grids from what was read.
    virtual bool SetInfo(const QString &path) = 0;
};

int LaunchImportDialog(CImportDialogBase &dialog, ImportSource &source, const QString &path);
// Tests replace how the dialog is run modally.
void SetImportDialogRunnerForTests(std::function<int(CImportDialogBase &)> runner);
