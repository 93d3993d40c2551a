// The NFC tag encoding plug-in: writes its one input as an NDEF text record (language
// "en", UTF-8) into an NTAG tag through the host's transceive callback, reads it back,
// compares, and hands the tag's UID back as its result.

#include "plugins/api/KalvioPlugin.h"
#include "plugins/api/PluginEntryPoints.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#define TAGCHECK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int FirstUserPage = 4;
constexpr int ResponseSize = 300;

// User memory of the card types GetPluginCardData names, in bytes from page 4.
constexpr int UserMemory[] = {144, 504, 888};

struct Job
{
    PluginData *data = nullptr;
    int readerMode = 0; // 1: the reader answers the UID command of its own kind
};

void log(const Job &job, const char *tag, const std::string &text)
{
    if (job.data->log)
        job.data->log(job.data->host, tag, text.c_str());
}

std::string hexDump(const Bytes &bytes, const char *separator)
{
    std::string out;
    char digits[3];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        if (i)
            out += separator;
        out += digits;
    }
    return out;
}

// Sends one command; the response without its status on success, else nothing.
bool transmit(const Job &job, const Bytes &command, Bytes *response)
{
    if (!job.data->transceive)
        return false;
    uint8_t buffer[ResponseSize];
    int32_t length = ResponseSize;
    if (job.data->transceive(job.data->engineHandle, 1, int32_t(command.size()), command.data(), &length, buffer) != 0)
        return false;
    if (length < 0 || length > ResponseSize)
        return false;
    response->assign(buffer, buffer + length);
    return true;
}

bool endsWithSuccess(const Bytes &response)
{
    return response.size() >= 2 && response[response.size() - 2] == 0x90 && response.back() == 0x00;
}

// The tag's bytes from page 4: the NDEF message TLV holding one short text record,
// the terminator TLV, zeros to the end of its page.
Bytes ndefBytes(const std::string &utf8)
{
    const size_t payload = utf8.size() + 3; // status byte, "en"
    const size_t record = payload + 4;      // header, type length, payload length, "T"
    Bytes bytes = {0x03, uint8_t(record), 0xD1, 0x01, uint8_t(payload), 'T', 0x02, 'e', 'n'};
    bytes.insert(bytes.end(), utf8.begin(), utf8.end());
    bytes.push_back(0xFE);
    while (bytes.size() % 4)
        bytes.push_back(0);
    return bytes;
}

bool writePages(const Job &job, const Bytes &bytes)
{
    for (size_t offset = 0; offset < bytes.size(); offset += 4) {
        Bytes command = {0xFF, 0xD6, 0x00, uint8_t(FirstUserPage + offset / 4), 0x04};
        command.insert(command.end(), bytes.begin() + long(offset), bytes.begin() + long(offset) + 4);
        Bytes response;
        if (!transmit(job, command, &response) || !endsWithSuccess(response))
            return false;
    }
    return true;
}

bool readPages(const Job &job, size_t length, Bytes *content)
{
    content->clear();
    for (size_t offset = 0; offset < length; offset += 4) {
        const Bytes command = {0xFF, 0xB0, 0x00, uint8_t(FirstUserPage + offset / 4), 0x10};
        Bytes response;
        if (!transmit(job, command, &response) || !endsWithSuccess(response) || response.size() < 6)
            return false;
        content->insert(content->end(), response.begin(), response.begin() + 4);
    }
    return true;
}

std::string readUid(const Job &job)
{
    const Bytes command = job.readerMode == 1 ? Bytes{0xFE, 0x4D, 0xFE, 0xFE} : Bytes{0xFF, 0xCA, 0x00, 0x00, 0x00};
    Bytes response;
    if (!transmit(job, command, &response) || response.size() < 2)
        return {};
    Bytes uid(response.begin(), response.end() - 2);
    if (job.readerMode == 1 && !uid.empty() && uid.front() == 0)
        uid.erase(uid.begin());
    return hexDump(uid, "");
}

PluginResultCode startProcess(Job &job)
{
    constexpr const char *tag = "CPlugin_tagcheckApp::StartProcess";
    PluginData &data = *job.data;
    if (data.inputCount != 1 || !KALVIO_PLUGIN_RECORD_OK(&data.inputs[0]))
        return PLUGIN_GENERAL_FAIL;
    const PluginField &input = data.inputs[0];
    const std::string value = input.value ? input.value : "";
    log(job, tag, std::string("Input FieldName = ") + (input.name ? input.name : ""));
    log(job, tag, "Input FieldData = " + value);

    // Both lengths are single bytes, and the message must fit the tag.
    const size_t memoryIndex = data.cardTypeIndex >= 0 && data.cardTypeIndex < 3 ? size_t(data.cardTypeIndex) : 0;
    const Bytes expected = ndefBytes(value);
    if (value.size() + 7 > 0xFE || value.size() + 10 > size_t(UserMemory[memoryIndex])) {
        log(job, tag, "VALUE TOO LONG FOR THE TAG: " + std::to_string(value.size()) + " bytes");
        return PLULGIN_F_ENCODING_FAIL;
    }

    Bytes content;
    const bool done = writePages(job, expected) && readPages(job, expected.size(), &content);
    log(job, tag, "INPUT DATA = " + hexDump(expected, " "));
    log(job, tag, "RAED DATA = " + hexDump(content, " "));
    if (!done || content != expected) {
        log(job, tag, "NOT MATCH");
        return PLULGIN_F_ENCODING_FAIL;
    }

    const std::string uid = readUid(job);
    const char *outputName = data.outputCount > 0 && data.outputs[0].name ? data.outputs[0].name : "";
    log(job, tag, std::string("Output FieldName = ") + outputName);
    log(job, tag, "UID = " + uid);
    if (data.addResult)
        data.addResult(data.host, uid.c_str());
    return PLUGIN_SUCCESS;
}

} // namespace

TAGCHECK_EXPORT int32_t GetPluginInfo(PluginInfo *info)
{
    return PluginEntryPoints::describe(info, KALVIO_PLUGIN_TYPE_CONTACTLESS, "pellam Card Encoding Sample",
                                       "Sample pellam Card Encoding Plugin dll. Encoding pellam Card");
}

TAGCHECK_EXPORT int32_t GetPluginCardData(PluginCardTypes *cardTypes)
{
    return PluginEntryPoints::addCardTypes(cardTypes, {"NTAG 213", "NTAG 215", "NTAG 216"});
}

TAGCHECK_EXPORT PluginResultCode StartPlugin(PluginCompletionCallback completion, void *context, PluginData *data)
{
    return PluginEntryPoints::run(completion, context, data, PLUGIN_GENERAL_FAIL, [](PluginData *record) {
        Job job;
        job.data = record;
        if (record->readerName && std::strstr(record->readerName, "DE-ABCM"))
            job.readerMode = 1;
        log(job, "StartPlugin", " ########### Plugin pellam - START ###########");
        return startProcess(job);
    });
}

TAGCHECK_EXPORT PluginResultCode EndPlugin(void)
{
    return PLUGIN_SUCCESS;
}
