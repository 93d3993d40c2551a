// The family sequences against the simulated libraries: ready, release and reset with
// the orientation re-open, preemption, card-in and its limit, scripted faults giving
// the families' codes, and waits that end at their limit or at a stop request.

#include "EngineBench.h"

#include "printqueue/Vanta60Sequences.h"

#include "simulators/printersdk/SdkResultCodes.h"

#include "TestCardDesign.h"

#include <gtest/gtest.h>

namespace {

// Drives each printer family's sequences through an EngineBench, which is built from a device type
// and a settings text that describes the printer and scripts its faults. A test readies or resets
// the printer first, then feeds a card, prints or asks for the state. It judges the outcome by the
// returned code, the fields of bench.device, the messages kept by bench.prompt and the calls
// written to the folder's journal. Waits are measured on the bench's clock, as a difference or
// from the bench's start. Each bench is built anew for its case, so no fault or card carries over
// to the next.
struct FamilyPrinter
{
    // Handed to EngineBench to choose the family. It is not the position in kFamilies: type 6
    // stands at index 5.
    int deviceType;
    // The opening lines of the settings text. It must end with a newline, because further settings
    // are appended directly to it.
    const char *section;
};

// Tests and the fault table pick families by position, so a new entry belongs at the end. One put
// in the middle would silently point the rows after it at another printer.
const FamilyPrinter kFamilies[] = {
    {2, "PrinterName=Corvel VANTA-20 Card Printer\nModel=VANTA-20\n"},
    {3, "PrinterName=Corvel VANTA-21 Card Printer\nModel=VANTA-21\n"},
    {5, "PrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\n"},
    {8, "PrinterName=Corvel VANTA-71 Card Printer\nModel=VANTA-71\n"},
    {10, "PrinterName=Corvel VANTA-32 Card Printer\nModel=VANTA-32\n"},
    {6, "PrinterName=Corvel VANTA-60 Card Printer\nModel=VANTA-60\n"},
};

// Joins the two texts with nothing between them: "Model=VANTA-60\n" and "Hopper=0\n" become two
// separate settings only because the first ends its own line.
QByteArray sectionWith(const FamilyPrinter &printer, const QByteArray &more)
{
    return QByteArray(printer.section) + more;
}

TEST(PrinterSequences, ReadyOpensTheDocumentAndReopensInItsOrientation)
{
    for (const FamilyPrinter &printer : kFamilies) {
        SCOPED_TRACE(printer.deviceType);
        // The document's settings ask for portrait (1) while the engine starts in 2.
        EngineBench bench(printer.deviceType, sectionWith(printer, "Orientation=1\nRibbon=3\n"));
        // The design must exist and its path be set before readyPrinter, which opens the document
        // from it.
        const QString design = bench.folder.file(QStringLiteral("card.vdz"));
        ASSERT_TRUE(TestCardDesign::write(design));
        bench.device.documentPath = design;

        EXPECT_EQ(bench.sequences->readyPrinter(), 0);
        EXPECT_TRUE(bench.device.documentOpen);
        EXPECT_EQ(bench.device.orientation, 1);
        EXPECT_EQ(bench.device.ribbonType[0], 3);
        const QString journal = bench.folder.journal();
        EXPECT_TRUE(journal.contains(QStringLiteral("orientation=2")) && journal.contains(QStringLiteral("orientation=1")))
            << qPrintable(journal);
        // Exactly two opens: the first in orientation 2, the second in 1 once the document's
        // settings are known. One would mean no re-open, three a needless further one.
        EXPECT_EQ(journal.count(QStringLiteral("OpenDocument |")), 2) << qPrintable(journal);

        // A reset leaves the document open; it is the release below that closes it and gives up
        // the device handles.
        EXPECT_EQ(bench.sequences->resetProcess(), 0);
        EXPECT_TRUE(bench.device.documentOpen);
        bench.sequences->releasePrinter();
        EXPECT_FALSE(bench.device.documentOpen);
        // Both handles are checked for every family, so the test need not know which of the two a
        // device type uses.
        EXPECT_EQ(bench.comm2.m_hDevice, 0u);
        EXPECT_EQ(bench.comm60.m_hDevice, 0u);
        EXPECT_TRUE(bench.prompt.printerErrors().isEmpty());
    }
}

TEST(PrinterSequences, Vanta60ResetHoldsThePreemptionAndMapsTheModules)
{
    // The module list gives the addresses, and each Status line belongs to the address in its
    // name. 0x800 is bit 11, set on 0x60, and 0x8000 is bit 15, set on 0x40, which gives the
    // contact and magnetic stations expected below.
    EngineBench bench(6, sectionWith(kFamilies[5], "Modules=0x10,0x40,0x60\nStatus.60=0x800\nStatus.40=0x8000\n"));
    EXPECT_EQ(bench.sequences->resetProcess(), 0);
    EXPECT_TRUE(bench.device.preemptionHeld);
    // A reference, not a copy: the card position checked after cardIn is read through it and has
    // to show the move.
    const Vanta60Modules &map = bench.device.modules;
    EXPECT_EQ(map.input, 0x10);
    EXPECT_EQ(map.printer, 0x40);
    EXPECT_EQ(map.flipper, 0x60);
    EXPECT_EQ(map.firstNonInput, 0x40);
    EXPECT_EQ(map.magnetic, 0x40) << "bit 15 of the printer module";
    EXPECT_EQ(map.contact, 0x60) << "bit 11 of the flipper";
    EXPECT_EQ(map.laser, Vanta60Modules::kNone);
    EXPECT_TRUE(bench.sequences->hasFlipUnit());

    // Card feed I, P, F: input to printer, last argument 1.
    EXPECT_EQ(bench.sequences->cardIn(), 0);
    EXPECT_EQ(map.card, 0x40);
    EXPECT_TRUE(bench.folder.journal().contains(QStringLiteral("from=0x10, to=0x40, mode=1")))
        << qPrintable(bench.folder.journal());

    bench.sequences->releasePrinter();
    EXPECT_FALSE(bench.device.preemptionHeld);
    EXPECT_EQ(bench.device.preemptionId, 0x00FF);
}

// The wait has to run past the limit but by less than 200 ms, so both giving up early and polling
// on for long fail the test. The preemption must not be left marked as held.
TEST(PrinterSequences, WithheldPreemptionEndsAfterItsLimit)
{
    EngineBench bench(6, sectionWith(kFamilies[5], "Preemption=withheld\n"));
    EXPECT_EQ(bench.sequences->resetProcess(), SdkCode::Preemption);
    EXPECT_FALSE(bench.device.preemptionHeld);
    EXPECT_GT(bench.clock.now(), PrintEngineDevice::kPreemptionLimitMs);
    EXPECT_LT(bench.clock.now(), PrintEngineDevice::kPreemptionLimitMs + 200);
    EXPECT_TRUE(bench.prompt.printerErrors().isEmpty()) << "a refused preemption shows no box";
}

TEST(PrinterSequences, InvalidParameterOnOpenShowsTheLaserMessageOnlyForTheLaserModel)
{
    // The same refused open is given to both models, so the device type and printer name alone
    // decide which kind of message appears.
    const QByteArray fault = "Faults=Vanta60DCL_OpenDevice:0x80000004\n";
    {
        EngineBench bench(6, sectionWith(kFamilies[5], fault));
        EXPECT_EQ(bench.sequences->readyPrinter(), SdkCode::InvalidParam);
        // Asserted rather than expected, since the next line reads element 0.
        ASSERT_EQ(bench.prompt.printerErrors().size(), 1);
        EXPECT_EQ(bench.prompt.printerErrors()[0].resultCode, SdkCode::InvalidParam);
        EXPECT_TRUE(bench.prompt.requests().isEmpty());
    }
    {
        // Device type 7 has no entry in kFamilies, so its settings are written out here.
        EngineBench bench(7, "PrinterName=Corvel VANTA-60 Laser 95\nModel=VANTA-60\n" + fault);
        EXPECT_EQ(bench.sequences->readyPrinter(), SdkCode::InvalidParam);
        EXPECT_TRUE(bench.prompt.printerErrors().isEmpty());
        ASSERT_EQ(bench.prompt.requests().size(), 1);
        // Four line breaks separate five texts. With no argument present, value(0) gives an empty
        // text, so the count fails as 0 instead of reading out of range.
        EXPECT_EQ(bench.prompt.requests()[0].arguments.value(0).count(QStringLiteral("\r\n")), 4)
            << "five texts, one per line";
    }
}

TEST(PrinterSequences, CardInWaitsForTheCardUpToItsLimit)
{
    {
        // A card taken in that the printer never shows: its status reads no card.
        QByteArray noCard = "StatusScript=";
        // One zero for each status read, 1500 in all, so that the wait keeps seeing no card until
        // its limit ends it.
        for (int read = 0; read < 1500; ++read)
            noCard += "0,";
        EngineBench bench(3, sectionWith(kFamilies[1], noCard + "\n"), {}, 10);
        ASSERT_EQ(bench.sequences->readyPrinter(), 0);
        EXPECT_EQ(bench.sequences->cardIn(), SdkCode::WaitTimeout);
        EXPECT_GT(bench.clock.now(), PrintEngineDevice::kCardInLimitMs);
    }
    {
        // An empty hopper refuses the card-in: no card comes, none is waited for.
        EngineBench bench(3, sectionWith(kFamilies[1], "Hopper=0\n"));
        ASSERT_EQ(bench.sequences->readyPrinter(), 0);
        // Taken after readyPrinter, so the time spent readying is not counted as waiting for the
        // card.
        const int64_t before = bench.clock.now();
        EXPECT_EQ(bench.sequences->cardIn(), SdkCode::HopperEmpty);
        EXPECT_LT(bench.clock.now() - before, 100);
    }
    {
        // Device type 5 takes the card-in call's answer at once.
        EngineBench bench(5, sectionWith(kFamilies[2], "Hopper=0\n"));
        ASSERT_EQ(bench.sequences->readyPrinter(), 0);
        const int64_t before = bench.clock.now();
        EXPECT_EQ(bench.sequences->cardIn(), SdkCode::HopperEmpty);
        // Equality, where the case above allows up to 100 ms: for this type the clock must not
        // move at all.
        EXPECT_EQ(bench.clock.now(), before);
    }
    {
        // With one card in the hopper the feed succeeds and empties it, so the check made before a
        // next card reports the hopper.
        EngineBench bench(2, sectionWith(kFamilies[0], "Hopper=1\n"));
        ASSERT_EQ(bench.sequences->readyPrinter(), 0);
        EXPECT_EQ(bench.sequences->cardIn(), 0);
        EXPECT_EQ(bench.sequences->stateOK(true), SdkCode::HopperEmpty) << "the last card is taken";
    }
}

TEST(PrinterSequences, ScriptedFaultsGiveTheFamiliesCodes)
{
    // Says which call has to report the fault. The state steps pass true to stateOK before a card
    // and false after one; CardInThenStateBefore is for faults that show in the state check
    // following the feed.
    enum class Step { StateBeforeCard, StateAfterCard, CardIn, PrintAndWaitEnd, CardInThenStateBefore };
    struct Case
    {
        const char *name;
        int family; // index into kFamilies
        // Settings appended to the family's own section, each ending in a newline.
        const char *faults;
        Step step;
        SdkResult expected;
    };
    // A fault is written as its name, then @ and when it strikes: "start", or a card number with
    // an optional step. For "vanta71 card jam", index 3 gives device type 8; the jam comes at card
    // 1's feed, and the following stateOK(true) must return SdkCode::CardIn. A fault may also name
    // an export and the code it returns, as in the last row. The VANTA-60 jam expects a plain -1,
    // not one of the named codes.
    const Case cases[] = {
        {"vanta cover", 0, "CardFaults=coveropen@start\n", Step::StateBeforeCard, SdkCode::CaseOpen},
        {"vanta hopper", 0, "Hopper=0\n", Step::StateBeforeCard, SdkCode::HopperEmpty},
        {"vanta ribbon out", 0, "CardFaults=ribbonout@start\n", Step::StateBeforeCard, SdkCode::EmptyRibbon},
        {"vanta card jam", 0, "CardFaults=cardjam@1:cardin\n", Step::CardIn, SdkCode::CardIn},
        {"vanta print failure", 0, "CardFaults=printfail@1\n", Step::PrintAndWaitEnd, SdkCode::Print},
        {"vanta31 cover", 1, "CardFaults=coveropen@start\n", Step::StateBeforeCard, SdkCode::CaseOpen},
        {"vanta31 hopper after a card", 1, "CardFaults=hopperempty@start\n", Step::StateAfterCard, SdkCode::HopperEmpty},
        {"vanta31 card jam", 1, "CardFaults=cardjam@1:cardin\n", Step::CardIn, SdkCode::CardIn},
        {"vanta31 print failure", 1, "CardFaults=printfail@1\n", Step::PrintAndWaitEnd, SdkCode::Print},
        {"vanta71 print failure", 3, "CardFaults=printfail@1:cardin\n", Step::CardInThenStateBefore, SdkCode::Print},
        {"vanta71 card jam", 3, "CardFaults=cardjam@1:cardin\n", Step::CardInThenStateBefore, SdkCode::CardIn},
        {"vanta71 ribbon out at the end", 3, "CardFaults=ribbonout@1\n", Step::PrintAndWaitEnd, SdkCode::Print},
        {"vanta32 hopper", 4, "CardFaults=hopperempty@start\n", Step::StateAfterCard, SdkCode::HopperEmpty},
        {"vanta32 cover", 4, "CardFaults=coveropen@start\n", Step::StateBeforeCard, SdkCode::CaseOpen},
        {"vanta32 print failure", 4, "CardFaults=printfail@1\n", Step::PrintAndWaitEnd, SdkCode::Print},
        {"vanta60 cover", 5, "CardFaults=coveropen@start\n", Step::StateBeforeCard, SdkCode::CaseOpen},
        {"vanta60 jam", 5, "CardFaults=cardjam@start\n", Step::StateAfterCard, -1},
        {"vanta60 empty hopper", 5, "Hopper=0\n", Step::CardIn, SdkCode::HopperEmpty},
        {"an export's code", 3, "CardFaults=VantaComm_GetStatus=0x8000002B@1:cardin\n", Step::CardInThenStateBefore,
         SdkCode::UsedByOther},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FamilyPrinter &printer = kFamilies[c.family];
        EngineBench bench(printer.deviceType, sectionWith(printer, c.faults));
        // The reset must succeed even with a fault scripted at "start", so the code compared below
        // comes from the step itself.
        ASSERT_EQ(bench.sequences->resetProcess(), 0);
        SdkResult result = 0;
        switch (c.step) {
        case Step::StateBeforeCard: result = bench.sequences->stateOK(true); break;
        case Step::StateAfterCard: result = bench.sequences->stateOK(false); break;
        case Step::CardIn: result = bench.sequences->cardIn(); break;
        case Step::CardInThenStateBefore:
            // The feed's own result is dropped, because these rows are about what the state check
            // reports afterwards.
            bench.sequences->cardIn();
            result = bench.sequences->stateOK(true);
            break;
        case Step::PrintAndWaitEnd:
            // The print call itself must succeed; the failure is found only by the wait. The call
            // goes through comm2, and the rows using this step are those of indexes 0, 1, 3 and 4.
            // A VANTA-60 row would need bench.print() instead.
            ASSERT_EQ(bench.comm2.callDevice(bench.comm2.m_pfnDCLPrint, 0), 0);
            result = bench.sequences->waitPrinting();
            break;
        }
        // Shown as unsigned hex, the form the fault codes are written in; -1 reads ffffffff.
        EXPECT_EQ(result, c.expected) << std::hex << uint32_t(result);
    }
}

// The fault belongs to card 1's feed. The state goes from CaseOpen to 0 across the second reset,
// so a reset must not leave an old card's fault to stop the next.
TEST(PrinterSequences, AResetClearsACardsFault)
{
    EngineBench bench(3, sectionWith(kFamilies[1], "CardFaults=coveropen@1:cardin\n"));
    ASSERT_EQ(bench.sequences->resetProcess(), 0);
    bench.sequences->cardIn();
    EXPECT_EQ(bench.sequences->stateOK(true), SdkCode::CaseOpen);
    EXPECT_EQ(bench.sequences->resetProcess(), 0);
    EXPECT_EQ(bench.sequences->stateOK(true), 0);
}

TEST(PrinterSequences, ANeverEndingPrintEndsAtItsLimitOrAtAStopRequest)
{
    for (const FamilyPrinter &printer : {kFamilies[0], kFamilies[3], kFamilies[5]}) {
        SCOPED_TRACE(printer.deviceType);
        EngineBench bench(printer.deviceType, sectionWith(printer, "CardFaults=neverfinish@1\n"));
        ASSERT_EQ(bench.sequences->resetProcess(), 0);
        ASSERT_EQ(bench.print(), 0);
        // Taken once the print has started, so that only the end wait is measured.
        const int64_t start = bench.clock.now();
        EXPECT_EQ(bench.sequences->waitPrinting(), SdkCode::WaitTimeout);
        EXPECT_GT(bench.clock.now() - start, PrintEngineDevice::kEndWaitLimitMs);

        // The print is still unfinished, so this second wait would run to the limit again. Both
        // endings return WaitTimeout; only the time tells them apart, here under 10 ms.
        bench.device.stopRequest = 1;
        const int64_t stopAt = bench.clock.now();
        EXPECT_EQ(bench.sequences->waitPrinting(), SdkCode::WaitTimeout);
        EXPECT_LT(bench.clock.now() - stopAt, 10);
    }
}

// The start wait comes before the end wait, as in a real print, and both must succeed for every
// family. The bound of 10000 covers the whole run from the bench's start, reset included, so a
// wait that succeeds only after a long delay fails too.
TEST(PrinterSequences, PrintsEndAndStartAsTheFamiliesShow)
{
    for (const FamilyPrinter &printer : kFamilies) {
        SCOPED_TRACE(printer.deviceType);
        EngineBench bench(printer.deviceType, sectionWith(printer, "PrintReads=3\n"));
        ASSERT_EQ(bench.sequences->resetProcess(), 0);
        ASSERT_EQ(bench.print(), 0);
        // The VANTA-20/30 starts its spool wait on the printing bit; the others as their tables say.
        EXPECT_EQ(bench.sequences->waitStartPrinting(), 0);
        EXPECT_EQ(bench.sequences->waitPrinting(), 0);
        EXPECT_LT(bench.clock.now(), 10000);
    }
}

} // namespace

namespace {

TEST(PrinterSequences, Vanta60ModulesAndCardFeed)
{
    struct Case
    {
        const char *name;
        int deviceType;
        const char *section; // after the model line
        // Copied to the device before the reset; the two rows with modules 0x40,0x62 differ only
        // in this and end differently.
        bool laserMode;
        // Filled by position, so the order of the values must follow the order of the fields in
        // Vanta60Modules.
        Vanta60Modules expected; // input, printer, flipper, laser, firstNonInput, magnetic, contactless, contact, card
        SdkResult feed;
        // Matched as part of the line, so a row may give just the end of it, such as the mode and
        // the failing code.
        const char *move; // in the journal's last card move
    };
    constexpr uint8_t N = Vanta60Modules::kNone;
    // In the row with bit 26, 0x4000000 on module 0x10 says the card has left the input. The first
    // move, from 0x10, fails with 0x80000351; the feed then goes on from the first non-input
    // module, 0x60, to 0x40 in mode 0 and returns 0 with the card at 0x40. Without that bit the
    // same failure ends the feed: the last move is the failed one in mode 1, the result is
    // CardMove and no card position is set.
    const Case cases[] = {
        {"I, P, F into the printer", 6, "Modules=0x10,0x40,0x60\n", false, {0x10, 0x40, 0x60, N, 0x40, N, N, N, 0x40}, 0,
         "from=0x10, to=0x40, mode=1"},
        {"P, X in laser mode: no input, the move fails at once", 7, "Modules=0x40,0x62\n", true,
         {N, 0x40, N, 0x62, 0x40, N, N, N, N}, SdkCode::NotExistModule, "from=0xff, to=0x40, mode=0"},
        {"P, X printing: from the first module", 7, "Modules=0x40,0x62\n", false, {N, 0x40, N, 0x62, 0x40, N, N, N, 0x40},
         0, "from=0x40, to=0x40, mode=1"},
        {"stations by bits 15 and 11 and the reader", 6,
         "Modules=0x10,0x40,0x60\nStatus.40=0x8000\nStatus.60=0x800\nContactlessReader=Corvel PICC Reader\n", false,
         {0x10, 0x40, 0x60, N, 0x40, 0x40, 0x40, 0x60, 0x40}, 0, "from=0x10, to=0x40, mode=1"},
        {"a failed feed that left the input (bit 26) goes on from the next module", 6,
         "Modules=0x10,0x60,0x40\nStatus.10=0x4000000\nCardFaults=Vanta60_CardMove=0x80000351@start\n", false,
         {0x10, 0x40, 0x60, N, 0x60, N, N, N, 0x40}, 0, "from=0x60, to=0x40, mode=0"},
        {"a failed feed that did not is a failure", 6,
         "Modules=0x10,0x40\nCardFaults=Vanta60_CardMove=0x80000351@start\n", false,
         {0x10, 0x40, N, N, 0x40, N, N, N, N}, SdkCode::CardMove, "mode=1 | 0x80000351"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows carry only what follows the model line, so the printer name is chosen here from
        // the device type.
        const QByteArray name = c.deviceType == 7 ? "Corvel VANTA-60 Laser 95" : "Corvel VANTA-60 Card Printer";
        EngineBench bench(c.deviceType, "PrinterName=" + name + "\nModel=VANTA-60\n" + c.section);
        bench.device.laserMode = c.laserMode;
        ASSERT_EQ(bench.sequences->resetProcess(), 0);
        const SdkResult fed = bench.sequences->cardIn();
        EXPECT_EQ(fed, c.feed) << std::hex << uint32_t(fed);
        const Vanta60Modules &map = bench.device.modules;
        // Compared field by field, so a failure names the module that is wrong. The card position
        // depends on the feed above, so the map is read after it.
        EXPECT_EQ(map.input, c.expected.input);
        EXPECT_EQ(map.printer, c.expected.printer);
        EXPECT_EQ(map.flipper, c.expected.flipper);
        EXPECT_EQ(map.laser, c.expected.laser);
        EXPECT_EQ(map.firstNonInput, c.expected.firstNonInput);
        EXPECT_EQ(map.magnetic, c.expected.magnetic);
        EXPECT_EQ(map.contactless, c.expected.contactless);
        EXPECT_EQ(map.contact, c.expected.contact);
        EXPECT_EQ(map.card, c.expected.card);
        // A feed may move the card more than once, as when it goes on after a failure. The last
        // move is the one that decided the result.
        const QStringList moves = bench.folder.journal().split(u'\n').filter(QStringLiteral("Vanta60_CardMove |"));
        // Calling last() on an empty list is not allowed; an empty text makes the check below fail
        // plainly when no move was made.
        const QString last = moves.isEmpty() ? QString() : moves.last();
        EXPECT_TRUE(last.contains(QString::fromUtf8(c.move))) << qPrintable(last);
    }
}

} // namespace

namespace {

// The finished-job export is optional: a library without it must not hold the worker.
TEST(PrinterSequences, Vanta60EndWaitWithoutTheFinishedJobExportEndsAtItsLimit)
{
    EngineBench bench(6, sectionWith(kFamilies[5], ""));
    ASSERT_EQ(bench.sequences->resetProcess(), 0);
    ASSERT_EQ(bench.print(), 0);
    // Removed only after the print has started, so the wait alone runs without it. A null pointer
    // here means the library lacks the export: the wait must not call it, and with no sign of the
    // job's end it has to stop at its limit with WaitTimeout.
    bench.comm60.m_pfnGetRecentlyFinished = nullptr;
    const int64_t start = bench.clock.now();
    EXPECT_EQ(bench.sequences->waitPrinting(), SdkCode::WaitTimeout);
    EXPECT_GT(bench.clock.now() - start, PrintEngineDevice::kEndWaitLimitMs);
}

} // namespace
