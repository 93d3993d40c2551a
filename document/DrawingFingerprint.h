#pragma once

// A paint device that draws nothing and keeps a 64-bit fingerprint of everything a
// painter asks of it: each state change (pen, brush, font, mapping, clip, hints,
// composition, opacity) and each drawing call with its geometry, and pictures by their
// cache keys. Two drawings with the same fingerprint paint the same pixels on a raster
// device of the same size, so the design view keeps a composed side until the
// fingerprint of its drawing changes. It measures like the device it stands in for.

#include <QPaintDevice>

#include <cstdint>
#include <memory>

class QImage;
class QRect;

class DrawingFingerprint : public QPaintDevice
{
public:
    explicit DrawingFingerprint(const QImage &like);
    ~DrawingFingerprint() override;

    QPaintEngine *paintEngine() const override;
    std::uint64_t value() const;
    // The fingerprint of what was asked since the last call (or since the start), then
    // starts anew: one part of a drawing, told apart from the parts before it.
    std::uint64_t takeValue();
    // Mixes a value of the caller's into the fingerprint.
    void add(std::uint64_t value);
    // The device pixels the drawing since the last call may have touched (a generous
    // bound: pens, antialiasing and glyph overhangs included, clips ignored), then
    // starts anew. Empty when nothing was drawn.
    QRect takeReach();

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    std::unique_ptr<Engine> m_engine;
    int m_metrics[PdmDevicePixelRatioScaled + 1] = {};
};
