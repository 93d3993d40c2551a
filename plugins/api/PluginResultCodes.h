#pragma once

// The plug-in result codes with the names the log uses and the message the operator
// sees: one row per code. A code without a row reads as a general failure.

#include "KalvioPlugin.h"

#include <QString>

struct PluginResultInfo
{
    PluginResultCode code;
    const char *name;      // as logged ("PLULGIN_F_INVALID_DLL"); empty when unnamed
    const char *message;   // English message; empty: nothing is shown
    const char *textKey;   // a text-database key that replaces the message, or empty
};

namespace PluginResults {

// The row of a code; the general-failure row for a code without one.
const PluginResultInfo &infoOf(PluginResultCode code);
// Whether the operator is told about the code (not for success and user cancel).
bool isShown(PluginResultCode code);

} // namespace PluginResults
