/*
 * Runs one engine's print worker from thread start to thread end. choose() picks a procedure by
 * print window, device type and spool flag; the procedure builds a WorkerRun from its row of
 * kKinds and follows one of three flows: card by card, spooling ahead, or a single laser document.
 * Each flow begins with reset() and leaves through end(). Between the steps the job status carries
 * the state: a card goes from READY to SPOOL to PRINTING, and the loops ask the engine for the job
 * in a given status instead of keeping a list. Direct calls into the SDK tables take the device's
 * sdkMutex one call at a time.
 */
#include "PrintWorker.h"

#include "HandedCards.h"
#include "Vanta60Sequences.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "printer/PrtUtils.h"

#include <QRegularExpression>

#include <unistd.h>

#include <array>
#include <cstring>

namespace {

// Out and OutBack are calls of the comm2 table; Eject belongs to the comm60 table and needs the
// card module as well.
enum class CardOutKind { Out, OutBack, Eject };

// What sets the members of the printer families apart in the worker.
struct WorkerKind
{
    // Log tag of the run, and the text nameOf() returns.
    const char16_t *name;
    PrinterFamily family;
    // choose() matches it together with the family, and runProcedure() takes the loop from it, so
    // each pair may stand in only one row besides the laser row.
    bool spool;
    // Passed by plain() to its state check; spool() chooses its flag by family instead.
    bool printingFlagAfterPrint; // the state check after the print reads "printing"
    bool waitsAfterPrint;        // the family's end wait follows the print
    CardOutKind encodingCardOut; // how a card that failed encoding leaves
};

// Zero-based position of the VANTA60X row in kKinds, the eleventh. A row put in before it moves
// it, and this number must follow.
constexpr int kLaserJob = 10;

// The position of a row is also the template argument of its procedure and its place in
// kProcedures.
constexpr WorkerKind kKinds[] = {
    {u"VANTA_PrintThread_QueueType", PrinterFamily::Vanta, false, false, true, CardOutKind::Out},
    {u"VANTA_SPOOL_PrintThread_QueueType", PrinterFamily::Vanta, true, false, true, CardOutKind::Out},
    {u"VANTA31_PrintThread_QueueType", PrinterFamily::Vanta31, false, true, true, CardOutKind::Out},
    {u"VANTA31_SPOOL_PrintThread_QueueType", PrinterFamily::Vanta31, true, true, false, CardOutKind::Out},
    {u"VANTA32_PrintThread_QueueType", PrinterFamily::Vanta32, false, true, true, CardOutKind::Out},
    {u"VANTA32_SPOOL_PrintThread_QueueType", PrinterFamily::Vanta32, true, true, true, CardOutKind::Out},
    {u"VANTA71_PrintThread_QueueType", PrinterFamily::Vanta71, false, true, false, CardOutKind::OutBack},
    {u"VANTA71_SPOOL_PrintThread_QueueType", PrinterFamily::Vanta71, true, true, false, CardOutKind::OutBack},
    {u"VANTA60_PrintThread_QueueType", PrinterFamily::Vanta60, false, true, true, CardOutKind::Eject},
    {u"VANTA60_SPOOL_PrintThread_QueueType", PrinterFamily::Vanta60, true, true, true, CardOutKind::Eject},
    {u"VANTA60X_PrintThread_QueueType", PrinterFamily::Vanta60Laser, false, true, true, CardOutKind::Eject},
};

QString yesNo(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// One worker run of an engine: the steps the procedures share.
class WorkerRun
{
public:
    WorkerRun(PrintProcess &engine, const WorkerKind &kind)
        : m_engine(engine), m_device(engine.device()), m_kind(kind), m_tag(QString::fromUtf16(kind.name))
    {
    }

    int plain();
    int spool();
    int laserJob();

private:
    // Decides which SDK table is called: comm60 for both VANTA60 families, comm2 for the rest.
    bool vanta60() const { return m_kind.family == PrinterFamily::Vanta60 || m_kind.family == PrinterFamily::Vanta60Laser; }
    // Null when the engine has no sequences or those of another family, so the caller must test
    // it.
    Vanta60Sequences *sequences60() const { return dynamic_cast<Vanta60Sequences *>(m_engine.sequences()); }

    template<typename Call>
    SdkResult locked(Call call)
    {
        // The lock covers one call only: another thread may use the SDK between two consecutive
        // calls.
        std::lock_guard lock(m_device.sdkMutex);
        return call();
    }

    void logStart(bool spool);
    // The family's reset; on failure the state check and its box, the queue cleared.
    bool reset();
    void end();
    bool stopRequested();
    void showStatusError(SdkResult result);
    // The checks before a card; false ends the run (the queue cleared).
    bool checksBeforeCard(bool &backSide, bool backSideCheck);
    bool ribbonMatches();
    // The queue cleared after a failed check.
    void clearQueue();
    void laserPortAndFlip(SdkResult &result);
    SdkResult setConfig(int item, int value);
    SdkResult printCall(bool backSide);
    SdkResult cardOutAfterEncoding();
    // Encoding steps in order; the first failure's result and kind (-1 none).
    SdkResult encode(VantaPrintJob *job, int &failedKind);
    SdkResult flip();
    // Waits for the laser job without a print window.
    void waitLaserJob();

    PrintProcess &m_engine;
    PrintEngineDevice &m_device;
    const WorkerKind &m_kind;
    const QString m_tag;
};

void WorkerRun::logStart(bool spool)
{
    Utils::WriteLog(m_tag, u"[PrintQueue][Trace=%I64u] THREAD START :: spool=%d, device=%d, PID=%lu, TID=%lu",
                    m_engine.traceId(), int(spool), m_device.deviceType, static_cast<unsigned long>(getpid()),
                    static_cast<unsigned long>(gettid()));
}

void WorkerRun::showStatusError(SdkResult result)
{
    // Without sequences the box is built from default status words.
    const PrinterStatusWords words = m_engine.sequences() ? m_engine.sequences()->statusWords() : PrinterStatusWords();
    PrtUtils::ShowErrorBox(m_device.deviceType, result, &words, false, m_device.printerName);
}

bool WorkerRun::reset()
{
    // An engine without sequences counts as a failed reset. That is why the loops, which run only
    // after a successful one, use sequences() without a null test. A failed reset ends the run
    // even if the state check then reads 0; in that case no box is shown and the queue is kept.
    PrinterSequences *sequences = m_engine.sequences();
    if (sequences && sequences->resetProcess() == 0)
        return true;
    const SdkResult result = m_engine.CheckPrinterState(false);
    if (result != 0) {
        showStatusError(result);
        m_engine.ResetDataStatus(0);
    }
    return false;
}

void WorkerRun::end()
{
    // No card stays at the printer in the queue once its worker has gone.
    m_engine.settleCardsAtPrinter();
    if (PrinterSequences *sequences = m_engine.sequences())
        sequences->releasePrinter();
    m_engine.StopPrinting();
}

bool WorkerRun::stopRequested()
{
    // Only a value of 1 counts as a request, and the exchange to 0 takes it, so one request is
    // answered once. The expected value is a local set anew on each call, because a failed
    // exchange overwrites it.
    int expected = 1;
    if (!m_device.stopRequest.compare_exchange_strong(expected, 0))
        return false;
    m_device.stoppedOnRequest = true;
    return true;
}

void WorkerRun::clearQueue()
{
    // Clearing would drop the cards the printer holds: they are settled first.
    m_engine.settleCardsAtPrinter();
    m_engine.ResetDataStatus(0);
}

bool WorkerRun::ribbonMatches()
{
    if (m_device.deviceType == 7)
        return true;
    // Only the first ribbon entry of each side is compared, and -1 on either side counts as a
    // match. Printer 2 with document 5 shows the box, clears the queue and ends the run; printer
    // -1 with document 5 goes on.
    const int32_t printer = m_device.orgRibbon[0];
    const int32_t document = m_device.ribbonType[0];
    if (printer == -1 || document == -1 || printer == document)
        return true;
    Utils::WriteLog(u"PrtUtils::IsRibbonMatched", u"Real Ribbon = %d, Doc Ribbon = %d", printer, document);
    Prompts::show(PromptKind::Error, QStringLiteral("2272"));
    clearQueue();
    return false;
}

void WorkerRun::laserPortAndFlip(SdkResult &result)
{
    VantaComm60Table &table = m_engine.comm60();
    // An absent port check counts as a failed one: the port is connected anew.
    if (locked([&] { return table.call(table.m_pfnLaserCheckPort); }) != 0) {
        locked([&] { return table.call(table.m_pfnLaserDisconnect); });
        locked([&] { return table.call(table.m_pfnLaserConnect); });
        locked([&] { return table.call(table.m_pfnLaserCheckPort); });
    }
    // The flip's result alone reaches the caller; the results of the reconnecting calls are not
    // read.
    Vanta60Sequences *sequences = sequences60();
    result = sequences ? sequences->flipLaserToTop() : SdkResult(-1);
}

bool WorkerRun::checksBeforeCard(bool &backSide, bool backSideCheck)
{
    SdkResult result = m_engine.CheckPrinterState(true);
    if (result != 0) {
        // The cards the printer holds are settled before its box.
        m_engine.settleCardsAtPrinter();
        showStatusError(result);
        clearQueue();
        return false;
    }
    // Device type 7 goes through the laser port and the flip and is not asked for its back side,
    // so backSide keeps the false the caller set.
    if (m_device.deviceType == 7 && m_kind.family != PrinterFamily::Vanta60Laser) {
        laserPortAndFlip(result);
        if (result != 0) {
            clearQueue();
            return false;
        }
    } else if (backSideCheck) {
        if (m_engine.CheckBackSide(backSide) != 0) {
            clearQueue();
            return false;
        }
    }
    return ribbonMatches();
}

SdkResult WorkerRun::setConfig(int item, int value)
{
    return locked([&] {
        if (vanta60())
            return m_engine.comm60().callDevice(m_engine.comm60().m_pfnExSetConfig, item, value);
        return m_engine.comm2().callDevice(m_engine.comm2().m_pfnExSetConfig, item, value);
    });
}

SdkResult WorkerRun::printCall(bool backSide)
{
    return locked([&] {
        // The VANTA60 families ignore backSide, and the call is given the address of the device's
        // sdkJobNumber. The others get the side as a number: 2 for the back, 0 otherwise.
        if (vanta60())
            return m_engine.comm60().callDevice(m_engine.comm60().m_pfnDCLPrint2, -1, &m_device.sdkJobNumber);
        return m_engine.comm2().callDevice(m_engine.comm2().m_pfnDCLPrint, backSide ? 2 : 0);
    });
}

SdkResult WorkerRun::cardOutAfterEncoding()
{
    return locked([&] {
        switch (m_kind.encodingCardOut) {
        case CardOutKind::Eject:
            return m_engine.comm60().callDevice(m_engine.comm60().m_pfnCardEject, int32_t(m_device.modules.card));
        case CardOutKind::OutBack:
            return m_engine.comm2().callDevice(m_engine.comm2().m_pfnCardOutBack);
        // Leaves the switch for the card-out call below it.
        case CardOutKind::Out:
            break;
        }
        return m_engine.comm2().callDevice(m_engine.comm2().m_pfnCardOut);
    });
}

SdkResult WorkerRun::encode(VantaPrintJob *job, int &failedKind)
{
    // The first failure decides the card's result and message; the later steps still run.
    const PrintProcess::EncodingSwitches &on = m_engine.encodingSwitches();
    SdkResult result = 0;
    failedKind = -1;
    // The kind numbers are what encodingErrorKey() is given to choose the message, so they must
    // stay in step with it. If the IC step returns 5 and the RF step 7, the result is 5 and the
    // kind 0, and the magnetic step still runs if enabled.
    auto step = [&](bool enabled, int kind, SdkResult (PrintProcess::*run)(VantaPrintJob *)) {
        if (!enabled)
            return;
        const SdkResult stepResult = (m_engine.*run)(job);
        if (stepResult != 0 && result == 0) {
            result = stepResult;
            failedKind = kind;
        }
    };
    step(on.icBuiltIn || on.icPlugin, 0, &PrintProcess::DoICEncoding);
    step(on.rfBuiltIn || on.rfPlugin, 1, &PrintProcess::DoRFEncoding);
    step(on.magnetic, 2, &PrintProcess::DoMSEncoding);
    return result;
}

SdkResult WorkerRun::flip()
{
    // Starts as a failure, so a printer without a flip unit reaches the card-out below after its
    // box.
    SdkResult result = -1;
    if (m_engine.HasFlipUnit()) {
        result = m_engine.TurnCard();
    } else {
        Prompts::show(PromptKind::Error, QStringLiteral("M0137"));
    }
    if (result == 0)
        return 0;
    // A VANTA71 card that cannot be turned leaves by the front, as the others do.
    const SdkResult out = m_engine.pushCardOut();
    // Never 0 here, as the card was not turned even if it left properly. A turn failing with 12
    // and a clean card-out give -1; a card-out failing with 3 gives 3.
    return out != 0 ? out : SdkResult(-1);
}

// Takes one card from the queue to its result before it looks for the next. A card that fails does
// not end the loop; a stop request, no READY card left or a failed check before a card does.
int WorkerRun::plain()
{
    logStart(false);
    if (!reset()) {
        end();
        return 0;
    }
    for (;;) {
        m_device.clock->sleepMs(100);
        // The stop request is taken here, between two cards, so a card already begun is carried
        // through to its result first.
        if (stopRequested() || !m_engine.GetReadyJob())
            break;
        bool backSide = false;
        if (!checksBeforeCard(backSide, true))
            break;
        // Held for the whole card: removing it from the queue never frees it under us.
        const PrintJobRef held = m_engine.GetReadyJob();
        VantaPrintJob *job = held.get();
        // The checks take time and the queue may change meanwhile, so the job is fetched again
        // after them and can be null; the next pass then decides whether cards are left.
        if (!job || m_engine.leaveOutPrintedMeanwhile(job))
            continue;
        // On disk before the card comes in: a program ended now still names the card.
        HandedCards::handedOver(*job);
        SdkResult result = m_engine.sequences()->cardIn();
        if (result != 0) {
            m_engine.SendErrorResult(job, result);
            continue;
        }
        m_engine.SetRowData(job);

        int failedKind = -1;
        if (encode(job, failedKind) != 0) {
            m_engine.PrintDataError(job);
            Prompts::show(PromptKind::Error, PrintProcess::encodingErrorKey(failedKind));
            cardOutAfterEncoding();
            // The result is not read here: if another card follows, the next pass checks the
            // printer state before taking it.
            m_engine.sequences()->resetProcess();
            continue;
        }
        // A failed flip skips the print and the state check after it; what remains is the
        // setConfig call below and the error report.
        if (m_engine.flipOption())
            result = flip();

        if (vanta60() && result == 0) {
            // The end wait looks for the number the print call gives this card.
            job->setSdkJobNumber(m_device.sdkJobNumber);
            Utils::WriteLog(m_tag, u"#### JOB ID = %d ####", m_device.sdkJobNumber);
        }
        // A card that is no longer READY is not sent. If its status is not PRINTING either, result
        // stays 0 and it gets neither a success nor an error here.
        if (result == 0 && job->status() == int32_t(PrintJobStatus::READY)) {
            job->SetStatus(int32_t(PrintJobStatus::SPOOL));
            // A refusal stops the card only for the VANTA60 families; the others print regardless.
            const SdkResult configured = setConfig(37, 1);
            if (vanta60())
                result = configured;
            setConfig(42, m_engine.drawTextOption() ? 1 : 0);
            // The engine is asked for its SPOOL card, so the status had to be set before this. The
            // success branch further down requires the card to read PRINTING by then.
            if (result == 0) {
                if (const PrintJobRef spooled = m_engine.GetSpoolJob())
                    m_engine.PrintDataPrinting(spooled.get());
            }
            Utils::WriteLog(m_tag, u"#### SEND PRINT !!! ####");
            if (result == 0)
                result = printCall(backSide && !vanta60());
        }
        if (result == 0 && job->status() == int32_t(PrintJobStatus::PRINTING)) {
            Utils::WriteLog(m_tag, u"#### SEND SUCCESS ####");
            if (vanta60())
                m_device.clock->sleepMs(10);
            // The wait's own result is not read; the state check after it decides whether the card
            // counts as printed. VANTA71 goes straight to the check.
            if (m_kind.waitsAfterPrint)
                m_engine.sequences()->waitPrinting();
            result = m_engine.CheckPrinterState(m_kind.printingFlagAfterPrint);
            if (result == 0)
                m_engine.PrintDataSuccess(job);
        }
        // Takes back the 1 set before printing, on failure as well as success. The passes that
        // left earlier by continue had not set it.
        setConfig(37, 0);
        if (result != 0)
            m_engine.SendErrorResult(job, result);
    }
    end();
    return 0;
}

// Sends a card while the one before still prints, so an error met in one pass may belong to the
// earlier card. With cards A and B: the first pass sends A, waits for its start, marks it printing
// and goes on because B is READY. The second sends B, finds A printing, checks the printer and
// reports A, then waits for B's start; with no card READY it waits for B's end and reports B.
int WorkerRun::spool()
{
    logStart(true);
    const bool vanta60Spool = m_kind.family == PrinterFamily::Vanta60;
    if (!reset()) {
        end();
        return 0;
    }
    if (vanta60Spool) {
        VantaComm60Table &table = m_engine.comm60();
        char16_t text[64] = {};
        int32_t size = 32;
        locked([&] { return table.callDevice(table.m_pfnExSelectDevice, 0x40); });
        locked([&] { return table.callDevice(table.m_pfnGetVersion, text, &size); });
        // 10251 stands for version 1.2.51, as (1 × 100 + 2) × 100 + 51. Version 1.2.50 gives 10250
        // and is refused, and so is a text that does not read, which gives 0.
        if (PrintWorker::firmwareNumber(QString::fromUtf16(text)) < 10251) {
            m_engine.StopPrinting();
            Prompts::show(PromptKind::Error, QStringLiteral("M0087"));
            const SdkResult result = m_engine.CheckPrinterState(false);
            if (result != 0) {
                showStatusError(result);
                m_engine.ResetDataStatus(0);
            }
            end();
            return 0;
        }
    }
    for (;;) {
        if (!vanta60Spool)
            m_device.clock->sleepMs(100);
        if (stopRequested() || !m_engine.GetReadyJob())
            break;
        bool backSide = false;
        if (!checksBeforeCard(backSide, !vanta60Spool))
            break;
        const PrintJobRef held = m_engine.GetReadyJob();
        VantaPrintJob *job = held.get();
        if (!job || m_engine.leaveOutPrintedMeanwhile(job))
            continue;
        if (!vanta60Spool) {
            setConfig(31, 1);
            setConfig(6, 0);
        }
        m_engine.SetRowData(job);
        // Tested before the card is noted as handed over, so one whose status has changed is
        // neither noted nor sent.
        if (job->status() != int32_t(PrintJobStatus::READY))
            continue;
        // On disk before the printer has it: a program ended now still names the card.
        HandedCards::handedOver(*job);
        // Set before the print call, so that the lookups below tell this card (SPOOL) from an
        // earlier one (PRINTING).
        job->SetStatus(int32_t(PrintJobStatus::SPOOL));
        setConfig(42, m_engine.drawTextOption() ? 1 : 0);
        Utils::WriteLog(m_tag, u"#### SEND PRINT !!! ####");
        SdkResult result = printCall(backSide && !vanta60());
        if (m_kind.family != PrinterFamily::Vanta)
            Utils::WriteLog(m_tag, u"DCLPrint Result = %d", result);

        // The card an error will be charged to: this one at first, the earlier one while its end
        // is checked, the spooled one when its start fails.
        PrintJobRef failed = held;
        const PrintJobRef printing = m_engine.GetPrintingJob();
        Utils::WriteLog(u"PrintProcess::HasPrintingPrintData", u"%s", yesNo(printing != nullptr));
        if (printing && result == 0) {
            // The card before this one is still printing: it is reported now.
            failed = printing;
            // Unlike in plain(), the state is checked first and the wait's result counts. VANTA31,
            // VANTA71 and VANTA60 do not wait here: the state check alone reports the earlier card
            // as printed.
            if (m_kind.family == PrinterFamily::Vanta) {
                result = m_engine.CheckPrinterState(false);
                if (result == 0)
                    result = m_engine.sequences()->waitPrinting();
            } else {
                result = m_engine.CheckPrinterState(true);
                if (result == 0 && m_kind.family == PrinterFamily::Vanta32)
                    result = m_engine.sequences()->waitPrinting();
            }
            if (result == 0)
                m_engine.PrintDataSuccess(printing.get());
        }
        if (result == 0) {
            Utils::WriteLog(m_tag, u"#### SEND SUCCESS ####");
            // A card may start and end between two status reads: one the printer has done
            // is printed, not a card that never started.
            result = m_engine.sequences()->waitStartedOrDone();
            // Fetched whatever the wait returned: on success this card is marked printing, on
            // failure it is the one charged.
            const PrintJobRef spooled = m_engine.GetSpoolJob();
            if (result == 0 && spooled) {
                if (vanta60Spool) {
                    // Kept on the card now, before the next print call can replace the number in
                    // the device.
                    spooled->setSdkJobNumber(m_device.sdkJobNumber);
                    Utils::WriteLog(m_tag, u"#### JOB ID = %d ####", m_device.sdkJobNumber);
                }
                m_engine.PrintDataPrinting(spooled.get());
            } else if (result != 0 && spooled) {
                failed = spooled;
            }
        }
        // This card leaves the pass unreported. The next pass reports it, or, if a stop or a
        // failed check ends the run first, it is left to settleCardsAtPrinter().
        if (result == 0 && m_engine.GetReadyJob())
            continue; // the next card is sent while this one prints
        if (result == 0) {
            // The earlier card is dealt with, so an error from here on belongs to this one.
            failed = held;
            if (m_kind.family == PrinterFamily::Vanta) {
                m_engine.sequences()->waitPrinting();
                result = m_engine.CheckPrinterState(false);
            } else {
                if (m_kind.family != PrinterFamily::Vanta71)
                    m_engine.sequences()->waitStartedOrDone();
                // As in plain(), the wait's result is dropped and the state check that follows
                // decides.
                m_engine.sequences()->waitPrinting();
                result = m_engine.CheckPrinterState(true);
            }
            if (result == 0)
                m_engine.PrintDataSuccess(job);
        }
        if (result != 0) {
            m_engine.SendErrorResult(failed.get(), result);
            // An earlier card whose print call succeeded bears the error read while this
            // one was fed: whether it came out the printer's answer does not say.
            if (failed != held)
                m_engine.nameChargedCard(failed);
            if (m_engine.asyncPopup())
                m_engine.ErrorProcess();
        }
    }
    end();
    return 0;
}

void WorkerRun::waitLaserJob()
{
    VantaComm60Table &table = m_engine.comm60();
    const int64_t start = m_device.clock->nowMs();
    // The job's end also reaches the engine through the SDK's callback; this wait ends
    // with the job, at a stop request or at the end-wait limit.
    for (;;) {
        m_device.clock->sleepMs(100);
        // Asks the device and not WorkerRun::stopRequested(), which would take the request and set
        // stoppedOnRequest.
        if (m_device.stopRequested() || m_device.clock->nowMs() - start > PrintEngineDevice::kEndWaitLimitMs)
            return;
        SdkJobInfo info{};
        if (locked([&] { return table.callDevice(table.m_pfnGetJobInfo, &info); }) != 0)
            return;
        int32_t pending = 0;
        // The value lies nine bytes into the record, which is no multiple of four, so it is copied
        // out instead of read through an int32_t pointer. It depends on the exact layout of
        // SdkJobInfo. Zero or less ends the wait, as does a failed query.
        std::memcpy(&pending, reinterpret_cast<const char *>(&info) + 9, sizeof pending);
        if (pending <= 0)
            return;
    }
}

// Has no card loop: one document is sent, and its end is waited for.
int WorkerRun::laserJob()
{
    logStart(false);
    if (!reset()) {
        end();
        return 0;
    }
    // Serves the steps before the document is sent; an error of the print call itself goes to
    // SendErrorResult() instead.
    auto fail = [&](SdkResult result) {
        showStatusError(result);
        m_engine.ResetDataStatus(0);
        end();
        return 0;
    };
    if (stopRequested()) {
        end();
        return 0;
    }
    SdkResult result = m_engine.CheckPrinterState(true);
    if (result != 0)
        return fail(result);
    // Set before the document is sent, so that a job ending at once still finds its callback.
    if ((result = m_engine.SetLaserJobCallback()) != 0)
        return fail(result);
    laserPortAndFlip(result);
    if (result != 0)
        return fail(result);
    {
        // Only the success of the call matters: the record's contents are not used, and the buffer
        // is freed at the end of this block.
        QByteArray record(25720, '\0');
        const int module = Vanta60Sequences::statusModule(m_device.deviceType);
        VantaComm60Table &table = m_engine.comm60();
        result = locked([&] { return table.callDevice(table.m_pfnGetPrinterSettings, module, record.data()); });
        if (result != 0)
            return fail(result);
    }
    setConfig(42, m_engine.drawTextOption() ? 1 : 0);
    Utils::WriteLog(m_tag, u"#### SEND PRINT !!! ####");
    VantaComm60Table &table = m_engine.comm60();
    result = locked([&] { return table.callDevice(table.m_pfnPrintDocument, 1, &m_device.sdkJobNumber); });
    if (result != 0) {
        // No single card stands for the document, so the error is sent without a job.
        m_engine.SendErrorResult(nullptr, result);
        end();
        return 0;
    }
    Utils::WriteLog(m_tag, u"#### SEND SUCCESS ####");
    waitLaserJob();
    end();
    return 0;
}

// Each K makes a function of its own, so the pointer alone carries the table row into the thread.
// nameOf() and spools() find the row again by comparing that pointer. The exit code is -1 without
// an engine; the three flows return 0.
template<int K>
int runProcedure(PrintProcess *engine)
{
    if (!engine)
        return -1;
    WorkerRun run(*engine, kKinds[K]);
    if (K == kLaserJob)
        return run.laserJob();
    return kKinds[K].spool ? run.spool() : run.plain();
}

template<int... K>
constexpr std::array<PrintProcess::WorkerProcedure, sizeof...(K)> procedures(std::integer_sequence<int, K...>)
{
    return {&runProcedure<K>...};
}

// Sized from kKinds, so a new row gets its procedure here without further change.
constexpr auto kProcedures = procedures(std::make_integer_sequence<int, int(std::size(kKinds))>());

} // namespace

namespace PrintWorker {

PrintProcess::WorkerProcedure choose(bool printWindow, int deviceType, bool spool)
{
    if (deviceType < 1 || deviceType > 11)
        return nullptr;
    // Comes before the spool flag and the family: without a print window each device type from 1
    // to 11 gets the laser job.
    if (!printWindow)
        return kProcedures[kLaserJob];
    if (deviceType == 1 || deviceType == 7)
        spool = false;
    // Device type 7 is looked up as type 6. With its spool flag forced off above, it gets the
    // plain procedure of that family even when spooling was asked for.
    const PrinterFamily family = PrinterStatusRules::familyOf(deviceType == 7 ? 6 : deviceType);
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        // The laser row is passed over, as it is meant only for engines without a print window. A
        // family with no matching row ends in nullptr.
        if (int(i) != kLaserJob && kKinds[i].family == family && kKinds[i].spool == spool)
            return kProcedures[i];
    }
    return nullptr;
}

QString nameOf(PrintProcess::WorkerProcedure procedure)
{
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        if (kProcedures[i] == procedure)
            return QString::fromUtf16(kKinds[i].name);
    }
    return QString();
}

std::optional<bool> spools(PrintProcess::WorkerProcedure procedure)
{
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        if (kProcedures[i] == procedure)
            return kKinds[i].spool;
    }
    return std::nullopt;
}

int firmwareNumber(const QString &text)
{
    // Anchored at the start only: leading blanks and any text after the third number are accepted,
    // while fewer than three numbers do not match.
    static const QRegularExpression version(QStringLiteral("^\\s*(\\d+)\\.(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = version.match(text);
    if (!match.hasMatch())
        return 0;
    // Gives numbers that compare in version order as long as the second and third parts stay below
    // 100: 2.3.4 becomes 20304, but 1.0.100 and 1.1.0 both become 10100.
    return (match.captured(1).toInt() * 100 + match.captured(2).toInt()) * 100 + match.captured(3).toInt();
}

} // namespace PrintWorker
