/*
 * Reads a comma-separated script of simulated card faults into records, and translates a fault
 * into the status bits of a printer family. Parsing goes piece by piece: a malformed piece adds a
 * warning and is dropped, while the others still count. The two bit queries share one table, one
 * giving the bits a fault turns on and the other those it turns off, so a status word needs both
 * applied.
 */
#include "SimCardScript.h"

namespace {

struct KindName
{
    const char16_t *name;
    SimFaultKind kind;
};

constexpr KindName kKinds[] = {
    {u"cardjam", SimFaultKind::CardJam},         {u"ribbonout", SimFaultKind::RibbonOut},
    {u"coveropen", SimFaultKind::CoverOpen},     {u"hopperempty", SimFaultKind::HopperEmpty},
    {u"printfail", SimFaultKind::PrintFailure},  {u"neverfinish", SimFaultKind::NeverFinish},
    {u"magdiff", SimFaultKind::MagneticDifference}, {u"magblank", SimFaultKind::MagneticBlank},
    {u"magshort", SimFaultKind::MagneticShort}, {u"offline", SimFaultKind::Offline},
};

// Where each family shows a fault: status word, bit, and whether the bit is cleared
// instead of set (the VANTA-20/30 report cards in the hopper, not its emptiness).
struct FaultBit
{
    SdkFamily family;
    SimFaultKind kind;
    // Index of the 64-bit status word: Vanta71 rows use 0 and 1, Vanta32 rows 0 to 2, the other
    // families only 0.
    int word;
    int bit;
    bool clears;
    int module; // VANTA60: the module word it shows in; -1 any
};

// A fault without a row for a family yields no bits, as with HopperEmpty on Vanta60 or NeverFinish
// on every family.
constexpr FaultBit kFaultBits[] = {
    {SdkFamily::Vanta, SimFaultKind::CardJam, 0, 33, false, -1},
    {SdkFamily::Vanta, SimFaultKind::RibbonOut, 0, 52, false, -1},
    {SdkFamily::Vanta, SimFaultKind::CoverOpen, 0, 28, false, -1},
    {SdkFamily::Vanta, SimFaultKind::HopperEmpty, 0, 18, true, -1},
    {SdkFamily::Vanta, SimFaultKind::PrintFailure, 0, 46, false, -1},
    {SdkFamily::Vanta31, SimFaultKind::CardJam, 0, 32, false, -1},
    {SdkFamily::Vanta31, SimFaultKind::RibbonOut, 0, 34, false, -1},
    {SdkFamily::Vanta31, SimFaultKind::CoverOpen, 0, 17, false, -1},
    {SdkFamily::Vanta31, SimFaultKind::HopperEmpty, 0, 20, false, -1},
    {SdkFamily::Vanta31, SimFaultKind::PrintFailure, 0, 33, false, -1},
    {SdkFamily::Vanta71, SimFaultKind::CardJam, 1, 1, false, -1},
    {SdkFamily::Vanta71, SimFaultKind::RibbonOut, 1, 0, false, -1},
    {SdkFamily::Vanta71, SimFaultKind::CoverOpen, 0, 51, false, -1},
    {SdkFamily::Vanta71, SimFaultKind::HopperEmpty, 0, 46, false, -1},
    {SdkFamily::Vanta71, SimFaultKind::PrintFailure, 1, 8, false, -1},
    {SdkFamily::Vanta32, SimFaultKind::CardJam, 2, 0, false, -1},
    {SdkFamily::Vanta32, SimFaultKind::RibbonOut, 2, 8, false, -1},
    {SdkFamily::Vanta32, SimFaultKind::CoverOpen, 0, 9, false, -1},
    {SdkFamily::Vanta32, SimFaultKind::HopperEmpty, 1, 34, false, -1},
    {SdkFamily::Vanta32, SimFaultKind::PrintFailure, 2, 16, false, -1},
    {SdkFamily::Vanta60, SimFaultKind::CardJam, 0, 32, false, 0x40},
    {SdkFamily::Vanta60, SimFaultKind::RibbonOut, 0, 33, false, 0x40},
    {SdkFamily::Vanta60, SimFaultKind::CoverOpen, 0, 22, false, 0x40},
    {SdkFamily::Vanta60, SimFaultKind::CoverOpen, 0, 24, false, 0x62},
    {SdkFamily::Vanta60, SimFaultKind::PrintFailure, 0, 34, false, 0x40},
    {SdkFamily::Vanta60, SimFaultKind::PrintFailure, 0, 32, false, 0x62},
};

// Combines every matching row into one mask. For a Vanta60 CoverOpen, module 0x40 gives bit 22 and
// module 0x62 gives bit 24; rows with module -1 ignore the argument. The 1 is widened before the
// shift because bit numbers go up to 52.
uint64_t bitsFor(SdkFamily family, SimFaultKind kind, int wordIndex, int module, bool clears)
{
    uint64_t bits = 0;
    for (const FaultBit &entry : kFaultBits) {
        if (entry.family == family && entry.kind == kind && entry.word == wordIndex && entry.clears == clears &&
            (entry.module < 0 || entry.module == module))
            bits |= uint64_t(1) << entry.bit;
    }
    return bits;
}

} // namespace

namespace SimCardScript {

// Takes each piece apart from the outside in: "ribbonout@3:cardin*2" splits at the @, then loses
// "*2" as the read count, then "cardin" as the stage, which leaves card 3.
QList<SimCardFault> parse(const QString &text, const QString &where, QStringList &warnings)
{
    QList<SimCardFault> faults;
    // Nothing between two commas is passed over silently, but a piece of blanks survives the split
    // and is refused with a warning.
    for (const QString &rawPiece : text.split(u',', Qt::SkipEmptyParts)) {
        const QString piece = rawPiece.trimmed();
        // This only records the warning; each call is followed by a continue, which is what drops
        // the piece.
        auto refuse = [&](const QString &why) {
            warnings.append(QStringLiteral("%1: card fault \"%2\" %3, skipped").arg(where, piece, why));
        };
        const qsizetype at = piece.indexOf(u'@');
        // Refuses a missing @ as well as one with nothing in front of it.
        if (at <= 0) {
            refuse(QStringLiteral("is not <what>@<card>"));
            continue;
        }
        SimCardFault fault;
        const QString what = piece.left(at).trimmed();
        QString rest = piece.mid(at + 1).trimmed();
        // A leading equals sign has no export name before it, so such a piece falls through to the
        // fault names and is refused there.
        if (const qsizetype equals = what.indexOf(u'='); equals > 0) {
            fault.exportName = what.left(equals).trimmed();
            const QString codeText = what.mid(equals + 1).trimmed();
            if (codeText.compare(u"sigkill", Qt::CaseInsensitive) == 0) {
                // The export ends the process instead of answering.
                fault.kind = SimFaultKind::KillProcess;
            } else {
                bool ok = false;
                // The base is passed explicitly, so a leading zero does not turn a decimal code
                // into octal.
                const qulonglong code = codeText.startsWith(u"0x", Qt::CaseInsensitive)
                                            ? codeText.mid(2).toULongLong(&ok, 16)
                                            : codeText.toULongLong(&ok, 10);
                if (!ok || code > 0xFFFFFFFFu) {
                    refuse(QStringLiteral("has no code"));
                    continue;
                }
                fault.kind = SimFaultKind::ExportCode;
                // Codes from 0x80000000 up become negative here, the same form as the SdkCode
                // constants: 0x80000004 equals InvalidParam.
                fault.code = static_cast<int32_t>(code);
            }
        } else {
            bool known = false;
            for (const KindName &kind : kKinds) {
                if (what.compare(QStringView(kind.name), Qt::CaseInsensitive) == 0) {
                    fault.kind = kind.kind;
                    known = true;
                }
            }
            if (!known) {
                refuse(QStringLiteral("names an unknown fault"));
                continue;
            }
        }
        // The count has to come off before the colon is looked for, or "*2" would stay attached to
        // the stage name. Zero is accepted, and without a star the field keeps its default.
        if (const qsizetype star = rest.indexOf(u'*'); star >= 0) {
            bool ok = false;
            fault.reads = rest.mid(star + 1).trimmed().toInt(&ok);
            if (!ok || fault.reads < 0) {
                refuse(QStringLiteral("has no read count after *"));
                continue;
            }
            rest = rest.left(star).trimmed();
        }
        // Stage used when the piece has no colon, so "cardjam@2" strikes card 2 at the print
        // stage.
        QString stage = QStringLiteral("print");
        if (const qsizetype colon = rest.indexOf(u':'); colon >= 0) {
            stage = rest.mid(colon + 1).trimmed();
            rest = rest.left(colon).trimmed();
        }
        // A start fault belongs to no card: the card number keeps its default and stage text is
        // not examined.
        if (rest.compare(u"start", Qt::CaseInsensitive) == 0) {
            fault.stage = SimFaultStage::Start;
        } else {
            bool ok = false;
            fault.card = rest.toInt(&ok);
            // Cards count from 1, so 0, negative numbers and an empty card text are refused.
            if (!ok || fault.card < 1) {
                refuse(QStringLiteral("names no card"));
                continue;
            }
            if (stage.compare(u"cardin", Qt::CaseInsensitive) == 0) {
                fault.stage = SimFaultStage::CardIn;
            } else if (stage.compare(u"print", Qt::CaseInsensitive) == 0) {
                fault.stage = SimFaultStage::Print;
            } else {
                refuse(QStringLiteral("names an unknown stage"));
                continue;
            }
        }
        // Reached only after all checks have passed, so the list holds complete faults, in script
        // order.
        faults.append(fault);
    }
    return faults;
}

uint64_t setBits(SdkFamily family, SimFaultKind kind, int wordIndex, int module)
{
    return bitsFor(family, kind, wordIndex, module, false);
}

uint64_t clearedBits(SdkFamily family, SimFaultKind kind, int wordIndex, int module)
{
    // Only the HopperEmpty row of the Vanta family clears a bit, word 0 bit 18; other combinations
    // give 0.
    return bitsFor(family, kind, wordIndex, module, true);
}

} // namespace SimCardScript
