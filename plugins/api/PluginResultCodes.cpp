/*
 * Maps plug-in result codes to their log name and operator message through a constant table, which
 * infoOf searches from the top, and decides in isShown which codes are reported at all.
 */
#include "PluginResultCodes.h"

namespace {

constexpr PluginResultInfo kGeneralFailure{PLUGIN_GENERAL_FAIL, "", "An error has occurred.", ""};

constexpr PluginResultInfo kResults[] = {
    {PLUGIN_SUCCESS, "", "", ""},
    kGeneralFailure,
    {PLULGIN_F_INVALID_DLL, "PLULGIN_F_INVALID_DLL", "Invalid DLL.", ""},
    {PLULGIN_F_INVALID_NAME, "PLULGIN_F_INVALID_NAME", "Invalid name.", ""},
    {PLULGIN_F_IS_NOT_LOADED, "PLULGIN_F_IS_NOT_LOADED", "An error has occurred.", ""},
    {PLULGIN_F_USER_CANCEL, "PLULGIN_F_USER_CANCEL", "", ""},
    {PLULGIN_F_DEVICE_NOT_READY, "PLULGIN_F_DEVICE_NOT_READY", "", "M0088"},
    {PLULGIN_F_ENCODING_FAIL, "PLULGIN_F_ENCODING_FAIL", "An error occurred during encoding.", ""},
    {PLULGIN_F_TIMEOUT, "PLULGIN_F_TIMEOUT", "Timeout occurred.", ""},
    {PLULGIN_F_CAMERA_FAIL, "PLULGIN_F_CAMERA_FAIL", "Please check the camera connection.", ""},
    {PLULGIN_F_AUTH_FAIL, "PLULGIN_F_AUTH_FAIL", "An error has occurred.", ""},
    {PLULGIN_F_WRITE_FAIL, "PLULGIN_F_WRITE_FAIL", "Failed to write encoding.", ""},
    {PLULGIN_F_READ_FAIL, "PLULGIN_F_READ_FAIL", "Failed to read encoding.", ""},
    {PLULGIN_F_INVALID_KEY, "PLULGIN_F_INVALID_KEY", "Invalid key.", ""},
};

} // namespace

namespace PluginResults {

const PluginResultInfo &infoOf(PluginResultCode code)
{
    for (const PluginResultInfo &info : kResults) {
        if (info.code == code)
            return info;
    }
    // The same object fills the row for PLUGIN_GENERAL_FAIL. The code field returned here is
    // therefore -1, not the code asked for.
    return kGeneralFailure;
}

// Works without the table: PLULGIN_F_DEVICE_NOT_READY is shown although its message is empty, and
// so is a code that has no row.
bool isShown(PluginResultCode code)
{
    return code != PLUGIN_SUCCESS && code != PLULGIN_F_USER_CANCEL;
}

} // namespace PluginResults
