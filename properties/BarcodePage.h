#pragma once

// The rules of the barcode page without its window: the compare the selection scan
// runs, the tag in the value record, the help texts and accepted option values of the
// two-dimensional types, and the gather.

#include "ObjPropState.h"

#include "document/barcode/BarcodeTypeTable.h"

#include <QString>

class CWObj;

namespace BarcodePage {

void CompareSelection(ObjPropState &state, const CWObj &first, const CWObj &other);

// The flags word: show digit in bit 0, fit to frame width in bit 1, the Codabar start
// and stop code indexes in bits 24-27 and 28-31.
int showDigitOf(std::uint32_t flags);
int fitToFrameOf(std::uint32_t flags);
int startCodeOf(std::uint32_t flags);
int stopCodeOf(std::uint32_t flags);

BarcodeTag tagOf(const std::array<std::int32_t, 2> &halves);
std::array<std::int32_t, 2> halvesOf(const BarcodeTag &tag);

// The type a list name stands for; None for an empty or unknown name.
BarcodeType typeOfName(const QString &name);

// The help texts under the two option boxes for a two-dimensional type, each line
// ending in a line feed; empty for any other type.
struct HelpTexts {
    QString option1, option2;
};
HelpTexts helpTextsOf(BarcodeType type);

// What a value typed into an option box does, for the type chosen in the 2D list.
enum class OptionVerdict {
    Remember, // accepted, and the dialog is modified
    Keep,     // accepted but neither remembered nor a modification
    Revert,   // not accepted: the box goes back to the remembered value
};
OptionVerdict checkOption(BarcodeType twoDType, int option, int value);

struct Controls {
    bool oneDEnabled = false;
    QString oneDName; // the selected name, empty for none
    bool twoDEnabled = false;
    QString twoDName;
    int showDigit = CheckState::Indeterminate, fitToFrame = CheckState::Indeterminate;
    int option1Index = -1, option2Index = -1;
    bool option1Empty = true, option2Empty = true;
    int option1Value = 0, option2Value = 0;
};

void GetChanges(ObjPropState &state, const Controls &controls);

} // namespace BarcodePage
