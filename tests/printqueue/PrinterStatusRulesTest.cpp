// The family status rules: what each family's state check, spool error check, flip
// unit test and waits make of a status.

#include "printqueue/PrinterStatusRules.h"

#include "simulators/printersdk/SdkResultCodes.h"

#include <gtest/gtest.h>

using namespace PrinterStatusRules;

namespace {

// One table row: a device type, one raw status, and the two verdicts it must give, since the same
// status can matter before a card and not after it, or the other way round. In the expected values
// 0 means nothing stands in the way, an SdkCode names the cause, and -1 is an error without a code
// of its own.
struct StateCase
{
    const char *name;
    int deviceType;
    // The words in the order their family reads them: a single word for VANTA, VANTA31 and
    // VANTA60, two for VANTA71 and four for VANTA32. A bit number means nothing without its word:
    // bit 51 is the cover only in the first word of VANTA71.
    StatusValues status;
    int32_t beforeCard; // isPrinting 1
    int32_t afterCard;  // isPrinting 0
};

// The VANTA rows that test an error or the cover also set bit 18, because without it the check
// before a card can answer HopperEmpty and hide what the row is about. Rows with several bits fix
// the order of the checks: bit 28 alone gives CaseOpen both ways, but bits 28 and 46 together give
// Print before a card and -1 after it, so the error bits outrank the cover. The last row sets all
// 64 bits for type 0 and still expects 0 twice, as a type without a family is never refused.
const StateCase kStateCases[] = {
    // VANTA: bit 18 means cards in the hopper.
    {"vanta clear with cards", 2, {bit(18)}, 0, 0},
    {"vanta hopper empty only matters before a card", 4, {0}, SdkCode::HopperEmpty, 0},
    {"vanta print failure before, error group after", 2, {bit(18) | bit(46)}, SdkCode::Print, -1},
    {"vanta ribbon seek", 2, {bit(18) | bit(48)}, SdkCode::SeekRibbon, -1},
    {"vanta ribbon move", 2, {bit(18) | bit(49)}, SdkCode::MoveRibbon, -1},
    {"vanta ribbon empty", 2, {bit(18) | bit(52)}, SdkCode::EmptyRibbon, -1},
    {"vanta bit 60 is an error both ways", 2, {bit(18) | bit(60)}, -1, -1},
    {"vanta cover", 2, {bit(18) | bit(28)}, SdkCode::CaseOpen, SdkCode::CaseOpen},
    {"vanta print failure wins over cover", 2, {bit(18) | bit(28) | bit(46)}, SdkCode::Print, -1},
    // VANTA31.
    {"vanta31 clear", 3, {0}, 0, 0},
    {"vanta31 error group", 5, {bit(40)}, -1, -1},
    {"vanta31 bits 49-52 are outside the error group", 5, {bit(50)}, 0, 0},
    {"vanta31 cover", 1, {bit(17)}, SdkCode::CaseOpen, SdkCode::CaseOpen},
    {"vanta31 hopper empty only after a card", 3, {bit(20)}, 0, SdkCode::HopperEmpty},
    {"vanta31 bit 27 both ways", 3, {bit(27)}, -1, -1},
    // VANTA60 printer module.
    {"vanta60 clear", 6, {0}, 0, 0},
    {"vanta60 cover only before a card", 6, {bit(22)}, SdkCode::CaseOpen, 0},
    {"vanta60 error mask", 6, {bit(32)}, -1, -1},
    {"vanta60 bits outside the error mask", 6, {bit(36) | bit(4)}, 0, 0},
    {"vanta60 bit 28", 6, {bit(28)}, -1, -1},
    {"vanta60 bit 24", 6, {bit(24)}, -1, -1},
    // VANTA60 laser module.
    {"laser clear, printer cover bit means nothing", 7, {bit(22)}, 0, 0},
    {"laser error", 7, {bit(48)}, -1, -1},
    {"laser cover", 7, {bit(24)}, SdkCode::CaseOpen, SdkCode::CaseOpen},
    {"laser busy", 7, {bit(19)}, SdkCode::ModuleBusy, SdkCode::ModuleBusy},
    {"laser busy 17", 7, {bit(17)}, SdkCode::ModuleBusy, SdkCode::ModuleBusy},
    // VANTA71: message word, error word.
    {"vanta71 clear", 8, {0, 0}, 0, 0},
    {"vanta71 print failure before, error mask after", 8, {0, bit(8)}, SdkCode::Print, -1},
    {"vanta71 card-in failure", 8, {0, bit(1)}, SdkCode::CardIn, -1},
    {"vanta71 error bit 5", 8, {0, bit(5)}, -1, -1},
    {"vanta71 cover", 8, {bit(51), 0}, SdkCode::CaseOpen, SdkCode::CaseOpen},
    {"vanta71 hopper empty only after a card", 8, {bit(46), 0}, 0, SdkCode::HopperEmpty},
    {"vanta71 message bit 36 only after", 8, {bit(36), 0}, 0, -1},
    {"vanta71 message bit 53 only after", 8, {bit(53), 0}, 0, -1},
    // VANTA32: msg1, msg2, err1, err2.
    {"vanta32 clear", 10, {0, 0, 0, 0}, 0, 0},
    {"vanta32 hopper empty only after a card", 9, {0, bit(34), 0, 0}, 0, SdkCode::HopperEmpty},
    {"vanta32 err1", 11, {0, 0, bit(0), 0}, -1, -1},
    {"vanta32 err2", 11, {0, 0, 0, bit(9)}, -1, -1},
    {"vanta32 err2 bit outside its mask", 11, {0, 0, 0, bit(10)}, 0, 0},
    {"vanta32 cover", 10, {bit(9), 0, 0, 0}, SdkCode::CaseOpen, SdkCode::CaseOpen},
    {"vanta32 msg2 bit 11", 10, {0, bit(11), 0, 0}, -1, -1},
    // Not a card printer of ours.
    {"other type", 0, {~uint64_t(0)}, 0, 0},
};

TEST(PrinterStatusRules, StateCheckPerFamilyBeforeAndAfterACard)
{
    for (const StateCase &c : kStateCases) {
        // Every row runs through the same two expectations, so the row's name in the trace is what
        // tells a failing row from the others.
        SCOPED_TRACE(c.name);
        // Going through familyOf checks the type mapping as well; type 10, for instance, must land
        // on the VANTA32 rules for its rows to pass.
        const PrinterFamily family = familyOf(c.deviceType);
        EXPECT_EQ(judgeState(family, c.status, true), c.beforeCard);
        EXPECT_EQ(judgeState(family, c.status, false), c.afterCard);
    }
}

// An error or an open cover clears all three flags, while printing leaves the printer available.
// The laser module reports nothing, even with an empty status and a queued job.
TEST(PrinterStatusRules, SpoolErrorCheckFlags)
{
    struct Case
    {
        const char *name;
        int deviceType;
        StatusValues status;
        // Comes from outside the status words. For VANTA32 a queued job alone raises dataWaiting
        // with all four words at 0, but bits 50 and 51 of msg1 raise it without any queued job, so
        // either source is enough.
        bool spoolQueued;
        // Filled in the order available, printing, dataWaiting.
        SpoolFlags expected;
    };
    const Case cases[] = {
        {"vanta idle", 2, {0}, false, {true, false, false}},
        {"vanta printing with data", 2, {bit(12) | bit(25)}, false, {true, true, true}},
        {"vanta cover", 2, {bit(28)}, false, {false, false, false}},
        {"vanta31 error group", 3, {bit(53)}, false, {false, false, false}},
        {"vanta31 printing", 5, {bit(9) | bit(22)}, false, {true, true, true}},
        {"vanta60 waits mask", 6, {bit(32 + 6)}, false, {false, false, false}},
        {"vanta60 printing", 6, {bit(7) | bit(29)}, false, {true, true, true}},
        {"vanta71 cover", 8, {bit(51), 0}, false, {false, false, false}},
        {"vanta71 printing with data", 8, {bit(8) | bit(57), 0}, false, {true, true, true}},
        {"vanta71 error word", 8, {0, bit(0)}, false, {false, false, false}},
        {"vanta32 queued spool job is data", 10, {0, 0, 0, 0}, true, {true, false, true}},
        {"vanta32 msg2 mask", 10, {0, bit(0), 0, 0}, false, {false, false, false}},
        {"vanta32 printing", 10, {bit(50) | bit(51), 0, 0, 0}, false, {true, true, true}},
        {"laser never", 7, {0}, true, {false, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SpoolFlags flags = spoolFlags(familyOf(c.deviceType), c.status, c.spoolQueued);
        EXPECT_EQ(flags.available, c.expected.available);
        EXPECT_EQ(flags.printing, c.expected.printing);
        EXPECT_EQ(flags.dataWaiting, c.expected.dataWaiting);
    }
}

// VANTA is the family whose flip unit bit depends on the firmware: bit 23 counts before 1.0.60 and
// bit 22 from it on.
TEST(PrinterStatusRules, FlipUnitByFamilyAndFirmware)
{
    struct Case
    {
        const char *name;
        int deviceType;
        StatusValues status;
        // The version as one number, two decimal digits for each lower part: 1.0.60 is 1 * 10000 +
        // 0 * 100 + 60 = 10060, so 10059 and 10060 sit on both sides of the change. A 0 stands for
        // firmware that could not be read and counts as older, which is why bit 22 then shows no
        // unit.
        int firmware;
        bool present;
    };
    // VANTA71 works the other way round from the rest: bit 28 set means no flip unit, so a status
    // of zeros reports one. The two VANTA32 rows put the same bit 52 in msg2 and then in msg1 to
    // prove that the right word is read.
    const Case cases[] = {
        {"vanta bit 22 before 1.0.60", 2, {bit(22)}, 10059, false},
        {"vanta bit 22 from 1.0.60", 2, {bit(22)}, 10060, true},
        {"vanta bit 23 before 1.0.60", 2, {bit(23)}, 10059, true},
        {"vanta unreadable firmware", 2, {bit(22)}, 0, false},
        {"vanta31 bit 14", 3, {bit(14)}, 0, true},
        {"vanta31 none", 3, {bit(16)}, 0, false},
        {"vanta71 bit 28 clear", 8, {0, 0}, 0, true},
        {"vanta71 bit 28 set", 8, {bit(28), 0}, 0, false},
        {"vanta32 msg2 bit 52", 9, {0, bit(52), 0, 0}, 0, true},
        {"vanta32 msg1 bit 52 is not it", 9, {bit(52), 0, 0, 0}, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flipUnitShown(familyOf(c.deviceType), c.status, c.firmware), c.present);
    }
}

// A verdict of 0 ends the wait with success, 1 keeps it polling, and an SdkCode ends it as failed.
// The failure code follows the kind of wait and not the cause: an open VANTA31 cover, bit 17, is
// CaseOpen in the state check but CardIn while a card is being fed.
TEST(PrinterStatusRules, WaitVerdicts)
{
    struct Case
    {
        const char *name;
        int deviceType;
        WaitKind kind;
        StatusValues status;
        int32_t verdict; // 1 goes on
    };
    // Errors are judged before success: VANTA bit 20 alone ends the card-in wait with 0, but with
    // bit 40 beside it the verdict is CardIn. Some rules also need a bit to be clear: VANTA31 has
    // started with bit 9 set, yet goes on waiting while bit 0 is set too.
    const Case cases[] = {
        {"vanta card detected", 2, WaitKind::CardIn, {bit(20)}, 0},
        {"vanta inserting", 2, WaitKind::CardIn, {bit(0)}, 1},
        {"vanta card-in error", 2, WaitKind::CardIn, {bit(40) | bit(20)}, SdkCode::CardIn},
        {"vanta31 card detected is bit 18", 3, WaitKind::CardIn, {bit(18)}, 0},
        {"vanta31 cover while feeding", 3, WaitKind::CardIn, {bit(17)}, SdkCode::CardIn},
        {"vanta printing and ended ends the end wait", 2, WaitKind::EndPrinting, {bit(12) | bit(1)}, 0},
        {"vanta still printing", 2, WaitKind::EndPrinting, {bit(12)}, 1},
        {"vanta31 start needs bit 0 clear", 3, WaitKind::StartPrinting, {bit(9) | bit(0)}, 1},
        {"vanta31 start", 3, WaitKind::StartPrinting, {bit(9)}, 0},
        {"vanta32 start still pending", 10, WaitKind::StartPrinting, {bit(50) | bit(16), 0, 0, 0}, 1},
        {"vanta32 start", 10, WaitKind::StartPrinting, {bit(50), 0, 0, 0}, 0},
        {"vanta32 end error", 10, WaitKind::EndPrinting, {bit(50), 0, 0, bit(63)}, SdkCode::Print},
        {"vanta71 end", 8, WaitKind::EndPrinting, {0, 0}, 0},
        {"vanta71 end cover", 8, WaitKind::EndPrinting, {bit(51), 0}, SdkCode::Print},
        {"vanta60 start", 6, WaitKind::StartPrinting, {bit(7)}, 0},
        {"vanta60 start error", 6, WaitKind::StartPrinting, {bit(22) | bit(7)}, SdkCode::Print},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WaitRule *rule = waitRule(familyOf(c.deviceType), c.kind);
        // Must be an ASSERT, as the next line dereferences the rule; a null here leaves the whole
        // test, with the remaining rows unchecked.
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(judgeWait(*rule, c.status), c.verdict);
    }
    // Null is a regular answer for a family without a rule of that kind, so a caller has to test
    // the pointer before it calls judgeWait, which takes a reference.
    EXPECT_EQ(waitRule(familyOf(8), WaitKind::CardIn), nullptr) << "the VANTA71 takes its card with a plain call";
}

TEST(PrinterStatusRules, DeviceTypeFamilies)
{
    // The types do not follow the families in order: 1, 3 and 5 are VANTA31 while 2 and 4 are
    // VANTA. Types 0 and 12, just outside the known range at either end, must give None.
    const std::pair<int, PrinterFamily> cases[] = {
        {1, PrinterFamily::Vanta31}, {2, PrinterFamily::Vanta},   {3, PrinterFamily::Vanta31},
        {4, PrinterFamily::Vanta},   {5, PrinterFamily::Vanta31}, {6, PrinterFamily::Vanta60},
        {7, PrinterFamily::Vanta60Laser}, {8, PrinterFamily::Vanta71}, {9, PrinterFamily::Vanta32},
        {11, PrinterFamily::Vanta32}, {0, PrinterFamily::None},  {12, PrinterFamily::None},
    };
    for (const auto &[type, family] : cases)
        EXPECT_EQ(familyOf(type), family) << "device type " << type;
}

} // namespace
