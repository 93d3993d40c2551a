#pragma once

// The print window of one printer: owns the printer's engine and shows the rows of the
// current run in a job grid (record row, a status letter, the field values). Print
// queues every row as a READY job and starts the engine's worker; Close only hides the
// window, a running worker goes on printing. Its lock guards the grid and the engine's
// queue (taken by the engine's worker when it clears the queue).

#include "foundation/controls/ui/CBaseDialog.h"
#include "printqueue/PrintEnginePorts.h"
#include "printqueue/PrintProcess.h"

#include <QHash>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class QPushButton;
class SpreadList;

class CVantaPrintDlg : public CBaseDialog, public PrintWindowPort, public PrintWindow
{
    Q_OBJECT

public:
    static constexpr int DialogId = 2171;
    static constexpr int GridId = 1936;
    static constexpr int PrintButtonId = 1609;
    static constexpr int FirstFieldColumn = 3;

    // Creates the engine of the printer over the libraries of programFolder; the
    // manager gets its results (not owned).
    CVantaPrintDlg(const QString &printerName, const QString &programFolder, PrintProcess::Ports ports,
                   PrintClock &clock = PrintClock::real(), QWidget *parent = nullptr);
    // The engine ends first (its worker waited for), then the manager frees the slot.
    ~CVantaPrintDlg() override;

    PrintProcess *engine() const override { return m_engine.get(); }
    SpreadList *grid() const { return m_grid; }
    QPushButton *printButton() const { return m_printButton; }
    QPushButton *closeButton() const { return m_closeButton; }
    // The printer's whole name; the title shows at most 99 characters of it.
    QString printerName() const override { return m_printerName; }

    // PrintWindow.
    void present() override;
    void hideWindow() override { hide(); }
    void setCloseEnabled(bool enabled) override;
    // The record a grid row of the run comes from; its jobs carry the INDEX_.
    void rememberRecord(int32_t row, int64_t recordIndex) override;
    // Labels the buttons in the current language; relabelled buttons say "W0003".
    void setLanguageIndex(int index, bool relabel) override;
    int languageIndex() const override { return m_languageIndex; }
    void ResetGrid() override;
    std::vector<ListedCard> cardsNotSent() override;

    void OnBnClickedButtonPrint();
    void PushPrintData(uint64_t trace);
    void ReleaseRecordRows();
    void DeletePrintTempFiles();

    // PrintWindowPort.
    void fieldInfoRead() override;
    void fieldDataArrived(const ProtocolRecords::FieldData &row) override;
    void ClearQueue() override;
    void cardsLeftReady() override;
    std::recursive_mutex &windowLock() override { return m_lock; }
    std::recursive_mutex &jobLock() override { return m_lock; }

protected:
    void reject() override; // Close, the close box
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Asks M0072; true when the window was hidden.
    bool askClose();
    // Lists a card left READY in the queue as a row of its own, under the grid's
    // columns; the lock is held.
    void listQueuedCard(const VantaPrintJob &job, const QString &notSent);
    // The READY cards of the queue no worker takes now.
    std::vector<const VantaPrintJob *> cardsLeftInQueue() const;
    // A record whose card waits or is at a printer, or was printed since it was listed,
    // is not queued again: its line, and to which box it goes.
    struct NotSent
    {
        QStringList waiting;
        bool printed = false;
    };
    NotSent m_notSent;
    // The boxes naming the rows the last Print left out.
    void tellNotSent();

    QString m_printerName;
    PrintProcess::Ports m_ports;
    std::recursive_mutex m_lock;
    std::unique_ptr<PrintProcess> m_engine;
    SpreadList *m_grid = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QHash<int32_t, int64_t> m_records; // grid row -> INDEX_
    QHash<int, int32_t> m_recordRows;  // window row -> record grid row
    int32_t m_nextJobIndex = 0;
    // Print was pressed for the rows listed: they are in the engine's queue.
    bool m_rowsSent = false;
    // Grid row -> INDEX_ of the rows that list a card a worker left READY in the queue:
    // Print sends them as they are queued, never a second time.
    QHash<int, int64_t> m_queuedRows;
    int m_languageIndex = -1;
    QRect m_lastNormal;
    bool m_centred = false;
};
