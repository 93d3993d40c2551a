#pragma once

// Scripted trouble for a simulated printer: faults that strike at a given card and
// stage (card jam, ribbon out, cover open, hopper empty, print failure, a print that
// never finishes, a printer gone offline, or one export answering a code) and show
// through the status bits of the printer's family until a number of status reads has
// passed or the device is closed (a reset). A print-stage fault of a card handed over
// while another prints strikes when that card begins to print.
//
// Device file key, one entry per fault, comma separated:
//   CardFaults=<what>@<card>[:<stage>][*<reads>]
//   what:  cardjam | ribbonout | coveropen | hopperempty | printfail | neverfinish
//          | offline  (from the card's print call on, that call included, every call
//            on the device answers VA_F_DEVIO; its reads count the status reads so
//            answered; the cards the printer holds print on meanwhile)
//          | magdiff  (the next stripe written to the card differs in one character)
//          | magblank (it reads back empty) | magshort (without its last character)
//          | <ExportName>=<code>   (the export answers the code once; list it k times
//            for k failures)
//          | <ExportName>=sigkill  (the export's next call ends the whole process at
//            once, as a power cut or a crash would: crash-safety tests only)
//   card:  1 for the first card fed since the library was loaded, or "start" (from
//          the first status read on; cleared only after its reads)
//   stage: cardin (when the card is fed) or print (when it is printed; the default)
//   reads: status reads the fault shows; 0 or none: until the device is closed

#include "SdkModels.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

enum class SimFaultKind {
    CardJam, RibbonOut, CoverOpen, HopperEmpty, PrintFailure, NeverFinish, ExportCode, MagneticDifference, MagneticBlank, MagneticShort, KillProcess,
    Offline
};
enum class SimFaultStage { Start, CardIn, Print };

struct SimCardFault
{
    SimFaultKind kind = SimFaultKind::CardJam;
    int card = 0; // 0 with stage Start
    SimFaultStage stage = SimFaultStage::Print;
    int reads = 0;
    QString exportName; // ExportCode
    int32_t code = 0;
};

// A fault that has struck: readsLeft < 0 lasts until the device is closed.
struct SimActiveFault
{
    SimCardFault fault;
    int readsLeft = -1;
};

namespace SimCardScript {

// Unknown kinds, stages and malformed entries are warned about (prefixed with where)
// and skipped.
QList<SimCardFault> parse(const QString &text, const QString &where, QStringList &warnings);

// The status bits a fault sets (and, for a hopper that reports its cards, clears) in
// status word wordIndex of a family; module is the VANTA60 module read (-1 others).
uint64_t setBits(SdkFamily family, SimFaultKind kind, int wordIndex, int module);
uint64_t clearedBits(SdkFamily family, SimFaultKind kind, int wordIndex, int module);

} // namespace SimCardScript
