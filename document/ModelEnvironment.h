#pragma once

// What the card model needs from the parts of the program built over it: the design
// view's current side, background mode and text defaults, the document printer's
// resolution and paper orientation, and two editing options of the registry. The
// program installs its implementation at start-up; tests install a fake.

#include "platform/win/WinTypes.h"

#include <QString>

#include <cstdint>

// The text settings a new text object takes.
struct TextDefaults {
    std::int32_t fontSize = 12;
    std::uint32_t styleBits = 0; // low byte: 0x1 bold, 0x2 italic, 0x4 underline, 0x8 strike-out
    COLORREF textColor = 0;
    QString faceName = QStringLiteral("Arial"); // up to 31 UTF-16 units
};

class ModelEnvironment
{
public:
    virtual ~ModelEnvironment();

    // The design view.
    virtual int currentSide() const = 0;
    virtual bool isBackgroundMode(int side) const = 0;
    virtual TextDefaults textDefaults() const = 0;

    // The document printer, in dots per inch; 0 until the view has matched it.
    virtual int printerXResolution() const = 0;
    virtual int printerYResolution() const = 0;
    // 1 portrait, 2 landscape.
    virtual int paperOrientation() const = 0;

    // Registry editing options.
    virtual int textOption() const = 0;
    virtual int barcodeSizeByFrame() const = 0;

    // The installed environment; null until one is installed.
    static ModelEnvironment *current();
    // Installs env (not owned) and returns the one it replaces.
    static ModelEnvironment *setCurrent(ModelEnvironment *env);
};
