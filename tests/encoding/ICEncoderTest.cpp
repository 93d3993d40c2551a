/*
 * Tests the contact-chip encoder, which turns the command texts of its inputs into bytes, sends
 * them through the transceive callback and logs the answers, then fills outputs with the chip's
 * answer-to-reset. The fixture's tests use CardInReader's callback, which records the commands.
 * The ATR tests use a simulated printer, since that value comes through its function table, and
 * the last test joins both paths through the bridge. Inputs run before outputs, and a failing
 * input ends the run.
 */
#include "EncoderFixtures.h"
#include "LogCapture.h"

#include "encoding/HexText.h"
#include "encoding/ICEncoder.h"

#include <gtest/gtest.h>

namespace {

// A transmit item is type 2 with the command text in the value slot; the key, blocks and size stay
// unset.
EncField transmit(const QString &command)
{
    return {QStringLiteral("APDU"), command, QString(), 0, 0, 2, 0};
}

EncField atrOutput(int type = 2, int size = 1)
{
    return {QStringLiteral("ATR"), QString(), QString(), 0, 0, type, size};
}

class ICEncoderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CardInReader::reset();
        CardInReader::chip = &m_chip;
        m_data.transceive = &CardInReader::transceive;
    }
    // CardInReader keeps a pointer to m_chip in static state, so it has to be dropped before the
    // fixture is destroyed.
    void TearDown() override { CardInReader::reset(); }

    SimContactChip m_chip{QByteArray::fromHex("3B021450"), QByteArray("1234")};
    EncodingData m_data;
};

} // namespace

TEST_F(ICEncoderTest, CommandTextsBecomeBytesOrFailTheItem)
{
    struct Case {
        const char *text;
        int32_t code;
        const char *sent; // hex, when sent
    };
    // Spaces and letter case do not matter, so three spellings send the same seven bytes. An odd
    // digit count, a tab, an empty text or a letter beyond F fails before a command goes out.
    const Case cases[] = {
        {"00 A4 04 00 02 3F 00", 0, "00A40400023F00"},
        {"00a40400023f00", 0, "00A40400023F00"},
        {"  00A4 0400 023F00 ", 0, "00A40400023F00"},
        {"00A", PLULGIN_F_ENCODING_FAIL, nullptr},
        {"00\tA4", PLULGIN_F_ENCODING_FAIL, nullptr},
        {"", PLULGIN_F_ENCODING_FAIL, nullptr},
        {"0G", PLULGIN_F_ENCODING_FAIL, nullptr},
    };
    ICEncoder encoder(&m_data, nullptr, nullptr, 5);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        CardInReader::commands.clear();
        QString response;
        EXPECT_EQ(encoder.TransmitApdu(QString::fromLatin1(c.text), response), c.code);
        if (c.sent) {
            ASSERT_EQ(CardInReader::commands.size(), 1);
            EXPECT_EQ(CardInReader::commands.first().toHex().toUpper(), QByteArray(c.sent));
            EXPECT_EQ(response, QStringLiteral("90 00"));
        } else {
            EXPECT_TRUE(CardInReader::commands.isEmpty());
        }
    }
}

TEST_F(ICEncoderTest, ZeroByteAnswerIsAnEmptyResponse)
{
    CardInReader::rewrite = [](const QByteArray &, const QByteArray &) { return QByteArray(); };
    ICEncoder encoder(&m_data, nullptr, nullptr, 5);
    // Seeded so that an untouched response would show; an answer of no bytes counts as success
    // with an empty text.
    QString response = QStringLiteral("stale");
    EXPECT_EQ(encoder.TransmitApdu(QStringLiteral("0084000008"), response), 0);
    EXPECT_EQ(response, QString());
}

TEST_F(ICEncoderTest, FirstFailingInputStopsBeforeAnyOutput)
{
    // The middle item is of type 1, not a transmit. It fails after one command was sent, so the
    // third item stays unsent although its text is valid, and the output gets no result.
    m_data.inputs = {transmit(QStringLiteral("00A40400")), {QStringLiteral("X"), QStringLiteral("00"), {}, 0, 0, 1, 0},
                     transmit(QStringLiteral("00B00000 02"))};
    m_data.outputs = {atrOutput()};
    ICEncoder encoder(&m_data, nullptr, nullptr, 5);
    EXPECT_EQ(encoder.StartEncoding(), PLULGIN_F_ENCODING_FAIL);
    EXPECT_EQ(CardInReader::commands.size(), 1);
    EXPECT_TRUE(m_data.results.isEmpty());
}

TEST_F(ICEncoderTest, PinDataNeverReachesTheLog)
{
    LogCapture logs;
    // Commands 00 20 and 00 24 carry PIN data. In the log the first keeps its header and length
    // while its four data bytes become asterisks; the third command writes ordinary data and is
    // logged whole.
    m_data.inputs = {transmit(QStringLiteral("00 20 00 01 04 31 32 33 34")),
                     transmit(QStringLiteral("00 24 00 01 08 31323334 35363738")),
                     transmit(QStringLiteral("00 D6 00 00 02 AA BB"))};
    ICEncoder encoder(&m_data, nullptr, nullptr, 5);
    EXPECT_EQ(encoder.StartEncoding(), 0);
    const QString log = logs.encoderLog();
    EXPECT_TRUE(log.contains(QStringLiteral("VALUE=00 20 00 01 04 ** ** ** **"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("FIELD SUCCESS: NAME=APDU ENCODING=TRANSMIT VALUE=00 D6 00 00 02 AA BB "
                                            "RESPONSE=90 00 TYPE=2 START=0 END=0 BLOCK_APPLIED=FALSE CODE=0")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("31 32 33 34"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("3536"))) << log.toStdString();
}

// The answer-to-reset comes from the printer's SDK, not from the transceive callback.
TEST(ICEncoderAtrTest, AnswerToResetFromTheSimulatedPrinter)
{
    struct Case {
        const char *atr;
        int32_t code;
        const char *text;
    };
    const Case cases[] = {
        {"3B0214509000", 0, "3B021450"},  // 90 00 is dropped
        {"3B021450", 0, "3B021450"},
        {"9000", PLULGIN_F_READ_FAIL, ""}, // nothing left
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.atr);
        SimulatedPrinter printer(QStringLiteral("ContactAtr=%1\nContactChip=1").arg(QLatin1String(c.atr)));
        EncodingData data;
        // The second item has the wrong type and the third the wrong size. The fourth still gets
        // its text, so unlike an input, a failed output does not stop the ones after it: the run
        // ends with two results and a failure code.
        data.outputs = {atrOutput(), atrOutput(1, 1), atrOutput(2, 0), atrOutput()};
        ICEncoder encoder(&data, &printer.table, nullptr, 5);
        QString text;
        EXPECT_EQ(encoder.ReadAtr(text), c.code);
        EXPECT_EQ(text, QLatin1String(c.text));
        if (c.code == 0) {
            // Outputs only: one read; the ATR for each transmit item asking for it.
            EncodingData outputsOnly;
            outputsOnly.outputs = data.outputs;
            ICEncoder once(&outputsOnly, &printer.table, nullptr, 5);
            // The journal keeps growing and the ReadAtr above is already in it, so the count is
            // taken as a difference. The two served outputs share one read.
            const int readsBefore = int(printer.journal().count(QStringLiteral("VantaCommEx_IC_GetATR")));
            EXPECT_EQ(once.StartEncoding(), PLULGIN_F_ENCODING_FAIL) << "the items of another kind or size fail";
            EXPECT_EQ(printer.journal().count(QStringLiteral("VantaCommEx_IC_GetATR")) - readsBefore, 1);
            EXPECT_EQ(outputsOnly.results, QStringList({QLatin1String(c.text), QLatin1String(c.text)}));
        }
    }
}

TEST(ICEncoderAtrTest, NoTableOrUnknownDeviceTypeGivesMinusOne)
{
    EncodingData data;
    QString text;
    EXPECT_EQ(ICEncoder(&data, nullptr, nullptr, 5).ReadAtr(text), -1);
    VantaComm2Table unloaded;
    EXPECT_EQ(ICEncoder(&data, &unloaded, nullptr, 5).ReadAtr(text), -1);
    EXPECT_EQ(ICEncoder(&data, &unloaded, nullptr, 0).ReadAtr(text), -1);
}

TEST(HexTextTest, ConvertsOnlyEvenRunsOfHexDigits)
{
    QByteArray bytes;
    EXPECT_TRUE(HexTextToBytes(QStringLiteral("0a Ff"), bytes));
    EXPECT_EQ(bytes, QByteArray::fromHex("0AFF"));
    // Spaces alone count as no digits, 0x00 fails on its x, and the last text holds only non-ASCII
    // characters.
    for (const char *bad : {"", " ", "0", "0x00", "\xEF\xBC\x90\xEF\xBC\x90"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(HexTextToBytes(QString::fromUtf8(bad), bytes));
    }
}

// Through the simulated printer library and the contact bridge: the PIN opens the
// chip's file, what was written reads back, and the journal shows no PIN.
TEST(ICEncoderAtrTest, EncodesThroughTheSimulatedContactStation)
{
    SimulatedPrinter printer(QStringLiteral("ContactChip=1\nContactChipPin=31323334"));
    uint8_t atr[64] = {};
    ASSERT_EQ(printer.table.callDevice(printer.table.m_pfnICPowerOn, 1, 64, atr), 0);
    EncodingData data;
    // The bridge finds the printer engine by this handle, so the callback fails with another one,
    // as the end of the test shows.
    data.engineHandle = SimulatedPrinter::Pid;
    data.transceive = &TransceiveBridge::ICTransmitCallback;
    // The second command writes 41 44 41 and the third asks for three bytes back, so its answer is
    // 41 44 41 followed by the status 90 00.
    data.inputs = {transmit(QStringLiteral("00 20 00 01 04 31 32 33 34")), transmit(QStringLiteral("00D6000003 414441")),
                   transmit(QStringLiteral("00 B0 00 00 03"))};
    data.outputs = {atrOutput()};
    LogCapture logs;
    ICEncoder encoder(&data, &printer.table, nullptr, 5);
    EXPECT_EQ(encoder.StartEncoding(), 0);
    EXPECT_TRUE(logs.encoderLog().contains(QStringLiteral("RESPONSE=41 44 41 90 00"))) << logs.encoderLog().toStdString();
    EXPECT_EQ(data.results.size(), 1);
    EXPECT_TRUE(printer.journal().contains(QStringLiteral("command=0020000104********"))) << printer.journal().toStdString();
    EXPECT_FALSE(printer.journal().contains(QStringLiteral("31323334")));

    data.engineHandle = SimulatedPrinter::Pid + 1;
    QString response;
    EXPECT_EQ(ICEncoder(&data, &printer.table, nullptr, 5).TransmitApdu(QStringLiteral("00A40400"), response), -1)
        << "no engine has that handle";
}
