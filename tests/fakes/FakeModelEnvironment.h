/*
 * Serves document code with side, text defaults, resolution and similar settings from public
 * members, through the process-wide current environment.
 */
#pragma once

// A model environment whose answers tests set directly; installs itself while it
// lives and puts back the one it replaced.

#include "document/ModelEnvironment.h"

#include <array>

class FakeModelEnvironment : public ModelEnvironment
{
public:
    // setCurrent returns the environment it replaces, which the destructor puts back. Nested fakes
    // must therefore end in the reverse order of their creation, or an ended one would become
    // current again.
    FakeModelEnvironment() : m_previous(setCurrent(this)) {}
    ~FakeModelEnvironment() override { setCurrent(m_previous); }

    int currentSide() const override { return side; }
    // Sides outside 0 to 3 answer false and never reach the array.
    bool isBackgroundMode(int s) const override { return s >= 0 && s < 4 && backgroundMode[size_t(s)]; }
    TextDefaults textDefaults() const override { return text; }
    int printerXResolution() const override { return xResolution; }
    int printerYResolution() const override { return yResolution; }
    int paperOrientation() const override { return orientation; }
    int textOption() const override { return textOptionValue; }
    int barcodeSizeByFrame() const override { return barcodeSizeByFrameValue; }

    int side = 0;
    std::array<bool, 4> backgroundMode{};
    TextDefaults text;
    int xResolution = 300;
    int yResolution = 300;
    int orientation = 2;
    int textOptionValue = 0;
    int barcodeSizeByFrameValue = 0;

private:
    ModelEnvironment *m_previous;
};
