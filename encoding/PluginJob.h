#pragma once

// The host's side of the plug-in records: a job's C record built from EncodingData,
// with the texts kept alive for the call and the callbacks that copy what the plug-in
// hands back (result texts, image path, log lines); and the queries for a plug-in's
// information and card types. Records carry their size and version, and a plug-in
// built for another interface version is refused.

#include "EncodingData.h"

#include "plugins/api/KalvioPlugin.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>

class PluginJob
{
public:
    explicit PluginJob(EncodingData &data);
    PluginJob(const PluginJob &) = delete;
    PluginJob &operator=(const PluginJob &) = delete;

    // Valid while the job lives; results and the image path land in the data.
    PluginData *record() { return &m_record; }

private:
    const char *keep(const QString &text);
    void fill(PluginField &field, const EncField &item, bool withValue);

    EncodingData &m_data;
    PluginData m_record{};
    std::deque<QByteArray> m_texts; // stable addresses for the record's texts
};

struct PluginDescription
{
    QString name;
    QString description;
    uint32_t timeoutFlag = 0;
    uint32_t timeoutSeconds = 0;
    uint32_t type = 0;
};

namespace PluginQueries {

// Calls GetPluginInfo: the plug-in's description, or a failure for a refused record, a
// non-zero result, another interface version or an empty name; the reason of a refusal
// goes to *reason when given.
PluginResultCode describe(GetPluginInfoFunction getInfo, PluginDescription &out, QString *reason = nullptr);
// Calls GetPluginCardData: the card type names in index order; 0x81100000 when the call
// fails.
PluginResultCode cardTypes(GetPluginCardDataFunction getCardData, QStringList &out);

} // namespace PluginQueries
