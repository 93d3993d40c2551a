#pragma once

// The printer control's texts for a printer SDK result code and for the status words
// of each printer family, as the printer message box shows them. The printer control
// provides the implementation; tests use a fake.

#include <QString>

#include <cstdint>

class PrinterStatusTexts
{
public:
    virtual ~PrinterStatusTexts() = default;

    // The translated text of a result code (its message symbol), or the unknown-code text.
    virtual QString GetErrorToString(std::int64_t resultCode) const = 0;
    // The CR-LF separated texts of the set status bits of one printer family.
    virtual QString VANTA_GetErrorToString(std::int64_t status) const = 0;
    virtual QString VANTA31_GetErrorToString(std::int64_t status) const = 0;
    virtual QString VANTA32_GetErrorToString(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) const = 0;
    virtual QString VANTA60_GetErrorToString(std::int64_t status) const = 0;
    virtual QString VANTA60X_GetErrorToString(std::int64_t status) const = 0;
    virtual QString VANTA71_GetErrorToString(std::int64_t a, std::int64_t b) const = 0;
};
