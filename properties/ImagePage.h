#pragma once

// The rules of the image page without its window: the compare the selection scan runs,
// the list codes, the scroll bar mappings, the alignment pairing, the ratio link and the
// gather.

#include "SizePage.h"

#include <optional>

class CWObj;

namespace ImagePage {

void CompareSelection(ObjPropState &state, const CWObj &first, const CWObj &other);

// The horizontal list's last item (no alignment) stands for code 4.
constexpr int NoAlignmentIndex = 3;
constexpr int HorizontalFreeCode = 4;
constexpr int UserScale = 3;
int horizontalIndexOfCode(int code);
int horizontalCodeOfIndex(int index);

// The contrast and brightness bars run 0 to 100; the boxes show the values. The two
// brightness mappings are not each other's inverse: the box shows what the bar gives.
int contrastBarOf(int contrast);
int brightnessBarOf(int brightness);
int contrastOfBar(int position);
int brightnessOfBar(int position);

// The alignment lists: the other list's new index after one of them chose `index`
// (nothing when it stays), and whether the offsets are free.
std::optional<int> pairedAlignment(int index, int otherIndex);
inline bool offsetsFree(int index)
{
    return index == NoAlignmentIndex;
}

// "Use Aspect Ratio": the partner ratio takes the edited one unless they already round
// to the same whole percent.
std::optional<double> linkedRatio(double editedPercent, double partnerPercent);

struct Controls {
    SpinReading originalWidth, originalHeight, ratioX, ratioY, rotation, brightness, contrast, opacity, offsetX,
        offsetY;
    int flipX = CheckState::Indeterminate, flipY = CheckState::Indeterminate;
    int findPortrait = CheckState::Indeterminate, autoEffect = CheckState::Indeterminate;
    int alignX = -1, alignY = -1, colorEffect = -1, zoomMethod = -1; // list indexes, -1 for none
};

void GetChanges(ObjPropState &state, const Controls &controls);

} // namespace ImagePage
