/*
 * Runs the LF card plug-in's job against a reader whose behaviour is described by lines of
 * key=value text. A test sets up LfReaderSettings, builds the job's data with jobData() and runs
 * it with runJob(); afterwards the journal shows what was written to the card and data.results the
 * UID handed back. The last test takes the same route through the plug-in manager and the built
 * library, without the stepping clock.
 */
#include "PluginManagerFakes.h"

#include "encoding/PluginJob.h"
#include "plugins/lftag/CPlugin_lftagApp.h"

#include "LfReaderSettings.h"
#include "TempFolder.h"
#include "TestPaths.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Time passes only when the job sleeps: five seconds of retries take no time.
class SteppingClock : public PluginClock
{
public:
    Clock::time_point now() const override { return m_now; }
    // A loop that waits for a time limit without sleeping would never end on this clock, since
    // nothing else moves m_now.
    void sleep(std::chrono::milliseconds duration) override { m_now += duration; }

private:
    Clock::time_point m_now{};
};

// Type 3 is what card type index 0 expects. The text ends in a newline because the cases append
// further settings to it.
const QByteArray Q5Tag = "Reader=LF Reader USB 0001\nTagType=3\nUid=E05A1C3B7F\n";

struct Inputs
{
    std::vector<std::pair<QString, QString>> items;
};

EncodingData jobData(int cardType, const Inputs &inputs)
{
    EncodingData data;
    data.cardTypeIndex = cardType;
    for (const auto &[name, value] : inputs.items)
        data.inputs.push_back(item(name, value));
    data.outputs.push_back(item(u"UID"_s));
    return data;
}

// EndPlugin is called whatever StartPlugin returned, and has to give 0 after a failed job too. The
// results land in the caller's data.
PluginResultCode runJob(EncodingData &data)
{
    SteppingClock clock;
    PluginJob job(data);
    CPlugin_lftagApp app(clock);
    const PluginResultCode result = app.StartPlugin(job.record());
    EXPECT_EQ(app.EndPlugin(), 0);
    return result;
}

} // namespace

TEST(LftagTest, WritesTheCardNumberAndHandsBackTheUid)
{
    // BIT chooses the format: 1 writes FSK34, a missing or unreadable value counts as 0 and writes
    // FSK26, and 7 is refused. Numbers are read from their leading digits, so "77abc" is card 77.
    // The UID is read before the write, which is why the two cases that fail at writing still hand
    // it back, while those that fail earlier leave the results empty.
    const struct
    {
        const char *name;
        QByteArray settings;
        Inputs inputs;
        PluginResultCode expected;
        QString journal;
        QStringList results;
    } cases[] = {
        {"34-bit card", Q5Tag, {{{u"BIT"_s, u"1"_s}, {u"FACILITY"_s, u"12"_s}, {u"CARD"_s, u"3456"_s}}},
         PLUGIN_SUCCESS, u"FSK34 type=3 facility=12 card=3456\n"_s, {u"E05A1C3B7F"_s}},
        {"missing inputs write 26-bit zeros", Q5Tag, {}, PLUGIN_SUCCESS, u"FSK26 type=3 facility=0 card=0\n"_s,
         {u"E05A1C3B7F"_s}},
        {"text that is no number reads as 0", Q5Tag, {{{u"BIT"_s, u"x"_s}, {u"CARD"_s, u"77abc"_s}}},
         PLUGIN_SUCCESS, u"FSK26 type=3 facility=0 card=77\n"_s, {u"E05A1C3B7F"_s}},
        {"UID on the second try, tag late", Q5Tag + "FailUidRequests=1\nTagArrivesAfter=3\n", {}, PLUGIN_SUCCESS,
         u"FSK26 type=3 facility=0 card=0\n"_s, {u"E05A1C3B7F"_s}},
        {"BIT 7 writes nothing and fails", Q5Tag, {{{u"BIT"_s, u"7"_s}}}, PLULGIN_F_ENCODING_FAIL, {},
         {u"E05A1C3B7F"_s}},
        {"write failing on both tries", Q5Tag + "FailWrites=100000\n", {}, PLULGIN_F_WRITE_FAIL, {},
         {u"E05A1C3B7F"_s}},
        {"wrong tag in the field: NOT MATCHED", "Reader=LF Reader USB 0001\nTagType=9\nUid=01020304\n", {},
         PLUGIN_GENERAL_FAIL, {}, {}},
        {"no tag within five seconds", "Reader=LF Reader USB 0001\nTagType=3\nTagArrivesAfter=100000\n", {},
         PLUGIN_GENERAL_FAIL, {}, {}},
        {"no reader", "Reader=\n", {}, PLUGIN_GENERAL_FAIL, {}, {}},
        {"garbled settings are no reader", "\x01\x02garbage\n==\nTagType=abc\n", {}, PLUGIN_GENERAL_FAIL, {}, {}},
        {"reader mode refused twice", Q5Tag + "FailReaderMode=2\n", {}, PLUGIN_GENERAL_FAIL, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set up before the job runs and made anew for each case, so the journal holds this case's
        // write alone.
        LfReaderSettings reader(c.settings);
        EncodingData data = jobData(0, c.inputs);
        EXPECT_EQ(runJob(data), c.expected);
        EXPECT_EQ(reader.journal(), c.journal);
        EXPECT_EQ(data.results, c.results);
    }
}

TEST(LftagTest, CardTypeIndexChoosesTheTransponder)
{
    // Index 1 looks for tag type 9 and index 2 for type 12, as index 0 does for type 3 in the test
    // above.
    const struct
    {
        int index;
        QByteArray settings;
        PluginResultCode expected;
    } cases[] = {
        {1, "Reader=R\nTagType=9\nUid=0102030405060708\n", PLUGIN_SUCCESS},
        {2, "Reader=R\nTagType=12\nUid=0A0B0C0D\n", PLUGIN_SUCCESS},
        // Index 3 leaves the transponder type 0, which no tag matches.
        {3, "Reader=R\nTagType=3\nUid=E05A1C3B7F\n", PLUGIN_GENERAL_FAIL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        LfReaderSettings reader(c.settings);
        EncodingData data = jobData(c.index, {});
        EXPECT_EQ(runJob(data), c.expected);
    }
}

// The plug-in library of the program folder, with the reader library beside it.
TEST(LftagPluginTest, RunsThroughThePluginManager)
{
    LfReaderSettings reader(Q5Tag);
    ScopedPluginManager manager;
    manager->setProgramFolder(TestPaths::programDir());
    manager->RefreshPluginMenus();
    // Every library the program ships loads: none is refused for a missing symbol.
    EXPECT_TRUE(manager->scanProblems().isEmpty()) << manager->scanProblems().join(u'\n').toStdString();
    const QString name = u"TRV Encoding Sample"_s;

    // GetCardData appends and never clears the list: the entry put in beforehand stays first, and
    // two calls add the three names twice, seven entries in all.
    QStringList cardTypes = {u"kept"_s};
    ASSERT_EQ(manager->GetCardData(name, {}, &cardTypes), 0);
    ASSERT_EQ(manager->GetCardData(name, {}, &cardTypes), 0);
    EXPECT_EQ(cardTypes, (QStringList{u"kept"_s, u"Q5"_s, u"ATA5575"_s, u"SIC7888"_s, u"Q5"_s, u"ATA5575"_s,
                                      u"SIC7888"_s}));

    // BIT 3 selects the 37-bit format, which the journal shows as FSK37.
    EncodingData data = jobData(0, {{{u"BIT"_s, u"3"_s}, {u"FACILITY"_s, u"200"_s}, {u"CARD"_s, u"123456"_s}}});
    // PluginReady has to succeed before the start, and PluginRelease follows even if the start
    // failed, as that check does not end the test.
    ASSERT_EQ(manager->PluginReady(name, {}), 0);
    EXPECT_EQ(manager->PluginStart(name, &data), PLUGIN_SUCCESS);
    EXPECT_EQ(manager->PluginRelease(name), 0);
    EXPECT_EQ(data.results, QStringList{u"E05A1C3B7F"_s});
    EXPECT_EQ(reader.journal(), u"FSK37 type=3 facility=200 card=123456\n"_s);
}
