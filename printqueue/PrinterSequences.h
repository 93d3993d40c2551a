#pragma once

// The operations of one printer family that the print engine and its worker call: read
// and judge the status, make the printer ready, release and reset it, take a card in,
// wait for the start and the end of printing. One implementation drives the families
// of the VantaComm2 library, one the modular VANTA60.
//
// Ready and reset show the printer error box (through the prompt service, outside the
// SDK lock) when they fail, and answer the failure.

#include "PrintEngineDevice.h"

#include "simulators/printersdk/SdkResultCodes.h"
#include "simulators/printersdk/SdkTypes.h"

#include <QString>

#include <memory>

struct PrinterStatusWords;

class PrinterSequences
{
public:
    virtual ~PrinterSequences() = default;

    // Reads the family's status values into the device.
    virtual SdkResult loadStatus() = 0;
    virtual SdkResult stateOK(bool isPrinting) = 0;
    virtual SdkResult readyPrinter() = 0;
    virtual void releasePrinter() = 0;
    virtual SdkResult resetProcess() = 0;
    virtual SdkResult cardIn() = 0;
    virtual SdkResult waitStartPrinting() = 0;
    virtual SdkResult waitPrinting() = 0;
    // The start wait of a spooled card: it ends as soon as the card prints with no
    // spooled card waiting, or is done. A card that starts and ends between two status
    // reads is never seen printing; waiting for its start held the run until the wait's
    // limit and failed a printed card.
    virtual SdkResult waitStartedOrDone() = 0;
    // Whether a flip unit is fitted (false when the status cannot be read).
    virtual bool hasFlipUnit() = 0;

    // The last status values as the printer error box takes them.
    PrinterStatusWords statusWords() const;

    // The sequences of the device's family; nullptr for a device type outside 1 to 11.
    static std::unique_ptr<PrinterSequences> create(PrintEngineDevice &device);

protected:
    explicit PrinterSequences(PrintEngineDevice &device) : m_device(device) {}

    // Polls the status: read gives the SDK result of one read, judge its verdict (an
    // error result, 0 done, 1 go on). Ends with WaitTimeout after limitMs or at a stop
    // request, and with a failed read's result.
    template<typename Read, typename Judge>
    SdkResult pollStatus(int intervalMs, int64_t limitMs, Read read, Judge judge);
    // The printer error box without retry; status words only when withStatus.
    void showPrinterError(SdkResult result, bool withStatus) const;

    // Runs one SDK step under the engine's SDK lock.
    template<typename Step>
    auto locked(Step step)
    {
        std::lock_guard lock(m_device.sdkMutex);
        return step();
    }

    PrintEngineDevice &m_device;
};

template<typename Read, typename Judge>
SdkResult PrinterSequences::pollStatus(int intervalMs, int64_t limitMs, Read read, Judge judge)
{
    const int64_t start = m_device.clock->nowMs();
    for (;;) {
        if (m_device.stopRequested())
            return SdkCode::WaitTimeout;
        const SdkResult result = read();
        if (result != 0)
            return result;
        const SdkResult verdict = judge();
        if (verdict != 1)
            return verdict;
        if (m_device.clock->nowMs() - start > limitMs)
            return SdkCode::WaitTimeout;
        m_device.clock->sleepMs(intervalMs);
    }
}
