#pragma once

// What the entry points of every plug-in built here do alike: fill PluginInfo, check
// a job record, run the job without letting an exception cross the library boundary
// and signal a completion the host passed. Header-only, plain C++.

#include "KalvioPlugin.h"

#include <initializer_list>

namespace PluginEntryPoints {

// Fills the record for GetPluginInfo (no time-out); -1 for a record it refuses. The
// description may be null.
inline int32_t describe(PluginInfo *info, uint32_t type, const char *name, const char *description = nullptr)
{
    if (!KALVIO_PLUGIN_RECORD_OK(info) || !info->setName)
        return -1;
    info->abiVersion = KALVIO_PLUGIN_ABI_VERSION;
    info->timeoutFlag = 0;
    info->timeoutSeconds = 0;
    info->type = type;
    info->setName(info->host, name);
    if (description && info->setDescription)
        info->setDescription(info->host, description);
    return 0;
}

// GetPluginCardData: the names in index order, appended to what the host holds.
inline int32_t addCardTypes(PluginCardTypes *cardTypes, std::initializer_list<const char *> names)
{
    if (!KALVIO_PLUGIN_RECORD_OK(cardTypes) || !cardTypes->addCardType)
        return -1;
    for (const char *name : names)
        cardTypes->addCardType(cardTypes->host, name);
    return 0;
}

// A job record of this interface version with its item counts in range.
inline bool usable(const PluginData *data)
{
    return KALVIO_PLUGIN_RECORD_OK(data) && data->inputCount >= 0 && data->inputCount <= KALVIO_PLUGIN_MAX_ITEMS
           && data->outputCount >= 0 && data->outputCount <= KALVIO_PLUGIN_MAX_ITEMS;
}

// StartPlugin for a plug-in that does its whole job before it returns: the job's
// result, or failure when it throws; -1 for a record it refuses.
template<typename Job>
PluginResultCode run(PluginCompletionCallback completion, void *context, PluginData *data, PluginResultCode failure,
                     Job &&job)
{
    if (!usable(data))
        return PLUGIN_GENERAL_FAIL;
    PluginResultCode result = failure;
    try {
        result = job(data);
    } catch (...) {
        result = failure;
    }
    if (completion)
        completion(context, result);
    return result;
}

} // namespace PluginEntryPoints
