/*
 * Holds the fixed table of card printer models and looks rows up by device type or by SDK model
 * id. fromModelId goes through the SDK's model table and returns only the number, which find can
 * then turn into a row.
 */
#include "DeviceTypes.h"

#include "simulators/printersdk/SdkModels.h"

namespace {

// Row order matters, because find uses the number less one as the index: type 8 reads index 7, the
// VANTA-71. CDevChasm::blockSize groups the types by block size in its own switch, so a new row
// needs a matching case there.
constexpr DeviceTypeInfo kDeviceTypes[] = {
    {1, u"DEVICE_VANTA11", u"VANTA-11", SdkLibrary::Comm2, StatusTextFamily::Vanta31, 12976, false},
    {2, u"DEVICE_VANTA20", u"VANTA-20", SdkLibrary::Comm2, StatusTextFamily::Vanta, 12432, false},
    {3, u"DEVICE_VANTA21", u"VANTA-21", SdkLibrary::Comm2, StatusTextFamily::Vanta31, 12976, false},
    {4, u"DEVICE_VANTA30", u"VANTA-30", SdkLibrary::Comm2, StatusTextFamily::Vanta, 12432, true},
    {5, u"DEVICE_VANTA31", u"VANTA-31", SdkLibrary::Comm2, StatusTextFamily::Vanta31, 12976, true},
    {6, u"DEVICE_VANTA60", u"VANTA-60", SdkLibrary::Comm60, StatusTextFamily::Vanta60, 24936, true},
    {7, u"", u"VANTA-60X", SdkLibrary::Comm60, StatusTextFamily::Vanta60X, 24936, false},
    {8, u"DEVICE_VANTA71", u"VANTA-71", SdkLibrary::Comm2, StatusTextFamily::Vanta71, 12976, true},
    {9, u"DEVICE_VANTA22", u"VANTA-22", SdkLibrary::Comm2, StatusTextFamily::Vanta32, 12976, false},
    {10, u"DEVICE_VANTA32", u"VANTA-32", SdkLibrary::Comm2, StatusTextFamily::Vanta32, 12976, true},
    {11, u"DEVICE_VANTA52", u"VANTA-52", SdkLibrary::Comm2, StatusTextFamily::Vanta32, 12976, false},
};

} // namespace

namespace DeviceTypes {

std::span<const DeviceTypeInfo> all()
{
    return kDeviceTypes;
}

const DeviceTypeInfo *find(int deviceType)
{
    if (deviceType < 1 || deviceType > 11)
        return nullptr;
    return &kDeviceTypes[deviceType - 1];
}

int fromModelId(int32_t modelId, QStringView sdkDeviceName)
{
    const SdkModel *model = SdkModels::byModelId(modelId);
    if (!model)
        return 0;
    // Only type 6 is split by name, since both VANTA-60 variants share one id block.
    if (model->deviceType == 6 && sdkDeviceName.contains(u"Laser", Qt::CaseSensitive))
        return kLaserVanta60;
    return model->deviceType;
}

} // namespace DeviceTypes
