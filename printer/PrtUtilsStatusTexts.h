#pragma once

// The printer control's status texts as the printer error box reads them.

#include "foundation/controls/PrinterStatusTexts.h"

class PrtUtilsStatusTexts : public PrinterStatusTexts
{
public:
    QString GetErrorToString(std::int64_t resultCode) const override;
    QString VANTA_GetErrorToString(std::int64_t status) const override;
    QString VANTA31_GetErrorToString(std::int64_t status) const override;
    QString VANTA32_GetErrorToString(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) const override;
    QString VANTA60_GetErrorToString(std::int64_t status) const override;
    QString VANTA60X_GetErrorToString(std::int64_t status) const override;
    QString VANTA71_GetErrorToString(std::int64_t a, std::int64_t b) const override;

    // The program's one instance.
    static const PrtUtilsStatusTexts &instance();
};
