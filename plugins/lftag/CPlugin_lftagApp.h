#pragma once

// One LF (125 kHz proximity) tag job: opens the first USB LF reader, makes sure a tag of
// the chosen transponder type is in the field, reads its UID and writes an FSK card
// number (format, facility code, card number) into it. The UID is the job's result.

#include "plugins/api/KalvioPlugin.h"
#include "plugins/devicekit/PluginClock.h"

#include <functional>
#include <string>

class CPlugin_lftagApp
{
public:
    // The plug-in's card types in index order: list text, transponder type, UID bytes
    // asked for, the name the log gives it.
    struct CardType
    {
        const char *listText;
        int transponderType;
        int uidBytes;
        const char *logName;
    };
    static const CardType CardTypes[3];

    explicit CPlugin_lftagApp(PluginClock &clock = PluginClock::system()) : m_clock(clock) {}

    PluginResultCode StartPlugin(PluginData *data);
    // Closes the reader: 0, or -1 when closing failed.
    int EndPlugin();

private:
    int ResetDevice();
    int SetReaderMode();
    int GetTransponderType();
    int GetUID();
    int Write(int format, int facilityCode, int cardNumber);
    // Runs a try until it succeeds, fails for good or 5 seconds have passed.
    enum class Try { Done, Again, Failed };
    int retryFor5s(const char *tag, const std::function<Try()> &attempt);
    // A step that fails (-1) gets one more go 50 ms later; the last go's result.
    int tryTwice(const std::function<int()> &step);
    int lastError() const;
    void log(const char *tag, const std::string &text) const;
    int inputNumber(const char *name) const;

    PluginClock &m_clock;
    PluginData *m_data = nullptr;
    int m_reader = 0;
    int m_transponderType = 0;
};
