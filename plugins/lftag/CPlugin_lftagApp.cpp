/*
 * Runs one LF tag job on the TSLF reader library: open the reader, check the tag's type, read its
 * UID, write the card number. StartPlugin stores m_data first, because logging, inputs and results
 * go through it; ResetDevice then sets m_reader and m_transponderType, which the later steps hand
 * to the library. The tag steps poll inside retryFor5s, and tryTwice repeats a failed step once,
 * so a step that keeps timing out takes about 10 seconds. StartPlugin does not close the reader,
 * whatever its result; EndPlugin does, and must run before the next start or the handle is
 * overwritten.
 */
#include "CPlugin_lftagApp.h"

#include "platform/readers/TsLfReader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace std::chrono_literals;

// The order matters: m_data->cardTypeIndex selects an entry here, and the plug-in's list shows the
// texts in the same order. A new entry also needs the index check in ResetDevice and that list
// extended.
const CPlugin_lftagApp::CardType CPlugin_lftagApp::CardTypes[3] = {
    {"Q5", 3, 5, "TransponderType = Q5"},
    {"ATA5575", 9, 8, "TransponderType = ATA5577"},
    {"SIC7888", 12, 4, "TransponderType = SIC7888"},
};

namespace {

// The pattern must hold exactly one %lld; int arguments are widened by the parameter type. Text
// beyond 127 characters is cut.
std::string format(const char *pattern, long long value)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// A decimal number as the old integer conversion read it: leading blanks, a sign, the
// digits up to the first other character; 0 when there are none.
int decimal(const char *text)
{
    if (!text)
        return 0;
    char *end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // On overflow strtoll returns a long long limit, which the range check turns into 0 as well.
    // So " 12ab" gives 12, while "3000000000" gives 0.
    if (end == text || value < INT32_MIN || value > INT32_MAX)
        return 0;
    return int(value);
}

using WriteFunction = int (*)(int, int, int, int, int);
// Indexed by the BIT input: 0 picks the 26-bit writer, 3 the 37-bit one. Write does not check the
// index; StartPlugin does so before calling it.
constexpr WriteFunction WriteFunctions[4] = {&TSLF_Write_FSK26Bit, &TSLF_Write_FSK34Bit, &TSLF_Write_FSK35Bit,
                                             &TSLF_Write_FSK37Bit};

} // namespace

void CPlugin_lftagApp::log(const char *tag, const std::string &text) const
{
    if (m_data && m_data->log)
        m_data->log(m_data->host, tag, text.c_str());
}

int CPlugin_lftagApp::lastError() const
{
    return TSLF_GetLastError(m_reader);
}

// The time is checked only after a try that asks for another, so at least one try runs, and a slow
// last try can end later than 5 seconds.
int CPlugin_lftagApp::retryFor5s(const char *tag, const std::function<Try()> &attempt)
{
    const auto begin = m_clock.now();
    for (;;) {
        const Try outcome = attempt();
        if (outcome == Try::Done)
            return 0;
        if (outcome == Try::Failed)
            return -1;
        if (m_clock.now() - begin >= 5s) {
            log(tag, "TIME OUT");
            return -1;
        }
        m_clock.sleep(10ms);
    }
}

int CPlugin_lftagApp::tryTwice(const std::function<int()> &step)
{
    // Only -1 counts as failure; other results are passed on at once.
    if (const int result = step(); result != -1)
        return result;
    m_clock.sleep(50ms);
    return step();
}

// The first field with exactly this name wins. A missing field reads as 0, the same as a field
// without digits.
int CPlugin_lftagApp::inputNumber(const char *name) const
{
    for (int i = 0; i < m_data->inputCount; ++i) {
        const PluginField &item = m_data->inputs[i];
        if (item.name && std::strcmp(item.name, name) == 0)
            return decimal(item.value);
    }
    return 0;
}

PluginResultCode CPlugin_lftagApp::StartPlugin(PluginData *data)
{
    m_data = data;
    log("StartPlugin", " ########### Plugin TRV - START ###########");
    if (ResetDevice() == -1)
        return PLUGIN_GENERAL_FAIL;
    if (tryTwice([this] { return GetUID(); }) == -1)
        return PLUGIN_GENERAL_FAIL;
    const int bits = inputNumber("BIT");
    const int facility = inputNumber("FACILITY");
    const int card = inputNumber("CARD");
    if (bits < 0 || bits > 3) {
        // An unknown format writes nothing: the job must not end as if the tag were written.
        log("CPlugin_lftagApp::Write", format("Unknown format BIT = %lld", bits));
        return PLULGIN_F_ENCODING_FAIL;
    }
    if (tryTwice([&] { return Write(bits, facility, card); }) == -1)
        return PLULGIN_F_WRITE_FAIL;
    return PLUGIN_SUCCESS;
}

int CPlugin_lftagApp::EndPlugin()
{
    if (m_reader <= 0)
        return 0;
    const int result = TSLF_Close(m_reader) == -1 ? -1 : 0;
    // Cleared even when closing failed, so a second call does not close the same handle again.
    m_reader = 0;
    return result;
}

int CPlugin_lftagApp::ResetDevice()
{
    const char *tag = "CPlugin_lftagApp::ResetDevice";
    log(tag, "ResetDevice");
    std::vector<char> names(1024, '\0');
    if (TSLF_GetUSBDeviceNames(names.data(), int(names.size())) == -1) {
        log("CPlugin_lftagApp::GetReaderList", format("Get ReaderList error : Code = %lld", TSLF_GetLastError(0)));
        return -1;
    }
    // Guarantees a terminator, since the buffer is used as a C string from here on.
    names.back() = '\0';
    log("CPlugin_lftagApp::GetReaderList", std::string("GetReaderList = ") + names.data());
    const int handle = TSLF_Open(names.data(), 0, 0, 1000);
    if (handle < 0) {
        log("CPlugin_lftagApp::OpenDevice", format("Open error : Code = %lld", TSLF_GetLastError(0)));
        return -1;
    }
    m_reader = handle;
    log("CPlugin_lftagApp::OpenDevice", std::string("OpenDevice = ") + names.data());

    const int index = m_data->cardTypeIndex;
    if (index >= 0 && index < 3)
        m_transponderType = CardTypes[index].transponderType;

    if (tryTwice([this] { return SetReaderMode(); }) == -1)
        return -1;
    return tryTwice([this] { return GetTransponderType(); });
}

int CPlugin_lftagApp::SetReaderMode()
{
    const char *tag = "CPlugin_lftagApp::SetReaderMode";
    if (TSLF_SetReaderMode(m_reader, 1) == -1) {
        log(tag, format("Set Reader Mode error : Code = %lld", lastError()));
        return -1;
    }
    log(tag, "Mode = Reader mode");
    return 0;
}

int CPlugin_lftagApp::GetTransponderType()
{
    const char *tag = "CPlugin_lftagApp::GetTransponderType";
    return retryFor5s(tag, [&] {
        // The field is dropped and raised in each try, so a passive tag starts again from power-up
        // before it is asked for its type.
        TSLF_SetRF(m_reader, 0);
        TSLF_ResetTransponder(m_reader, m_transponderType);
        TSLF_SetRF(m_reader, 1);
        const int type = TSLF_GetTagType(m_reader, m_transponderType);
        if (type == -1) {
            log(tag, format("Get Transponder Type error : Code = %lld", lastError()));
            return Try::Failed;
        }
        // Only 0 is polled again; an error or a different type ends this run at once, leaving the
        // second go to tryTwice.
        if (type == 0)
            return Try::Again;
        for (const CardType &card : CardTypes) {
            // The type must be both the chosen one and a listed one: with 9 chosen and 3 found, no
            // entry matches and the step fails.
            if (type == m_transponderType && card.transponderType == type) {
                log(tag, card.logName);
                return Try::Done;
            }
        }
        log(tag, "NOT MATCHED");
        log(tag, format("Select TransponderType = %lld", m_transponderType));
        log(tag, format("Get TransponderType = %lld", type));
        return Try::Failed;
    });
}

int CPlugin_lftagApp::GetUID()
{
    const char *tag = "CPlugin_lftagApp::GetUID";
    int size = 0;
    for (const CardType &card : CardTypes) {
        if (card.transponderType == m_transponderType)
            size = card.uidBytes;
    }
    // For a type not in the table size stays 0; the one-byte minimum still gives the library a
    // real buffer.
    std::vector<unsigned char> buffer(size_t(size > 0 ? size : 1));
    return retryFor5s(tag, [&] {
        TSLF_SetRF(m_reader, 0);
        TSLF_ResetTransponder(m_reader, m_transponderType);
        TSLF_SetRF(m_reader, 1);
        std::fill(buffer.begin(), buffer.end(), 0);
        const int count = TSLF_UID_Request(m_reader, m_transponderType, buffer.data(), size);
        // Unlike in GetTransponderType, an error here is retried until the 5 seconds are over.
        if (count == -1) {
            log(tag, format("UID Request error : Code = %lld", lastError()));
            return Try::Again;
        }
        std::string uid;
        char pair[3];
        // The count comes from the library, so the buffer size bounds the loop too. Bytes 0A FF
        // become "0AFF".
        for (int i = 0; i < count && i < int(buffer.size()); ++i) {
            std::snprintf(pair, sizeof pair, "%02X", buffer[size_t(i)]);
            uid += pair;
        }
        // The host gets the UID before anything is written, so it has it even when Write fails
        // later.
        if (m_data->addResult)
            m_data->addResult(m_data->host, uid.c_str());
        log(tag, "UID = " + uid);
        return Try::Done;
    });
}

int CPlugin_lftagApp::Write(int formatIndex, int facilityCode, int cardNumber)
{
    const char *tag = "CPlugin_lftagApp::Write";
    return retryFor5s(tag, [&] {
        const int written = WriteFunctions[formatIndex](m_reader, m_transponderType, facilityCode, cardNumber, 0);
        // Every failed try logs its own error line before the next one 10 ms later.
        if (written == -1) {
            log(tag, format("Write error : Code = %lld", lastError()));
            return Try::Again;
        }
        log(tag, "Write SUCCESS");
        log(tag, format("facilityCode = %lld", facilityCode));
        log(tag, format("cardNo = %lld", cardNumber));
        return Try::Done;
    });
}
