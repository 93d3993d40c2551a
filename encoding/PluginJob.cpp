/*
 * Builds the C record a plug-in works on from an EncodingData, and queries a plug-in for its
 * description and card types. The plug-in hands texts back through callbacks that take an untyped
 * host pointer, so the pointer stored in a record must be of the type its callbacks cast to:
 * EncodingData for a job, the local Host for a description, a QStringList for card types. Each
 * text is copied as it arrives, so the plug-in may free its own afterwards.
 */
#include "PluginJob.h"

#include "foundation/ProgramLog.h"

namespace {

// Size and version are set on nested field records too, since fill builds each PluginField through
// this function.
template<typename Record>
Record newRecord()
{
    Record record{};
    record.size = sizeof(Record);
    record.version = KALVIO_PLUGIN_ABI_VERSION;
    return record;
}

// A null pointer from the plug-in becomes an empty text instead of being read.
QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

void addResult(void *host, const char *text)
{
    static_cast<EncodingData *>(host)->results.append(fromUtf8(text));
}

void setImagePath(void *host, const char *text)
{
    static_cast<EncodingData *>(host)->imagePath = fromUtf8(text);
}

void writeLog(void *, const char *tag, const char *text)
{
    Utils::EncoderLogText(fromUtf8(tag), fromUtf8(text));
}

void appendText(void *host, const char *text)
{
    static_cast<QStringList *>(host)->append(fromUtf8(text));
}

} // namespace

PluginJob::PluginJob(EncodingData &data)
    : m_data(data)
{
    m_record = newRecord<PluginData>();
    m_record.engineHandle = data.engineHandle;
    m_record.cardTypeIndex = data.cardTypeIndex;
    m_record.inputCount = int32_t(std::min<std::size_t>(data.inputs.size(), KALVIO_PLUGIN_MAX_ITEMS));
    m_record.outputCount = int32_t(std::min<std::size_t>(data.outputs.size(), KALVIO_PLUGIN_MAX_ITEMS));
    // Every slot is filled, also those past the counts, so a plug-in that reads an unused slot
    // finds empty texts and not null pointers. Outputs go without their value, as the plug-in is
    // the one to supply it.
    for (int i = 0; i < KALVIO_PLUGIN_MAX_ITEMS; ++i) {
        fill(m_record.inputs[i], i < m_record.inputCount ? data.inputs[std::size_t(i)] : EncField(), true);
        fill(m_record.outputs[i], i < m_record.outputCount ? data.outputs[std::size_t(i)] : EncField(), false);
    }
    m_record.readerName = keep(data.readerName);
    m_record.host = &m_data;
    m_record.setImagePath = &setImagePath;
    m_record.addResult = &addResult;
    m_record.transceive = data.transceive;
    m_record.log = &writeLog;
}

// The UTF-8 copy must live as long as the record, because the record holds bare pointers;
// appending to a deque leaves the earlier elements in place.
const char *PluginJob::keep(const QString &text)
{
    m_texts.push_back(text.toUtf8());
    return m_texts.back().constData();
}

void PluginJob::fill(PluginField &field, const EncField &item, bool withValue)
{
    field = newRecord<PluginField>();
    field.name = keep(item.name);
    field.value = keep(withValue ? item.value : QString());
    field.key = keep(item.key);
    field.startBlock = item.startBlock;
    field.endBlock = item.endBlock;
    field.type = item.type;
    field.fieldSize = item.size;
}

namespace PluginQueries {

PluginResultCode describe(GetPluginInfoFunction getInfo, PluginDescription &out, QString *reason)
{
    out = PluginDescription();
    if (!getInfo) {
        if (reason)
            *reason = QStringLiteral("no GetPluginInfo");
        return PLULGIN_F_INVALID_DLL;
    }
    PluginInfo info = newRecord<PluginInfo>();
    struct Host
    {
        QString *name;
        QString *description;
    } host{&out.name, &out.description};
    info.host = &host;
    info.setName = [](void *h, const char *text) { *static_cast<Host *>(h)->name = fromUtf8(text); };
    info.setDescription = [](void *h, const char *text) { *static_cast<Host *>(h)->description = fromUtf8(text); };
    const int32_t answer = getInfo(&info);
    // The tests run in order and the first failure gives the reason, so the name is judged only
    // after the call and the version are accepted.
    QString refusal;
    if (answer != 0)
        refusal = QStringLiteral("GetPluginInfo answered %1").arg(answer);
    else if (info.abiVersion != KALVIO_PLUGIN_ABI_VERSION)
        refusal = QStringLiteral("built for interface version %1, not %2").arg(info.abiVersion).arg(KALVIO_PLUGIN_ABI_VERSION);
    else if (out.name.isEmpty())
        refusal = QStringLiteral("no name");
    if (!refusal.isEmpty()) {
        if (reason)
            *reason = refusal;
        // The callbacks may already have stored a name or description, so a refused plug-in's
        // texts are dropped here.
        out = PluginDescription();
        return PLULGIN_F_INVALID_DLL;
    }
    out.timeoutFlag = info.timeoutFlag;
    out.timeoutSeconds = info.timeoutSeconds;
    out.type = info.type;
    return 0;
}

PluginResultCode cardTypes(GetPluginCardDataFunction getCardData, QStringList &out)
{
    out.clear();
    if (!getCardData)
        return PLULGIN_F_INVALID_DLL;
    PluginCardTypes record = newRecord<PluginCardTypes>();
    record.host = &out;
    record.addCardType = &appendText;
    if (getCardData(&record) != 0) {
        // Names added before the call failed are dropped, so the caller gets a full list or an
        // empty one.
        out.clear();
        return PLULGIN_F_INVALID_DLL;
    }
    return 0;
}

} // namespace PluginQueries
