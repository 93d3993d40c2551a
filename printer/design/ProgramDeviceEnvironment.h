#pragma once

// The design view's device environment in the program: default page settings for a
// design without a usable printer, the printer's match, and the media masks of each
// side read from the mask pictures the design's printer settings name.

#include "DesignPrinters.h"

#include <array>

class ProgramDeviceEnvironment : public DeviceEnvironment
{
public:
    void initPage(DocDevMode &record) override;
    void matchDeviceEnvironment(const QString &printerName, const DocDevMode &record) override;
    CardRenderer::MediaMasks mediaMasks(int side) override;

private:
    // The last masks per side and what they were made from, so an unchanged side is not
    // read again.
    struct Cached
    {
        QString file;
        QSize size;
        CardRenderer::MediaMasks masks;
    };
    std::array<Cached, 4> m_cache;
};
