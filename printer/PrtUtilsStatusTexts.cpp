/*
 * Adapts the static text functions of PrtUtils to the PrinterStatusTexts interface, so that the
 * error box can read them without knowing PrtUtils. Values arrive as signed 64-bit numbers and are
 * cast back to the types PrtUtils takes, with the word order unchanged. The class holds no state
 * of its own.
 */
#include "PrtUtilsStatusTexts.h"

#include "PrtUtils.h"

// Keeps the low 32 bits: a result widened from -1 comes back as -1.
QString PrtUtilsStatusTexts::GetErrorToString(std::int64_t resultCode) const
{
    return PrtUtils::GetErrorToString(int32_t(resultCode));
}

QString PrtUtilsStatusTexts::VANTA_GetErrorToString(std::int64_t status) const
{
    return PrtUtils::VANTA_GetErrorToString(uint64_t(status));
}

QString PrtUtilsStatusTexts::VANTA31_GetErrorToString(std::int64_t status) const
{
    return PrtUtils::VANTA31_GetErrorToString(uint64_t(status));
}

QString PrtUtilsStatusTexts::VANTA32_GetErrorToString(std::int64_t a, std::int64_t b, std::int64_t c,
                                                      std::int64_t d) const
{
    return PrtUtils::VANTA32_GetErrorToString(uint64_t(a), uint64_t(b), uint64_t(c), uint64_t(d));
}

QString PrtUtilsStatusTexts::VANTA60_GetErrorToString(std::int64_t status) const
{
    return PrtUtils::VANTA60_GetErrorToString(uint64_t(status));
}

QString PrtUtilsStatusTexts::VANTA60X_GetErrorToString(std::int64_t status) const
{
    return PrtUtils::VANTA60X_GetErrorToString(uint64_t(status));
}

QString PrtUtilsStatusTexts::VANTA71_GetErrorToString(std::int64_t a, std::int64_t b) const
{
    return PrtUtils::VANTA71_GetErrorToString(uint64_t(a), uint64_t(b));
}

const PrtUtilsStatusTexts &PrtUtilsStatusTexts::instance()
{
    // Built on the first call, which C++ makes safe across threads.
    static const PrtUtilsStatusTexts texts;
    return texts;
}
