#pragma once

// The print queue window: for one print window at a time (chosen in its printer list)
// the queued jobs with their owner, status, record row and field values, coloured by
// status. The operator cancels jobs that have not reached the printer and removes jobs;
// jobs the worker is printing or spooling are never removed under it. Job status changes
// reach its rows through the print queue's status target.

#include "foundation/controls/ui/CBaseDialog.h"
#include "printqueue/JobStatusTarget.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

class CPrintManager;
class PrintWindow;
class QComboBox;
class QMenu;
class QScreen;
class SpreadList;

class CVantaPrintQueueDlg : public CBaseDialog, public JobStatusTarget
{
    Q_OBJECT

public:
    enum : int {
        DialogId = 2156,
        PrinterListId = 1913,
        GridId = 1885,
        CancelJobCommand = 1079,
        CancelSelectedCommand = 1080,
        RemoveJobCommand = 1081,
        RemoveSelectedCommand = 1082,
        CancelAllCommand = 1331,
        RemoveAllCommand = 1332,
    };

    CVantaPrintQueueDlg(CPrintManager &manager, QWidget *parent = nullptr);
    ~CVantaPrintQueueDlg() override;

    SpreadList *grid() const { return m_grid; }
    QComboBox *printerList() const { return m_printers; }
    QMenu *documentMenu() const { return m_documentMenu; }

    // The field columns: the names of the fields a run sends before the image settings
    // fields, in that order.
    void setFieldNames(const QStringList &names) { m_fieldNames = names; }
    // The project's name for the title.
    void setProjectName(const QString &name) { m_projectName = name; }

    // Title, columns, printer list and the first printer's jobs, before showing.
    void InitControls();
    // The menu's texts in the language now chosen.
    void refreshTexts();
    // Centred over the frame, and whole on the frame's screen.
    void placeOver(const QRect &frame);
    // Moved (and if need be made smaller) to stand whole on the screen; nullptr: the
    // window's own screen.
    void keepOnScreen(QScreen *screen = nullptr);
    void ShowPrinterJobs(int index);
    // A command of the Document or row menu, then the rows shown again.
    void runCommand(int command);
    // The row menu's commands for a right-click on a grid row (none: no menu); the
    // selection is trimmed as the menu needs.
    QList<int> contextCommands(int mouseRow);

    // JobStatusTarget.
    QString shownQueuePrinter() const override;
    void updateQueueRow(int32_t jobIndex, const QString &statusText) override;
    void paintRecordRow(int64_t recordIndex, COLORREF colour) override;
    void showPrinterJobsAgain(const QString &printerName) override;
    // Where record rows are painted (the database view); none: nowhere.
    void setRecordPainter(std::function<void(int64_t, COLORREF)> painter) { m_recordPainter = std::move(painter); }

protected:
    void reject() override; // hides; the print manager keeps the window
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    PrintWindow *shownWindow() const;
    void InitSpread();
    void InitSpreadColumn();
    void fitColumns();
    QList<int> targetRows(int row) const;
    void CancelJobs(int row);
    void OnCancelAllJobs();
    void RemoveJobs(int row);
    void setShown(int index);

    CPrintManager &m_manager;
    QComboBox *m_printers = nullptr;
    SpreadList *m_grid = nullptr;
    QMenu *m_documentMenu = nullptr;
    QStringList m_fieldNames;
    QString m_projectName;
    std::function<void(int64_t, COLORREF)> m_recordPainter;
    // The printer whose queue is shown, read by any thread changing a job's status.
    mutable std::mutex m_shownLock;
    QString m_shownPrinter;
    bool m_visible = false;
};
