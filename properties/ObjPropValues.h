#pragma once

// The values the object property dialog shows and edits for all selected objects at
// once. Each page has a read block (the selection's common value as scanned) and an
// edited block (what the page gathered). A read value means something only while its
// bit in the same mask is set. Lengths are hundredths of a millimetre while the dialog
// runs; the view converts them from and to dots around it.

#include "platform/win/WinTypes.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class CWObj;

// The tab item data of a page.
namespace ObjPropPageKind {
constexpr int Data = 0, FillLine = 1, Size = 2, Image = 3, Text = 4, Barcode = 5, Laser = 6;
constexpr int Count = 7;
} // namespace ObjPropPageKind

// A three-state check: unchecked, checked, or the selection differs.
namespace CheckState {
constexpr int Unchecked = 0, Checked = 1, Indeterminate = 2;
}

struct ObjPropSummary {
    int singleType = 0;         // the only object's type; 9 for several objects
    int commonType = 0;         // first object's type; 3 for lines with images; 0 for other mixes
    int backgroundImage = 0;    // 1 when a selected image is a side's background image
    const std::vector<CWObj *> *list = nullptr; // the objects being edited
};

struct ObjPropDataBlock {
    static constexpr int TextCapacity = 1023; // characters, without the terminator
    static constexpr int ZipCapacity = 99;

    int readLength = 0;
    QString readText; // at most TextCapacity characters
    QString readZip;
    int editedLength = 0;
    QString editedText;
    QString editedZip;
};

struct FillLineBlock {
    int fill = 0;
    COLORREF fillColor = 0xFFFFFF;
    int transparency = 0; // percent
    int lineStyle = 255;  // 0-4 pen styles, 255 no line
    COLORREF lineColor = 0;
    int lineWidth = 1;    // tenths of a millimetre

    bool operator==(const FillLineBlock &) const = default;
};

struct SizeBlock {
    int left = 0, top = 0, width = 0, height = 0; // hundredths of a millimetre
    int rotation = 0;
    int scaleX = 100, scaleY = 100; // percent
    int keepAspect = 0;

    bool operator==(const SizeBlock &) const = default;
};

struct ImageBlock {
    int originalWidth = 0, originalHeight = 0;
    int flipX = 0, flipY = 0;
    int ratioX = 0, ratioY = 0;
    int keepAspect = 0;
    int alignX = 0, alignY = 0;
    int rotation = 0;
    int zoomMethod = 0;
    int offsetX = 0, offsetY = 0;
    int colorEffect = 0, contrast = 0, brightness = 0, opacity = 100;
    int findPortrait = 0, autoEffect = 0;
};

struct TextFrameBlock {
    int spaceLeft = 0, spaceTop = 0, spaceRight = 0, spaceBottom = 0;
    int alignX = 0, alignY = 0, option = 0;
};

struct BarcodeBlock {
    std::array<std::int32_t, 2> typeTag{-1, -1};
    int showDigit = CheckState::Indeterminate, fitToFrame = CheckState::Indeterminate;
    int option1Index = -1, option2Index = -1, option1Value = -1, option2Value = -1;
};

struct LaserBlock {
    int power = 0, speed = 0, angle = 0;
    bool operator==(const LaserBlock &) const = default;
};

template<typename Block>
struct ReadEdited {
    Block read;
    Block edited;
};

struct ObjPropValues {
    ObjPropSummary summary;
    ObjPropDataBlock data;
    ReadEdited<FillLineBlock> fillLine;
    ReadEdited<SizeBlock> size;
    ReadEdited<ImageBlock> image;
    ReadEdited<TextFrameBlock> text;
    ReadEdited<BarcodeBlock> barcode;
    ReadEdited<LaserBlock> laser;
};
