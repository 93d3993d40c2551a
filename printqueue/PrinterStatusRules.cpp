/*
 * Turns raw printer status words into verdicts, mostly by looking the printer family up in
 * constant tables. Nothing here reads a device or keeps state, so an answer depends on the
 * arguments alone. familyOf gives the key the other lookups take; judgeState then walks that
 * family's rules, while spoolFlags and waitRule search for its row, and judgeWait applies a row
 * found by waitRule to one status. Several masks feed more than one table, so changing one can
 * shift the state check, the spool flags and the waits together.
 */
#include "PrinterStatusRules.h"

#include "simulators/printersdk/SdkResultCodes.h"

namespace PrinterStatusRules {

namespace {

using enum CardPhase;

// VANTA: one word.
constexpr StateRule kVanta[] = {
    {0, bit(46), false, Before, SdkCode::Print},
    {0, bit(48), false, Before, SdkCode::SeekRibbon},
    {0, bit(49), false, Before, SdkCode::MoveRibbon},
    {0, bit(52), false, Before, SdkCode::EmptyRibbon},
    {0, bit(60), false, Before, -1},
    {0, bit(18), true, Before, SdkCode::HopperEmpty}, // bit 18: cards in the hopper
    {0, bits(32, 60), false, After, -1},
    {0, bit(28), false, Both, SdkCode::CaseOpen},
};

// Used by the state rules, the spool flags and the three waits of this family: a bit added here
// also makes the printer unavailable for spooling and ends a running wait with an error.
constexpr uint64_t kVanta31ErrorGroup = 0x03E1FFFF00000000;
constexpr StateRule kVanta31[] = {
    {0, kVanta31ErrorGroup, false, Both, -1},
    {0, bit(17), false, Both, SdkCode::CaseOpen},
    {0, bit(20), false, After, SdkCode::HopperEmpty},
    {0, bit(27), false, Both, -1},
};

// Printer module 0x40.
constexpr StateRule kVanta60[] = {
    {0, 0x7F87FFCF00000000, false, Both, -1},
    {0, bit(22), false, Before, SdkCode::CaseOpen},
    {0, bit(28), false, Both, -1},
    {0, bit(23) | bit(24), false, Both, -1},
};

// Laser module 0x62.
constexpr StateRule kVanta60Laser[] = {
    {0, bits(32, 37) | bit(48), false, Both, -1},
    {0, bit(24), false, Both, SdkCode::CaseOpen},
    {0, bit(19) | bit(17), false, Both, SdkCode::ModuleBusy},
};

// Indexes into StatusValues. The rules on E stand before those on M, so before a card a status
// with bit 8 of E and bit 51 of M both set answers Print, not CaseOpen.
constexpr int M = 0, E = 1;
constexpr uint64_t kVanta71ErrorMask = 0x003B003F5F5D6D7F;
constexpr StateRule kVanta71[] = {
    {E, bit(8), false, Before, SdkCode::Print},
    {E, bit(1), false, Before, SdkCode::CardIn},
    {E, bit(2) | bit(3) | bit(5), false, Before, -1},
    {E, kVanta71ErrorMask, false, After, -1},
    {M, bit(51), false, Both, SdkCode::CaseOpen},
    {M, bit(36), false, After, -1},
    {M, bit(46), false, After, SdkCode::HopperEmpty},
    {M, bit(52) | bit(53), false, After, -1},
};

// Indexes into StatusValues, in the order the status must be loaded; the rules, the spool flags
// and the waits all address the words through them.
constexpr int Msg1 = 0, Msg2 = 1, Err1 = 2, Err2 = 3;
constexpr uint64_t kVanta32Err1Mask = 0xF00F0000FF390101;
constexpr uint64_t kVanta32Err2Mask = 0x8019000000000A00;
constexpr StateRule kVanta32[] = {
    {Err1, kVanta32Err1Mask, false, Both, -1},
    {Err2, kVanta32Err2Mask, false, Both, -1},
    {Msg1, bit(9), false, Both, SdkCode::CaseOpen},
    {Msg2, bit(34), false, After, SdkCode::HopperEmpty},
    {Msg2, bit(11), false, Both, -1},
};

// How one family's three spool flags are read. Availability takes two tests because some families
// spread the bits over two words; a family with one word leaves the second empty, and an empty
// BitTest matches every status. A VANTA status with only bit 12 set is thus available and
// printing, with no data waiting.
struct SpoolFlagRule
{
    PrinterFamily family;
    std::array<BitTest, 2> availableWhenClear; // mustClear of each test
    BitTest printing;
    BitTest dataWaiting;
};

constexpr SpoolFlagRule kSpoolFlags[] = {
    {PrinterFamily::Vanta, {{{0, 0, bit(28) | bits(32, 59)}, {}}}, {0, bit(12)}, {0, bit(25)}},
    {PrinterFamily::Vanta31, {{{0, 0, bit(17) | kVanta31ErrorGroup}, {}}}, {0, bit(9)}, {0, bit(22)}},
    {PrinterFamily::Vanta60, {{{0, 0, bit(22) | 0x7FE7F04F00000000}, {}}}, {0, bit(7)}, {0, bit(29)}},
    {PrinterFamily::Vanta71, {{{E, 0, kVanta71ErrorMask}, {M, 0, bit(51)}}}, {M, bit(8)}, {M, bit(57)}},
    {PrinterFamily::Vanta32, {{{Msg2, 0, 0xF01F0000FF390B01}, {Msg1, 0, bit(9)}}}, {Msg1, bit(50)}, {Msg1, bit(51)}},
};

// The spool flags spell out the same bits for VANTA and VANTA60 in their own rows, so a change
// here does not reach them.
constexpr uint64_t kVantaWaitErrors = bits(32, 59) | bit(28);
constexpr uint64_t kVanta60WaitErrors = bit(22) | 0x7FE7F04F00000000;

// One row for a family and a kind of wait. A pair without a row makes waitRule answer nullptr, as
// card-in does for VANTA71, VANTA32 and both VANTA60 families.
struct FamilyWaits
{
    PrinterFamily family;
    WaitKind kind;
    WaitRule rule;
};

// The card-in waits read without a pause; the start waits every 50 ms, the end waits of
// the VantaComm2 families every second and the VANTA60's without a pause.
constexpr FamilyWaits kWaits[] = {
    {PrinterFamily::Vanta, WaitKind::CardIn, {{{{0, kVantaWaitErrors}}}, {{{0, bit(20)}}}, 0, SdkCode::CardIn}},
    {PrinterFamily::Vanta31, WaitKind::CardIn,
     {{{{0, kVanta31ErrorGroup | bit(17)}}}, {{{0, bit(18)}}}, 0, SdkCode::CardIn}},
    {PrinterFamily::Vanta, WaitKind::StartPrinting, {{{{0, kVantaWaitErrors}}}, {{{0, bit(12)}}}, 50, SdkCode::Print}},
    {PrinterFamily::Vanta31, WaitKind::StartPrinting,
     {{{{0, kVanta31ErrorGroup | bit(17)}}}, {{{0, bit(9), bit(0)}}}, 50, SdkCode::Print}},
    {PrinterFamily::Vanta32, WaitKind::StartPrinting,
     {{{{Err1, kVanta32Err1Mask}, {Err2, kVanta32Err2Mask}, {Msg1, bit(9)}}}, {{{Msg1, bit(50), bit(16)}}}, 50,
      SdkCode::Print}},
    {PrinterFamily::Vanta60, WaitKind::StartPrinting, {{{{0, kVanta60WaitErrors}}}, {{{0, bit(7)}}}, 50, SdkCode::Print}},
    {PrinterFamily::Vanta60Laser, WaitKind::StartPrinting,
     {{{{0, kVanta60WaitErrors}}}, {{{0, bit(7)}}}, 50, SdkCode::Print}},
    {PrinterFamily::Vanta, WaitKind::EndPrinting,
     {{{{0, kVantaWaitErrors}}}, {{{0, 0, bit(12)}, {0, bit(1)}}}, 1000, SdkCode::Print}},
    {PrinterFamily::Vanta31, WaitKind::EndPrinting,
     {{{{0, kVanta31ErrorGroup | bit(17)}}}, {{{0, 0, bit(9)}}}, 1000, SdkCode::Print}},
    {PrinterFamily::Vanta71, WaitKind::EndPrinting,
     {{{{E, kVanta71ErrorMask}, {M, bit(51)}}}, {{{M, 0, bit(8)}}}, 1000, SdkCode::Print}},
    {PrinterFamily::Vanta32, WaitKind::EndPrinting,
     {{{{Err1, kVanta32Err1Mask}, {Err2, kVanta32Err2Mask}, {Msg1, bit(9)}}}, {{{Msg1, 0, bit(50)}}}, 1000,
      SdkCode::Print}},
};

// One bit of the mask is enough here, where BitTest::matches wants them all: with bits 17 and 28
// in mustSet, a status showing only bit 28 passes this test and fails that one.
bool anySet(const BitTest &test, const StatusValues &status)
{
    return (status[test.word] & test.mustSet) != 0;
}

} // namespace

PrinterFamily familyOf(int deviceType)
{
    switch (deviceType) {
    case 1: case 3: case 5: return PrinterFamily::Vanta31;
    case 2: case 4: return PrinterFamily::Vanta;
    case 6: return PrinterFamily::Vanta60;
    case 7: return PrinterFamily::Vanta60Laser;
    case 8: return PrinterFamily::Vanta71;
    case 9: case 10: case 11: return PrinterFamily::Vanta32;
    default: return PrinterFamily::None;
    }
}

std::span<const StateRule> stateRules(PrinterFamily family)
{
    switch (family) {
    case PrinterFamily::Vanta: return kVanta;
    case PrinterFamily::Vanta31: return kVanta31;
    case PrinterFamily::Vanta60: return kVanta60;
    case PrinterFamily::Vanta60Laser: return kVanta60Laser;
    case PrinterFamily::Vanta71: return kVanta71;
    case PrinterFamily::Vanta32: return kVanta32;
    case PrinterFamily::None: break;
    }
    // Without rules judgeState answers 0, the same as for a printer in order, so None has to be
    // sorted out before the state is judged.
    return {};
}

int32_t judgeState(PrinterFamily family, const StatusValues &status, bool isPrinting)
{
    // Table order decides which code is reported. For VANTA with bits 18 and 52 set, isPrinting
    // true stops at the EmptyRibbon rule; isPrinting false skips the Before rules, and the wide
    // After mask answers -1. An all-zero VANTA status is not in order before a card: bit 18 is
    // clear, which gives HopperEmpty.
    for (const StateRule &rule : stateRules(family)) {
        if (rule.phase == CardPhase::Before && !isPrinting)
            continue;
        if (rule.phase == CardPhase::After && isPrinting)
            continue;
        const uint64_t masked = status[rule.word] & rule.mask;
        if (rule.whenClear ? masked == 0 : masked != 0)
            return rule.result;
    }
    return 0;
}

SpoolFlags spoolFlags(PrinterFamily family, const StatusValues &status, bool spoolJobQueued)
{
    // The laser model never prints in spool mode: its flags stay clear.
    for (const SpoolFlagRule &rule : kSpoolFlags) {
        if (rule.family != family)
            continue;
        SpoolFlags flags;
        flags.available = rule.availableWhenClear[0].matches(status) && rule.availableWhenClear[1].matches(status);
        flags.printing = rule.printing.matches(status);
        flags.dataWaiting = rule.dataWaiting.matches(status) || (family == PrinterFamily::Vanta32 && spoolJobQueued);
        return flags;
    }
    return {};
}

// For VANTA, a status with only bit 22 set shows no flip unit at firmware 10059 and shows one at
// 10060.
bool flipUnitShown(PrinterFamily family, const StatusValues &status, int firmware)
{
    switch (family) {
    case PrinterFamily::Vanta:
        // Firmware 1.0.60 moved the flipper's bit; both are read from then on.
        return (status[0] & (firmware < 10060 ? bit(23) : bit(22) | bit(23))) != 0;
    case PrinterFamily::Vanta31: return (status[0] & (bit(14) | bit(15))) != 0;
    // Inverted against the other families: the bit is set when no unit is fitted, so a status that
    // was never filled in would read as a fitted one.
    case PrinterFamily::Vanta71: return (status[M] & bit(28)) == 0;
    case PrinterFamily::Vanta32: return (status[Msg2] & (bit(51) | bit(52))) != 0;
    default: return false;
    }
}

// The pointer leads into the constant table: it stays valid for the whole run and is not the
// caller's to free.
const WaitRule *waitRule(PrinterFamily family, WaitKind kind)
{
    for (const FamilyWaits &wait : kWaits) {
        if (wait.family == family && wait.kind == kind)
            return &wait.rule;
    }
    return nullptr;
}

// Errors are looked at before the done tests, so a VANTA start wait seeing bits 12 and 40 together
// ends with Print, not 0. The value 1 means go on, so an errorResult must be neither 0 nor 1.
int32_t judgeWait(const WaitRule &rule, const StatusValues &status)
{
    for (const BitTest &error : rule.errorWhenAnySet) {
        if (anySet(error, status))
            return rule.errorResult;
    }
    for (const BitTest &done : rule.doneWhen) {
        // An unused slot has no bits and would match every status, ending the wait at its first
        // read; hence the test for bits first.
        if ((done.mustSet | done.mustClear) != 0 && done.matches(status))
            return 0;
    }
    return 1;
}

} // namespace PrinterStatusRules
