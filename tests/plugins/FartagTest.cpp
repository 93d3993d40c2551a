/*
 * Checks the UHF card plug-in at three depths: the frame and hex-text helpers on plain byte
 * arrays, the encoding job against simulated readers, and the built library run through the
 * plug-in manager. The job tests go through the fixture's run(), which leaves the outcome in
 * m_data, while a simulated reader keeps the tag memory and the last password it was sent. Tests
 * can so compare the result code, the EPC handed back and what reached the tag. A reader object
 * has to outlive the job, because its device path is the port the job opens.
 */
#include "FakeUhfReader.h"
#include "PluginManagerFakes.h"

#include "encoding/PluginJob.h"
#include "plugins/fartag/CPlugin_fartagApp.h"
#include "plugins/fartag/HexBytes.h"
#include "plugins/fartag/RcpFrame.h"
#include "TestPaths.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Qt::StringLiterals;
using Bytes = RcpFrame::Bytes;

namespace {

// Builds the whole frame with its checksum, because FrameScanner hands frames out in that form and
// the tests compare them byte for byte.
Bytes frame(uint8_t code, const Bytes &payload)
{
    return RcpFrame::withCrc(RcpFrame::packet(0x01, code, payload));
}

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Every reader wait shortened five-fold, so a job takes about a second.
class FastClock : public PluginClock
{
public:
    void sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration / 5); }
    // Shrinks by the same factor as sleep(), so a limit still spans as many sleeps as at full
    // speed. The division is on whole milliseconds: 4 ms becomes 0.
    std::chrono::milliseconds waitLimit(std::chrono::milliseconds duration) const override { return duration / 5; }
};

} // namespace

TEST(RcpFrameTest, CrcIsCcittFalse)
{
    const char check[] = "123456789";
    // 0x29B1 is the well-known check value of this CRC for these nine digits. The length 9 leaves
    // out the string's closing zero byte.
    EXPECT_EQ(RcpFrame::crc16(reinterpret_cast<const uint8_t *>(check), 9), 0x29B1);
    const Bytes good = frame(0x29, {1, 2, 3});
    EXPECT_TRUE(RcpFrame::crcValid(good.data(), good.size()));
}

TEST(RcpFrameTest, ScannerFindsFramesAndStepsOverWhatIsNone)
{
    const Bytes first = frame(0x29, {'A', 'B'});
    const Bytes empty = frame(0xFF, {});
    Bytes badEnd = frame(0x46, {0x00});
    // Five header bytes and one payload byte come first, so the end mark sits at index 6.
    badEnd[6] = 0x7D;
    Bytes badCrc = frame(0x46, {0x00});
    badCrc.back() ^= 0x01;
    // A preamble whose length the ring can never hold, followed by a good frame.
    const Bytes oversized = {0xBB, 0x01, 0x29, 0x13, 0x88, 0x00, 0x00, 0x00};
    // The last three streams carry a false length. The cut head takes the next frame's preamble as
    // its low length byte, 0x00BB or 187, and must not hold back the frames behind it. In the bad
    // frame the length 0x0A covers exactly the ten bytes of the good frame, and a 0x00 stands
    // where the end mark belongs, so the search has to resume inside the rejected bytes.
    const struct
    {
        const char *name;
        Bytes stream;
        size_t ringOffset; // bytes pushed and taken before, to move the frame round the ring's end
        std::vector<Bytes> expected;
    } cases[] = {
        {"junk before the preamble", join({{0x00, 0x7E, 0x12}, first}), 0, {first}},
        {"bad end mark", join({badEnd, first}), 0, {first}},
        {"bad crc dropped, next frame found", join({badCrc, empty}), 0, {empty}},
        {"frame wrapped round the ring", first, FrameScanner::RingSize - 4, {first}},
        {"zero payload is a whole frame", empty, 0, {empty}},
        {"oversized length", join({oversized, first}), 0, {first}},
        // Neither may cost the answers after it.
        {"cut frame head", join({{0xBB, 0x01, 0x29, 0x00}, first, empty}), 0, {first, empty}},
        {"noise with a preamble and a length", join({{0xBB, 0x00, 0x00, 0x00, 0x05}, first, empty}), 0,
         {first, empty}},
        {"frame inside a bad frame", join({{0xBB, 0x01, 0x29, 0x00, 0x0A}, first, {0x00}}), 0, {first}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FrameScanner scanner;
        std::vector<Bytes> found;
        const auto collect = [&found](const Bytes &f) { found.push_back(f); };
        // Zeros hold no preamble, so the scan drops them and only the position in the ring moves.
        // With RingSize - 4 the ten-byte frame starts four bytes before the ring's end and its
        // other six wrap round.
        const Bytes filler(c.ringOffset, 0x00);
        scanner.push(filler.data(), filler.size());
        scanner.scan(collect);
        ASSERT_TRUE(found.empty());
        // In two pieces, as a port delivers it.
        const size_t half = c.stream.size() / 2;
        scanner.push(c.stream.data(), half);
        // For the lone ten-byte frame this scan sees five bytes, a header without its payload, and
        // must keep them for the next push.
        scanner.scan(collect);
        scanner.push(c.stream.data() + half, c.stream.size() - half);
        scanner.scan(collect);
        EXPECT_EQ(found, c.expected);
    }
}

TEST(RcpFrameTest, HexTextToBytes)
{
    // A byte ends after two digits or at the first character that is no hex digit, so "1 2" gives
    // two bytes and the single F of "a5F" becomes 0x0F.
    const struct
    {
        const char *text;
        Bytes expected;
    } cases[] = {
        {"41 42\t43\r\n", {0x41, 0x42, 0x43}},
        {"a5F", {0xA5, 0x0F}},
        {"1 2", {0x01, 0x02}},
        {"zz4x1", {0x04, 0x01}},
        {"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseHexBytes(c.text), c.expected);
    }
    // 600 digits would make 300 bytes; the result is cut at 254.
    EXPECT_EQ(ParseHexBytes(std::string(600, 'F')).size(), 254u);
}

class FartagJobTest : public ::testing::Test
{
protected:
    // Starts from fresh data, so one test can run several jobs. With an empty key the password
    // comes from the setting.
    PluginResultCode run(const std::vector<std::string> &ports, const QString &value, const QString &key = {},
                         const std::string &setting = "5A3C7E19")
    {
        m_data = EncodingData();
        EncField input = item(u"NAME"_s, value);
        input.key = key;
        m_data.inputs.push_back(input);
        m_data.outputs.push_back(item(u"EPC"_s));
        PluginJob job(m_data);
        CPlugin_fartagApp app(m_clock);
        const PluginResultCode result = app.StartPlugin(job.record(), ports, setting);
        app.EndPlugin();
        return result;
    }

    FastClock m_clock;
    EncodingData m_data;
};

TEST_F(FartagJobTest, FindsTheReaderOnTheSecondPortWritesAndReadsBack)
{
    FakeUhfReader silent(FakeUhfReader::Behaviour::Silent);
    FakeUhfReader reader;
    const struct
    {
        const char *name;
        QString value;
        Bytes memory; // what the tag holds afterwards
    } cases[] = {
        {"even length", u"AB12"_s, {'A', 'B', '1', '2'}},
        {"odd length padded with '0', compared on its own length", u"XYZ"_s, {'X', 'Y', 'Z', '0'}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run({silent.device(), reader.device()}, c.value), PLUGIN_SUCCESS);
        EXPECT_EQ(reader.memory(), c.memory);
        EXPECT_EQ(m_data.results, QStringList{u"E2801160600002054A1B2C3D"_s});
        EXPECT_EQ(reader.lastPassword(), 0x5A3C7E19u);
    }
}

TEST_F(FartagJobTest, TheInputKeyIsTheAccessPassword)
{
    FakeUhfReader reader;
    EXPECT_EQ(run({reader.device()}, u"K1"_s, u"0badF00d"_s), PLUGIN_SUCCESS);
    EXPECT_EQ(reader.lastPassword(), 0x0BADF00Du);
    // Five digits are no complete password: the job fails and does not fall back to the setting.
    EXPECT_EQ(run({reader.device()}, u"K1"_s, u"12345"_s), PLULGIN_F_ENCODING_FAIL);
}

TEST_F(FartagJobTest, FailuresEndWithTheirCodes)
{
    FakeUhfReader altered(FakeUhfReader::Behaviour::AltersMemory);
    FakeUhfReader silent(FakeUhfReader::Behaviour::Silent);
    FakeUhfReader vanishing(FakeUhfReader::Behaviour::VanishesOnWrite);
    // Used by the oversized case alone, so its empty memory at the end proves that case wrote
    // nothing.
    FakeUhfReader reader;
    // Without an answering reader the job ends in PLUGIN_GENERAL_FAIL; once a reader has answered,
    // a failure is PLULGIN_F_ENCODING_FAIL.
    const struct
    {
        const char *name;
        std::vector<std::string> ports;
        QString value;
        PluginResultCode expected;
    } cases[] = {
        {"read-back differs", {altered.device()}, u"HELLO"_s, PLULGIN_F_ENCODING_FAIL},
        {"silent reader ends at the wait limit", {silent.device()}, u"HELLO"_s, PLUGIN_GENERAL_FAIL},
        {"no ports", {}, u"HELLO"_s, PLUGIN_GENERAL_FAIL},
        {"a device that cannot be opened is passed over", {"/nonexistent/ttyS9"}, u"HELLO"_s, PLUGIN_GENERAL_FAIL},
        {"the device goes away mid-job", {vanishing.device()}, u"HELLO"_s, PLULGIN_F_ENCODING_FAIL},
        {"a value longer than one write carries", {reader.device()}, QString(255, u'V'), PLULGIN_F_ENCODING_FAIL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.ports, c.value), c.expected);
    }
    // The oversized value never reached the tag.
    EXPECT_TRUE(reader.memory().empty());
}

// The plug-in library of the program folder, run by the plug-in manager on a reader
// found through the serial port list.
TEST(FartagPluginTest, RunsThroughThePluginManager)
{
    FakeUhfReader reader;
    ASSERT_FALSE(reader.device().empty());
    setenv("VANTA_SERIAL_PORTS", ("/nonexistent/ttyS0;" + reader.device()).c_str(), 1);
    ScopedPluginManager manager;
    manager->setProgramFolder(TestPaths::programDir());
    manager->RefreshPluginMenus();
    const QString name = u"UHF Card Encoding Sample"_s;
    int inUserList = 0;
    ASSERT_NE(manager->GetPlugin(name, &inUserList), nullptr);
    EXPECT_EQ(inUserList, 1);

    EncodingData data;
    data.inputs.push_back(item(u"NAME"_s, u"CARD-0042"_s));
    data.outputs.push_back(item(u"EPC"_s));
    ASSERT_EQ(manager->PluginReady(name, {}), 0);
    const PluginResultCode result = manager->PluginStart(name, &data);
    // Release and unsetenv come before the result is checked, so a failed start still unwinds
    // both.
    EXPECT_EQ(manager->PluginRelease(name), 0);
    unsetenv("VANTA_SERIAL_PORTS");
    EXPECT_EQ(result, PLUGIN_SUCCESS);
    EXPECT_EQ(data.results, QStringList{u"E2801160600002054A1B2C3D"_s});
    // Nine characters are padded with one '0' to an even ten.
    EXPECT_EQ(reader.memory(), Bytes({'C', 'A', 'R', 'D', '-', '0', '0', '4', '2', '0'}));
    // The program's setting holds the access password.
    EXPECT_EQ(reader.lastPassword(), 0x5A3C7E19u);
}
