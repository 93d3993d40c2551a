#pragma once

// How each printer family's status values are judged: the state check before and after
// a card, the three flags that decide what the spool error check does, whether a flip
// unit is fitted, and when a card-in, a start or an end of printing is over. All of it
// is data: masks on status values, read in order, the first match winning.
//
// Status values by family: VANTA and VANTA31 one word; VANTA71 the message word (0)
// and the error word (1); VANTA32 msg1, msg2, err1, err2 (0-3); VANTA60 the word of
// the module the check addresses (0).

#include <array>
#include <cstdint>
#include <span>

enum class PrinterFamily { None, Vanta, Vanta31, Vanta60, Vanta60Laser, Vanta71, Vanta32 };

using StatusValues = std::array<uint64_t, 4>;

namespace PrinterStatusRules {

constexpr uint64_t bit(int number) { return uint64_t(1) << number; }
constexpr uint64_t bits(int first, int last) // inclusive
{
    return (last >= 63 ? ~uint64_t(0) : (bit(last + 1) - 1)) & ~(bit(first) - 1);
}

// The family of a device type (1 to 11); None for any other.
PrinterFamily familyOf(int deviceType);

// When a state rule applies: before a card (isPrinting 1), after one (isPrinting 0).
enum class CardPhase { Both, Before, After };

struct StateRule
{
    int word;
    uint64_t mask;
    bool whenClear; // matches when every bit of the mask is clear (else any bit set)
    CardPhase phase;
    int32_t result; // -1: an error without its own code
};

std::span<const StateRule> stateRules(PrinterFamily family);
// The state check's result: the first matching rule's, 0 when none matches.
int32_t judgeState(PrinterFamily family, const StatusValues &status, bool isPrinting);

// What the spool worker's error check reads from one status.
struct SpoolFlags
{
    bool available = false;
    bool printing = false;
    bool dataWaiting = false;
};
// spoolJobQueued: a SPOOL job is in the queue (the VANTA32 counts it as data waiting).
SpoolFlags spoolFlags(PrinterFamily family, const StatusValues &status, bool spoolJobQueued);

// Whether the status shows a flip unit; firmware is a·10000 + b·100 + c (VANTA only).
// The VANTA60 family answers from its module map, not here.
bool flipUnitShown(PrinterFamily family, const StatusValues &status, int firmware);

// One test of a status: every bit of mustSet set and every bit of mustClear clear.
struct BitTest
{
    int word = 0;
    uint64_t mustSet = 0;
    uint64_t mustClear = 0;
    bool matches(const StatusValues &status) const
    {
        return (status[word] & mustSet) == mustSet && (status[word] & mustClear) == 0;
    }
};

// A wait on the status: an error when any bit of an error mask is set, done when one of
// the done tests matches.
struct WaitRule
{
    std::array<BitTest, 3> errorWhenAnySet; // mustSet used as "any of"; an empty mask never matches
    std::array<BitTest, 2> doneWhen;        // an entry without bits never matches
    int intervalMs;
    int32_t errorResult;
};

enum class WaitKind { CardIn, StartPrinting, EndPrinting };
// nullptr when the family has no such status wait.
const WaitRule *waitRule(PrinterFamily family, WaitKind kind);
// The wait's verdict on one status: the error result, 0 when done, 1 to go on.
int32_t judgeWait(const WaitRule &rule, const StatusValues &status);

} // namespace PrinterStatusRules
