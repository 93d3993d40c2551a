/*
 * Drives RFEncoder against a simulated contactless card and checks what lands in the card's
 * blocks, what reads back and which code comes out. A test fills an EncodingData with fields to
 * write and read, hands it to SetData together with the settings, then calls StartEncoding, which
 * leaves the texts it read in the data's results. The fixture's encoders reach the card through a
 * static CardInReader, shared between tests and therefore reset before and after each one. The
 * last test stands outside the fixture and goes through a simulated printer library and the
 * transceive bridge instead.
 */
#include "EncoderFixtures.h"
#include "LogCapture.h"

#include "encoding/RFEncoder.h"

#include "foundation/Places.h"

#include <gtest/gtest.h>

namespace {

using Card = SimContactlessCard;

const QByteArray kUid = QByteArray::fromHex("04A1B2C3D4E580");
// Twelve hex digits, so a key of 6 bytes. Fields with an empty key also open cards made with it,
// because the encoder then falls back to the default key of the settings.
const QString kKey = QStringLiteral("3B9A61C2E7D4");

// The braces in the body fill EncField by position, in the order name, value, key, start, end,
// type, size, which differs from the parameter order here. A new or moved member in EncField would
// shift values silently wherever the types still convert. Start defaults to 1 because block 0 of a
// Classic card holds the manufacturer's data.
EncField input(const QString &value, int type = 1, const QString &key = {}, int start = 1, int end = -1)
{
    return {QStringLiteral("NAME"), value, key, start, end, type, 0};
}

// The size also selects what is read: with type 1, the tests get the stored text for size 0 and
// the card's UID in hex for size 1.
EncField output(int type, int size = 0, const QString &key = {}, int start = 1, int end = -1)
{
    return {QStringLiteral("OUT"), QString(), key, start, end, type, size};
}

// Gives each test a fresh settings folder, data and settings. The encoder gets the address of
// m_data and puts its results there, so a test can change fields between encoders and read the
// results straight from the member.
class RFEncoderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The card, reader and rewrite hook are static and would otherwise leak in from an earlier
        // test.
        CardInReader::reset();
        Places::setProgramFolderForTests(m_program.path()); // default settings: no file
        m_data.transceive = &CardInReader::transceive;
    }
    void TearDown() override
    {
        CardInReader::reset();
        Places::setProgramFolderForTests({});
    }

    // An encoder over a card whose kind the profile fixes.
    void useCard(Card &card, int32_t kind, const QString &reader = QStringLiteral("Corvel PICC Reader"))
    {
        // Only the address of the caller's card is kept, so the card must outlive the encoding.
        // The reader name goes both to the simulation and to the encoder's data; if the two
        // differed, the encoder would speak one command set and the simulated reader another.
        CardInReader::card = &card;
        CardInReader::reader = Card::readerNamed(reader);
        m_data.readerName = reader;
        m_settings.kind = EncInfo::KindContactless;
        m_settings.cardType = kind;
    }
    // The two zeros stand where the bytes from the answer to reset go. They can be zero because
    // useCard has fixed the card kind; tests of detection call SetData directly with real bytes.
    int setData(RFEncoder &encoder) { return encoder.SetData(&m_data, m_settings, 0, 0); }

    TempFolder m_program;
    EncodingData m_data;
    EncInfo m_settings;
};

} // namespace

// A text is laid out in 16-byte blocks from block 1 and closed by an FE byte, with every fourth
// block passed over as a sector trailer. For 81 characters, 80 fill blocks 1, 2, 4, 5 and 6; block
// 7 is a trailer, so the last character opens block 8 and FE follows at offset 1.
TEST_F(RFEncoderTest, StringsFillClassicDataBlocksAndSkipTrailers)
{
    struct Case {
        const char *name;
        QString value;
        QList<int> fullBlocks;
        int feBlock;
    };
    const Case cases[] = {
        {"16 characters", QString(16, QLatin1Char('a')), {1}, 2},
        {"81 characters", QString(81, QLatin1Char('b')), {1, 2, 4, 5, 6}, 8},
        {"empty", QString(), {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Card card(Card::Kind::Classic1K, kUid, QByteArray::fromHex(kKey.toLatin1()));
        useCard(card, 1);
        m_data.inputs = {input(c.value)};
        m_data.outputs = {output(1)};
        RFEncoder encoder;
        ASSERT_EQ(setData(encoder), 1);
        EXPECT_EQ(encoder.StartEncoding(), 0);
        for (int block : c.fullBlocks)
            EXPECT_EQ(card.block(block), QByteArray(16, c.value.isEmpty() ? '\0' : char(c.value[0].unicode()))) << block;
        // FE sits at the length modulo 16. When that is 0 it needs a block of its own: 16
        // characters fill block 1 and FE opens block 2, while an empty text puts FE at the start
        // of block 1.
        EXPECT_EQ(uint8_t(card.block(c.feBlock)[c.value.size() % 16 == 0 ? 0 : int(c.value.size() % 16)]), 0xFE);
        // Bytes 6 to 9 of a trailer hold the access conditions, between the two keys. Overwriting
        // them with text could lock the whole sector.
        EXPECT_EQ(card.block(3).mid(6, 4), QByteArray::fromHex("FF078069")) << "the trailer is untouched";
        EXPECT_EQ(m_data.results, QStringList{c.value}) << "what was written reads back";
    }
}

TEST_F(RFEncoderTest, KeysAreCheckedAndNeverLogged)
{
    LogCapture logs;
    Card card(Card::Kind::Classic1K, kUid, QByteArray::fromHex(kKey.toLatin1()));
    struct Case {
        const char *name;
        QString key;
        int32_t code;
    };
    const Case cases[] = {
        {"the default key from the settings", QString(), 0},
        {"the card's key", kKey, 0},
        {"10 digits", QStringLiteral("3B9A61C2E7"), PLULGIN_F_INVALID_KEY},
        {"not hexadecimal", QStringLiteral("3B9A61C2E7DZ"), PLULGIN_F_INVALID_KEY},
        // The reader answers the failed authentication 63 00, which counts as passed;
        // the card then refuses the write.
        {"another key", QStringLiteral("A0A1A2A3A4A5"), PLULGIN_F_WRITE_FAIL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useCard(card, 1);
        m_data.inputs = {input(QStringLiteral("x"), 1, c.key)};
        m_data.outputs.clear();
        RFEncoder encoder;
        ASSERT_EQ(setData(encoder), 1);
        EXPECT_EQ(encoder.StartEncoding(), c.code);
    }
    // The log is read after the loop, so it covers the accepted keys as well as the rejected ones.
    const QString log = logs.encoderLog();
    // LENGTH counts the hex digits given, while EXPECTED_BYTES counts bytes, so 10 digits stand
    // against 6 bytes, which would be 12 digits.
    EXPECT_TRUE(log.contains(QStringLiteral("INVALID KEY FORMAT: CARD=0 LENGTH=10 EXPECTED_BYTES=6"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("KEY=************]"))) << log.toStdString();
    // Keys are searched for both as plain digits and as spaced pairs, since a dump of the command
    // bytes would print them with spaces. The last entry is the too short key, which is also the
    // beginning of two others, so a partly masked key would be caught too.
    for (const QString &secret : {kKey, QStringLiteral("3B 9A 61 C2 E7 D4"), QStringLiteral("A0A1A2A3A4A5"),
                                  QStringLiteral("A0 A1 A2 A3 A4 A5"), QStringLiteral("3B9A61C2E7")})
        EXPECT_FALSE(log.contains(secret, Qt::CaseInsensitive)) << secret.toStdString();
}

TEST_F(RFEncoderTest, UrlPrefixesBecomeUriCodes)
{
    struct Case {
        const char *url;
        int code;
        const char *body;
    };
    const Case cases[] = {
        {"http://www.kalvio.example/a", 1, "kalvio.example/a"},
        {"https://www.kalvio.example", 2, "kalvio.example"},
        {"https://kalvio.example/id", 4, "kalvio.example/id"},
        {"ftp://files.example", 0, "ftp://files.example"},
        {"HTTPS://www.example", 0, "HTTPS://www.example"}, // case-sensitive
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        Card card(Card::Kind::Ntag213, kUid, {});
        useCard(card, 11);
        // Type 3 is a URL. It starts at page 4 because pages 0 to 3 of these tags hold the UID,
        // lock bytes and capability container.
        m_data.inputs = {input(QString::fromLatin1(c.url), 3, {}, 4)};
        RFEncoder encoder;
        ASSERT_EQ(setData(encoder), 1);
        ASSERT_EQ(encoder.StartEncoding(), 0);
        const QByteArray body(c.body);
        // The outer length covers D1, 01, the payload length, 55 and the code plus the body, hence
        // 5 more; the payload length covers the code plus the body, hence 1 more. For the first
        // URL the body has 16 characters, giving lengths 21 and 17 and 23 bytes in total.
        const QByteArray expected = QByteArray::fromHex("03") + char(body.size() + 5) + QByteArray::fromHex("D101")
                                    + char(body.size() + 1) + char(0x55) + char(c.code) + body;
        // Pages are 4 bytes, so the loop may collect more than expected: 23 bytes take six pages,
        // and the one byte left over must be 0.
        QByteArray written;
        for (int page = 4; written.size() < expected.size(); ++page)
            written += card.block(page);
        EXPECT_EQ(written.left(expected.size()), expected);
        EXPECT_TRUE(written.mid(expected.size()).count('\0') == written.size() - expected.size()) << "rest of the page is 0";
    }
}

TEST_F(RFEncoderTest, UrlTooLongForOneByteLengthsWritesNothing)
{
    Card card(Card::Kind::Ntag215, kUid, {});
    useCard(card, 12);
    m_data.inputs = {input(QStringLiteral("https://") + QString(250, QLatin1Char('u')), 3, {}, 4)};
    RFEncoder encoder;
    ASSERT_EQ(setData(encoder), 1);
    EXPECT_EQ(encoder.StartEncoding(), PLULGIN_F_ENCODING_FAIL);
    EXPECT_EQ(card.block(4), QByteArray(4, '\0'));

    // One character less gives 249 + 5 = 254, or FE, the largest length one byte can carry.
    m_data.inputs = {input(QStringLiteral("https://") + QString(249, QLatin1Char('u')), 3, {}, 4)};
    RFEncoder fits;
    ASSERT_EQ(setData(fits), 1);
    EXPECT_EQ(fits.StartEncoding(), 0);
    EXPECT_EQ(card.block(4).left(2), QByteArray::fromHex("03FE"));
}

TEST_F(RFEncoderTest, StartBlockOnATrailerIsRefusedOnlyOnClassic)
{
    Card classic(Card::Kind::Classic1K, kUid, {});
    useCard(classic, 1);
    m_data.inputs = {input(QStringLiteral("x"))};
    RFEncoder onClassic;
    ASSERT_EQ(setData(onClassic), 1);
    // Three separate reasons for refusal: block 3 is a trailer, block 64 lies past the last block,
    // 63, and an end of 3 comes before the start of 4.
    EXPECT_EQ(onClassic.SetBlock(3, -1), 0);
    EXPECT_EQ(onClassic.SetBlock(64, -1), 0);
    EXPECT_EQ(onClassic.SetBlock(4, 3), 0);

    Card ultralight(Card::Kind::Ultralight, kUid, {});
    useCard(ultralight, 4);
    RFEncoder onUltralight;
    ASSERT_EQ(setData(onUltralight), 1);
    // Ultralight has no trailers, so page 3 passes here. An end of -1 is accepted, and endBlock()
    // then gives 0.
    EXPECT_EQ(onUltralight.SetBlock(3, -1), 1);
    EXPECT_EQ(onUltralight.startBlock(), 3);
    EXPECT_EQ(onUltralight.endBlock(), 0);
}

// A failing output normally ends the encoding with no results. With RF_completeAll the later
// outputs are still read, and the failed one leaves an empty string so that positions in results
// keep matching positions in outputs. The return code reports the failure in both cases.
TEST_F(RFEncoderTest, CompleteAllKeepsEveryOutputInItsPlace)
{
    Card card(Card::Kind::Classic1K, kUid, QByteArray::fromHex(kKey.toLatin1()));
    useCard(card, 1);
    m_data.inputs = {input(QStringLiteral("Ada"))};
    m_data.outputs = {output(1, 0, {}, 40), output(1, 1)}; // block 40 holds nothing: 40 is valid, reads ""
    m_data.outputs[0].type = 7;                            // a kind outputs cannot have
    {
        RFEncoder stopsAtFirst;
        ASSERT_EQ(setData(stopsAtFirst), 1);
        EXPECT_EQ(stopsAtFirst.StartEncoding(), PLULGIN_F_ENCODING_FAIL);
        EXPECT_TRUE(m_data.results.isEmpty());
    }
    // The spaces around "yes" are deliberate: the value must count as set despite them. The file
    // has to exist before the next encoder is set up, as the first one ran on the defaults.
    m_program.write(QStringLiteral("VANTA_Lumidesk.ini"), "[ENCODING]\r\nRF_completeAll= yes \r\n");
    RFEncoder completeAll;
    ASSERT_EQ(setData(completeAll), 1);
    EXPECT_EQ(completeAll.StartEncoding(), PLULGIN_F_ENCODING_FAIL);
    EXPECT_EQ(m_data.results, QStringList({QString(), QStringLiteral("04A1B2C3D4E580")}));
}

// With card type 0 the kind comes from two bytes of the answer to reset and, where these are
// ambiguous, from the number of readable pages. The vendor reader gives '1' for both Ultralight
// and NTAG213, so only 16 against 45 pages tells them apart.
TEST_F(RFEncoderTest, DetectionClassifiesByTheReadersAnswerToReset)
{
    struct Case {
        const char *name;
        Card::Kind kind;
        const char *reader;
        QString key;
        int32_t expectedKind;
        int32_t expectedFamily;
        int32_t blocks;
    };
    const Case cases[] = {
        {"standard 3/38 is MINI", Card::Kind::Mini, "Corvel PICC Reader", kKey, 3, 0, 20},
        {"standard 3/1 is Classic 1K", Card::Kind::Classic1K, "Corvel PICC Reader", kKey, 1, 0, 64},
        {"vendor '1' with 45 pages is NTAG213", Card::Kind::Ntag213, "DUALi DE-620", QString(), 11, 5, 45},
        {"vendor '1' with 16 pages is Ultralight", Card::Kind::Ultralight, "DUALi DE-620", QString(), 4, 0, 16},
        {"vendor '0' is Classic 1K", Card::Kind::Classic1K, "DUALi DE-620", kKey, 1, 0, 64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Card card(c.kind, kUid, QByteArray::fromHex(kKey.toLatin1()));
        useCard(card, 0, QString::fromLatin1(c.reader));
        m_data.inputs = {input(QStringLiteral("x"), 1, c.key)};
        // Must follow useCard, which sets the reader whose form of answer is asked for here.
        const QByteArray atr = card.answerToReset(CardInReader::reader);
        const bool vendor = CardInReader::reader == Card::Reader::Vendor;
        RFEncoder encoder;
        // The two readers place the deciding bytes differently: 12 and 14 in the standard answer,
        // 4 and the last but one in the vendor's.
        ASSERT_EQ(encoder.SetData(&m_data, m_settings, uint8_t(atr[vendor ? 4 : 12]),
                                  uint8_t(atr[vendor ? atr.size() - 2 : 14])),
                  1);
        EXPECT_EQ(encoder.kind(), c.expectedKind);
        EXPECT_EQ(encoder.family(), c.expectedFamily);
        EXPECT_EQ(encoder.blockCount(), c.blocks);
    }
}

// A reader that answers every read with data and 90 00 never ends the page count;
// the page number is one byte, so the count stops at page 255.
TEST_F(RFEncoderTest, DetectionStopsAtTheLastOneBytePage)
{
    CardInReader::rewrite = [](const QByteArray &, const QByteArray &) { return QByteArray::fromHex("01020304") + QByteArray::fromHex("9000"); };
    m_data.inputs = {input(QStringLiteral("x"))};
    m_data.readerName = QStringLiteral("Corvel PICC Reader");
    RFEncoder encoder;
    m_data.transceive = &CardInReader::transceive;
    int pages = 0;
    // Detection runs inside SetData too: it must come back.
    ASSERT_EQ(encoder.SetData(&m_data, m_settings, 3, 3), 1);
    EXPECT_EQ(encoder.DetectCard(pages, QString()), 0);
    // Pages 0 to 255 make 256. The count is handed out even though DetectCard returns 0.
    EXPECT_EQ(pages, 256);
}

// The vendor reader puts a status byte before the data and 90 00, so 90 00 alone does not mean
// success. Status 05 maps to an authentication failure; another nonzero status or a wrong length
// maps to a write or read failure, depending on the command.
TEST_F(RFEncoderTest, VendorReaderAnswersOfThreeBytesAndWrongLengths)
{
    struct Case {
        const char *name;
        std::function<QByteArray(const QByteArray &, const QByteArray &)> rewrite;
        int type; // 1 write, 0 read
        int32_t code;
    };
    // The rewrites below capture these two lambdas by reference, so they may only be called while
    // this test body runs.
    const auto isVendorWrite = [](const QByteArray &command) { return command.startsWith(QByteArray::fromHex("FD37")); };
    const auto isVendorRead = [](const QByteArray &command) { return command.startsWith(QByteArray::fromHex("FD35")); };
    const Case cases[] = {
        {"written", nullptr, 1, 0},
        {"refused write 05 90 00", [&](const QByteArray &c, const QByteArray &a) { return isVendorWrite(c) ? QByteArray::fromHex("059000") : a; }, 1, PLULGIN_F_AUTH_FAIL},
        {"failed write 01 90 00", [&](const QByteArray &c, const QByteArray &a) { return isVendorWrite(c) ? QByteArray::fromHex("019000") : a; }, 1, PLULGIN_F_WRITE_FAIL},
        {"write answer of 4 bytes", [&](const QByteArray &c, const QByteArray &a) { return isVendorWrite(c) ? QByteArray::fromHex("00009000") : a; }, 1, PLULGIN_F_WRITE_FAIL},
        {"read", nullptr, 0, 0},
        {"refused read 05 90 00", [&](const QByteArray &c, const QByteArray &a) { return isVendorRead(c) ? QByteArray::fromHex("059000") : a; }, 0, PLULGIN_F_AUTH_FAIL},
        {"read one byte short", [&](const QByteArray &c, const QByteArray &a) { return isVendorRead(c) ? a.left(a.size() - 3) + QByteArray::fromHex("9000") : a; }, 0, PLULGIN_F_READ_FAIL},
        {"read without the leading 00", [&](const QByteArray &c, const QByteArray &a) { return isVendorRead(c) ? QByteArray(1, char(1)) + a.mid(1) : a; }, 0, PLULGIN_F_READ_FAIL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Card card(Card::Kind::Classic1K, kUid, QByteArray::fromHex(kKey.toLatin1()));
        useCard(card, 1, QStringLiteral("DUALi DE-620"));
        // Assigned for every case, including the nullptr ones, so that a rewrite from the case
        // before does not stay active.
        CardInReader::rewrite = c.rewrite;
        m_data.inputs.clear();
        m_data.outputs.clear();
        (c.type == 1 ? m_data.inputs : m_data.outputs).push_back(c.type == 1 ? input(QStringLiteral("vendor")) : output(1));
        RFEncoder encoder;
        ASSERT_EQ(setData(encoder), 1);
        EXPECT_EQ(encoder.readerKind(), RFEncoder::ReaderVendor);
        EXPECT_EQ(encoder.StartEncoding(), c.code);
    }
}

TEST_F(RFEncoderTest, ResultTexts)
{
    EXPECT_EQ(RFResultText(0), QStringLiteral("SUCCESS"));
    EXPECT_EQ(RFResultText(PLULGIN_F_AUTH_FAIL), QStringLiteral("FAIL-AUTH_FAIL"));
    EXPECT_EQ(RFResultText(-1), QStringLiteral("FAIL-GENERAL_FAIL"));
    // As a signed 32-bit number this code is negative like -1, yet it must keep its own text and
    // not fall under the general failure.
    EXPECT_EQ(RFResultText(0x80000005), QStringLiteral("FAIL-COMM_FAIL"));
}

// Through the simulated printer library: power-on answer, the bridge's RFTransmit,
// and what was written read back by a second encoding; the journal holds no key.
TEST(RFEncoderEndToEndTest, EncodesAndReadsBackThroughTheSimulatedReader)
{
    TempFolder program;
    Places::setProgramFolderForTests(program.path());
    LogCapture logs;
    SimulatedPrinter printer(QStringLiteral("ContactlessCard=MIFARE_CLASSIC_1K\nContactlessReader=Corvel PICC Reader\n"
                                            "ContactlessUid=04112233445566"));
    uint8_t atr[32] = {};
    int32_t kind = -1;
    // The power-on fills the answer to reset, whose bytes 12 and 14 are passed to SetData below,
    // so it has to come first.
    ASSERT_EQ(printer.table.callDevice(printer.table.m_pfnRFPowerOn, 1, &kind, 32, atr), 0);

    EncodingData data;
    data.engineHandle = SimulatedPrinter::Pid;
    data.readerName = QStringLiteral("Corvel PICC Reader");
    data.transceive = &TransceiveBridge::RFTransmitCallback;
    data.inputs = {input(QStringLiteral("Grace Hopper"), 1, kKey, 4)};
    data.outputs = {output(1, 1)};
    EncInfo settings;
    settings.kind = EncInfo::KindContactless;
    settings.cardType = 0; // detect
    RFEncoder writer;
    ASSERT_EQ(writer.SetData(&data, settings, atr[12], atr[14]), 1);
    EXPECT_EQ(writer.kind(), 1);
    EXPECT_EQ(writer.StartEncoding(), 0);
    EXPECT_EQ(data.results, QStringList{QStringLiteral("04112233445566")});

    // The copy still carries the writer's result, the UID. Exactly one text is expected
    // afterwards, so an encoding must replace old results, not append to them.
    EncodingData readBack = data;
    readBack.inputs.clear();
    readBack.outputs = {output(1, 0, kKey, 4)};
    RFEncoder reader;
    ASSERT_EQ(reader.SetData(&readBack, settings, atr[12], atr[14]), 1);
    EXPECT_EQ(reader.StartEncoding(), 0);
    EXPECT_EQ(readBack.results, QStringList{QStringLiteral("Grace Hopper")});

    data.engineHandle = SimulatedPrinter::Pid + 1; // no such engine
    RFEncoder elsewhere;
    // The unknown engine already fails in SetData, since detecting the card needs an exchange with
    // the reader.
    EXPECT_EQ(elsewhere.SetData(&data, settings, atr[12], atr[14]), 0);

    const QString journal = printer.journal();
    // This is the PC/SC load-key command: the 06 announces six key bytes, shown as twelve stars.
    // Requiring the masked line proves that the command was journalled, so the check for the
    // missing key below is not passed by an empty journal.
    EXPECT_TRUE(journal.contains(QStringLiteral("FF82200006************"))) << journal.toStdString();
    EXPECT_FALSE(journal.contains(kKey, Qt::CaseInsensitive));
    // Detection reads every block, trailers too; no line may show the key.
    const QString log = logs.encoderLog();
    EXPECT_TRUE(log.contains(QStringLiteral("CARD = MIFARE_CLASSIC_1K"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("3B 9A 61 C2 E7 D4"))) << log.toStdString();
    EXPECT_FALSE(log.contains(kKey)) << log.toStdString();
    Places::setProgramFolderForTests({});
}
