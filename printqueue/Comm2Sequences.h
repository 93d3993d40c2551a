#pragma once

// The sequences of the four families the VantaComm2 library drives (VANTA, VANTA31,
// VANTA71, VANTA32): one code, their differences in a profile table.

#include "PrinterSequences.h"

struct Comm2Profile;

class Comm2Sequences : public PrinterSequences
{
public:
    explicit Comm2Sequences(PrintEngineDevice &device);

    SdkResult loadStatus() override;
    SdkResult stateOK(bool isPrinting) override;
    SdkResult readyPrinter() override;
    void releasePrinter() override;
    SdkResult resetProcess() override;
    SdkResult cardIn() override;
    SdkResult waitStartPrinting() override;
    SdkResult waitPrinting() override;
    SdkResult waitStartedOrDone() override;
    bool hasFlipUnit() override;

private:
    QString tag(QStringView operation) const;
    // Reads the settings record; its ribbon type and orientation on success.
    SdkResult readSettings(int32_t &ribbon, int16_t &orientation);
    // The card taken in, then its print's start; orDone: or the card already done.
    SdkResult waitVanta71Start(bool orDone = false);
    // Polls the status until the rule's verdict, logging the end (and, when given, the
    // card being inserted while it goes on).
    SdkResult waitByRule(const PrinterStatusRules::WaitRule &rule, int64_t limitMs, const QString &logTag,
                         const char16_t *doneText, const char16_t *insertingText = nullptr);
    int firmwareVersion();

    const Comm2Profile &m_profile;
};
