#pragma once

// What a print engine needs of the windows around it, as narrow interfaces: the print
// manager (results and plug-in values), the engine's print window (the run's fields
// and rows, its queue and its lock), the laser module set-up and the printer selection. The print manager and the print window implement them; tests use
// recording fakes.

#include "ProtocolRecords.h"
#include "VantaPrintJob.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class CardStates;
class PrintProcess;

class PrintManagerPort
{
public:
    virtual ~PrintManagerPort() = default;
    // MID_HWNDCALLE: the engine of the printer slot pid is ready.
    virtual void hello(int32_t pid, PrintProcess *engine) = 0;
    // MID_PRINTRESULT, sent synchronously, with the job it is about: the result, its mark
    // and its log entry belong to that job's record whatever row it had or has now.
    virtual void printResult(const ProtocolRecords::PrintResult &result, PrintJobRef job) = 0;
    // MID_ADDITEM: a plug-in returned a value for the job's record; the manager stores it
    // under the record's INDEX_ (never the worker: two printers would mix their values).
    virtual void addItem(int64_t recordIndex, int32_t row, const QString &fieldName, const QString &value) = 0;
    // The busy-off message to the main window: its wait cursor goes before a question.
    virtual void endWait() = 0;
    // MID_REQTERMINATE: the print window of the engine pid is destroyed (stat 3).
    virtual void terminate(int32_t pid, int32_t stat) = 0;
    // The project a card queued now belongs to; 0 when the manager keeps none.
    virtual uint64_t currentProject() const { return 0; }
    // The folder and the file of that project's list of cards at a printer; empty
    // when there is none.
    virtual std::pair<QString, QString> handedCardsList() const { return {}; }
    // The owner of that project's card states; none when the manager keeps none.
    virtual std::shared_ptr<CardStates> cardStates() const { return {}; }
};

// The printer the operator chose in the printer selection dialog, as its text.
class SelectedPrinterSource
{
public:
    virtual ~SelectedPrinterSource() = default;
    virtual QString selectedPrinterText() const = 0;
};

class PrintWindowPort
{
public:
    virtual ~PrintWindowPort() = default;
    // MID_FIELDINFO with the value 1: the engine has read the run's fields.
    virtual void fieldInfoRead() = 0;
    // MID_FIELDDATA forwarded unchanged.
    virtual void fieldDataArrived(const ProtocolRecords::FieldData &row) = 0;
    // Removes every READY, SPOOL and PRINTING job of the queue.
    virtual void ClearQueue() = 0;
    // The worker ended with READY cards no run takes (GUI thread): the window lists them,
    // each as not sent, for its Print to send.
    virtual void cardsLeftReady() {}
    // Held wherever the engine's queue is changed.
    virtual std::recursive_mutex &windowLock() = 0;
};

// The laser module's set-up for a printer of device type 7.
class LaserModulePort
{
public:
    virtual ~LaserModulePort() = default;
    virtual void InitLaser60X(const QString &printerName) = 0;
};

// A printer's print window as the print manager drives it; it owns the printer's engine.
class PrintWindow
{
public:
    virtual ~PrintWindow() = default;
    virtual PrintProcess *engine() const = 0;
    virtual QString printerName() const = 0;
    // Shown, brought to the front and focused (centred the first time).
    virtual void present() = 0;
    virtual void hideWindow() = 0;
    virtual void ResetGrid() = 0;
    // A card listed in the window: its record's key (-1 when not known) and its fields,
    // each a name and a value.
    struct ListedCard
    {
        int64_t recordIndex = -1;
        std::vector<std::pair<QString, QString>> fields;
    };
    // The cards listed and not sent to the printer yet (Print not pressed since they came).
    virtual std::vector<ListedCard> cardsNotSent() { return {}; }
    virtual void setCloseEnabled(bool enabled) = 0;
    virtual void rememberRecord(int32_t row, int64_t recordIndex) = 0;
    virtual int languageIndex() const = 0;
    virtual void setLanguageIndex(int index, bool relabel) = 0;
    // Held while the engine's job list is walked or changed.
    virtual std::recursive_mutex &jobLock() = 0;
};

// Makes the print window of a printer whose engine reports to manager.
class PrintWindowFactory
{
public:
    virtual ~PrintWindowFactory() = default;
    virtual std::unique_ptr<PrintWindow> create(const QString &printerName, PrintManagerPort *manager) = 0;
};
