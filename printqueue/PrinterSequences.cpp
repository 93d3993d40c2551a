/*
 * Picks the sequence implementation for a device's family and hands its last status values to the
 * printer error box. Callers own what create returns and must test it for null.
 */
#include "PrinterSequences.h"

#include "Comm2Sequences.h"
#include "Vanta60Sequences.h"

#include "printer/PrtUtils.h"

PrinterStatusWords PrinterSequences::statusWords() const
{
    PrinterStatusWords words;
    for (int i = 0; i < 4; ++i) {
        // Low half first: status[1] fills words 2 and 3, so four 64-bit values make eight 32-bit
        // words.
        words.words[2 * i] = uint32_t(m_device.status[i]);
        words.words[2 * i + 1] = uint32_t(m_device.status[i] >> 32);
    }
    return words;
}

void PrinterSequences::showPrinterError(SdkResult result, bool withStatus) const
{
    const PrinterStatusWords words = statusWords();
    PrtUtils::ShowErrorBox(m_device.deviceType, result, withStatus ? &words : nullptr, false, m_device.printerName);
}

std::unique_ptr<PrinterSequences> PrinterSequences::create(PrintEngineDevice &device)
{
    switch (device.family()) {
    case PrinterFamily::None: return nullptr;
    case PrinterFamily::Vanta60:
    case PrinterFamily::Vanta60Laser: return std::make_unique<Vanta60Sequences>(device);
    default: return std::make_unique<Comm2Sequences>(device);
    }
}
