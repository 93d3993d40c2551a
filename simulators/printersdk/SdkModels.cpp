/*
 * Answers look-ups by device type, model id or name from one constant table, and finds a family's
 * record layout in a second. Each search runs from the top and stops at the first match, so row
 * order decides between rows that share an id block or a name. Results point into static storage,
 * so callers never free them.
 */
#include "SdkModels.h"

namespace {

// Id blocks: 32 ids for the VANTA-20 and VANTA-30, two for the VANTA-60, 16 for the rest.
constexpr SdkModel kModels[] = {
    {1, u"VANTA-11", SdkLibrary::Comm2, SdkFamily::Vanta31, 0x0110, 16},
    {2, u"VANTA-20", SdkLibrary::Comm2, SdkFamily::Vanta, 0x0200, 32},
    {3, u"VANTA-21", SdkLibrary::Comm2, SdkFamily::Vanta31, 0x0120, 16},
    {4, u"VANTA-30", SdkLibrary::Comm2, SdkFamily::Vanta, 0x0300, 32},
    {5, u"VANTA-31", SdkLibrary::Comm2, SdkFamily::Vanta31, 0x0320, 16},
    {6, u"VANTA-60", SdkLibrary::Comm60, SdkFamily::Vanta60, 0x0600, 2},
    {7, u"VANTA-60", SdkLibrary::Comm60, SdkFamily::Vanta60, 0x0600, 2},
    {8, u"VANTA-71", SdkLibrary::Comm2, SdkFamily::Vanta71, 0x0710, 16},
    {9, u"VANTA-22", SdkLibrary::Comm2, SdkFamily::Vanta32, 0x0220, 16},
    {10, u"VANTA-32", SdkLibrary::Comm2, SdkFamily::Vanta32, 0x0330, 16},
    {11, u"VANTA-52", SdkLibrary::Comm2, SdkFamily::Vanta32, 0x0520, 16},
};

constexpr SdkFamilyLayout kLayouts[] = {
    {SdkFamily::Vanta, 1, SdkSettings::kVantaSize, SdkSettings::kVantaRibbonOffset},
    {SdkFamily::Vanta31, 1, SdkSettings::kVanta31Size, SdkSettings::kVanta31RibbonOffset},
    {SdkFamily::Vanta32, 4, SdkSettings::kVanta31Size, SdkSettings::kVanta31RibbonOffset},
    {SdkFamily::Vanta71, 2, SdkSettings::kVanta71Size, SdkSettings::kVanta71RibbonOffset},
    {SdkFamily::Vanta60, 1, SdkSettings::kVanta60Size, SdkSettings::kVanta60RibbonOffset},
};

} // namespace

namespace SdkModels {

std::span<const SdkModel> all()
{
    return kModels;
}

const SdkModel *byDeviceType(int deviceType)
{
    for (const SdkModel &model : kModels) {
        if (model.deviceType == deviceType)
            return &model;
    }
    return nullptr;
}

const SdkModel *byModelId(int32_t modelId)
{
    for (const SdkModel &model : kModels) {
        // The range is half-open: a block at 0x0320 with 16 ids ends at 0x032F, and 0x0330 belongs
        // to the VANTA-32.
        if (modelId >= model.firstModelId && modelId < model.firstModelId + model.modelIdCount)
            return &model;
    }
    return nullptr;
}

const SdkModel *byName(QStringView wanted)
{
    for (const SdkModel &model : kModels) {
        // Two rows are named VANTA-60, so that name gives device type 6, not 7.
        if (wanted.compare(QStringView(model.name), Qt::CaseInsensitive) == 0)
            return &model;
    }
    return nullptr;
}

const SdkFamilyLayout &layout(SdkFamily family)
{
    for (const SdkFamilyLayout &entry : kLayouts) {
        if (entry.family == family)
            return entry;
    }
    // A reference must refer to something, so a family without a row gets the first row's layout;
    // a new family needs its own row.
    return kLayouts[0];
}

} // namespace SdkModels
