/*
 * Sends raw command bytes to a simulated contactless card and a contact chip and compares each
 * answer, which ends in a two-byte status. The helpers at the top build the commands from block
 * numbers, keys and data. A card remembers the loaded key, the authenticated sector and its block
 * contents between commands, so the order load key, authenticate, then read or write matters
 * within a test. The last test goes through the engine with a printer from a device file and
 * checks that the key stays out of the journal.
 */
#include "simulators/printersdk/SdkResultCodes.h"
#include "simulators/printersdk/ApduText.h"
#include "simulators/printersdk/SimContactChip.h"
#include "simulators/printersdk/SimContactlessCard.h"
#include "simulators/printersdk/SimEngine.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using Card = SimContactlessCard;

// Seven bytes long; the tag test works out page 0 from the first three.
const QByteArray kUid = QByteArray::fromHex("04A1B2C3D4E580");
const QByteArray kKey = QByteArray::fromHex("3B9A61C2E7D4");

// The blanks only group the bytes for reading and are dropped before decoding.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QByteArray loadKey(const QByteArray &key)
{
    // The length byte comes from the key itself, so a six-byte key sends 06 and then the key.
    // Adding a char appends one raw byte, not a digit.
    return hex("FF 82 20 00") + char(key.size()) + key;
}

// The 05 counts the five bytes after it: 01 00, the block, 60 for key A, and 00 for the key slot,
// the same slot loadKey fills.
QByteArray authenticate(int block)
{
    return hex("FF 86 00 00 05 01 00") + char(block) + hex("60 00");
}

// Block and length take one byte each, so both must stay below 256; a length of 16 is sent as 10
// hex.
QByteArray readBlock(int block, int length)
{
    return hex("FF B0 00") + char(block) + char(length);
}

// The length byte follows the data, which lets a test send a wrong size on purpose, as the tag
// test does with eight bytes.
QByteArray writeBlock(int block, const QByteArray &data)
{
    return hex("FF D6 00") + char(block) + char(data.size()) + data;
}

} // namespace

TEST(SimCardsTest, ClassicBlocksNeedTheSectorKeyAndReadBackWhatWasWritten)
{
    Card card(Card::Kind::Classic1K, kUid, kKey);
    const QByteArray data = QByteArray("0123456789ABCDEF");
    EXPECT_EQ(card.transmit(readBlock(4, 16), Card::Reader::Standard), hex("69 82")) << "read before authentication";
    // Loading only stores the key in the reader, so even a wrong one is accepted here; the
    // mismatch shows at the authentication that follows.
    EXPECT_EQ(card.transmit(loadKey(QByteArray(6, '\xFF')), Card::Reader::Standard), hex("90 00"));
    EXPECT_EQ(card.transmit(authenticate(4), Card::Reader::Standard), hex("63 00")) << "the wrong key";
    EXPECT_EQ(card.transmit(writeBlock(4, data), Card::Reader::Standard), hex("69 82"));

    card.transmit(loadKey(kKey), Card::Reader::Standard);
    // Authentication opens a whole sector of four blocks. Block 5 lies in sector 1, blocks 4 to 7,
    // so block 4 becomes writable while block 8 in sector 2 stays closed.
    EXPECT_EQ(card.transmit(authenticate(5), Card::Reader::Standard), hex("90 00"));
    EXPECT_EQ(card.transmit(writeBlock(4, data), Card::Reader::Standard), hex("90 00"));
    EXPECT_EQ(card.transmit(readBlock(4, 16), Card::Reader::Standard), data + hex("90 00"));
    EXPECT_EQ(card.transmit(readBlock(8, 16), Card::Reader::Standard), hex("69 82")) << "block 8 is another sector";
    // The trailer keeps keys and access bits; key A never reads back.
    EXPECT_EQ(card.transmit(readBlock(7, 16), Card::Reader::Standard),
              hex("000000000000 FF078069 FFFFFFFFFFFF 9000"));
    // Blocks count from 0, so 63 is the last. The card has not authenticated for block 64 either,
    // yet answers 6A 82 and not 69 82: the range is checked before the key.
    EXPECT_EQ(card.transmit(readBlock(64, 16), Card::Reader::Standard), hex("6A 82")) << "past the card's end";
    // Opens sector 0 first, so that the refusal below comes from the block being read-only (69 86)
    // and not from a missing key (69 82).
    card.transmit(authenticate(0), Card::Reader::Standard);
    EXPECT_EQ(card.transmit(writeBlock(0, data), Card::Reader::Standard), hex("69 86")) << "manufacturer block";
}

TEST(SimCardsTest, ChangedTrailerKeysTakeEffect)
{
    Card card(Card::Kind::Mini, kUid, kKey);
    card.transmit(loadKey(kKey), Card::Reader::Standard);
    // Block 1 opens sector 0, whose trailer is block 3, the one rewritten below.
    card.transmit(authenticate(1), Card::Reader::Standard);
    const QByteArray newKey = hex("A0A1A2A3A4A5");
    // A trailer is key A, four access bytes and key B: 6 + 4 + 6 = 16 bytes, a full block.
    ASSERT_EQ(card.transmit(writeBlock(3, newKey + hex("FF078069") + newKey), Card::Reader::Standard), hex("90 00"));
    // The reader still holds the old key, so the command that worked before now fails until the
    // new key is loaded.
    EXPECT_EQ(card.transmit(authenticate(1), Card::Reader::Standard), hex("63 00"));
    card.transmit(loadKey(newKey), Card::Reader::Standard);
    EXPECT_EQ(card.transmit(authenticate(1), Card::Reader::Standard), hex("90 00"));
    // Five sectors of four blocks.
    EXPECT_EQ(card.blockCount(), 20);
}

TEST(SimCardsTest, TagPagesAreOpenButTheUidAndLockPagesAreReadOnly)
{
    struct Case {
        Card::Kind kind;
        int pages;
    };
    for (const Case c : {Case{Card::Kind::Ultralight, 16}, Case{Card::Kind::Ntag213, 45}, Case{Card::Kind::Ntag215, 135},
                         Case{Card::Kind::Ntag216, 231}}) {
        SCOPED_TRACE(c.pages);
        Card card(c.kind, kUid, kKey);
        // No key is loaded in this test: tag pages can be written and read without authentication.
        EXPECT_EQ(card.transmit(writeBlock(4, "abcd"), Card::Reader::Standard), hex("90 00"));
        EXPECT_EQ(card.transmit(readBlock(4, 4), Card::Reader::Standard), QByteArray("abcd") + hex("90 00"));
        EXPECT_EQ(card.transmit(writeBlock(2, "abcd"), Card::Reader::Standard), hex("69 86"));
        // Page 0 is three uid bytes and a check byte, the XOR of 88 with them: 88 ^ 04 = 8C, ^ A1
        // = 2D, ^ B2 = 9F.
        EXPECT_EQ(card.transmit(readBlock(0, 4), Card::Reader::Standard), hex("04 A1 B2") + char(0x88 ^ 0x04 ^ 0xA1 ^ 0xB2) + hex("90 00"));
        // Pages count from 0, so with 45 pages number 44 still answers and 45 is past the end.
        // Only the status is compared, as the page's content is not the point here.
        EXPECT_EQ(card.transmit(readBlock(c.pages - 1, 4), Card::Reader::Standard).right(2), hex("90 00"));
        EXPECT_EQ(card.transmit(readBlock(c.pages, 4), Card::Reader::Standard), hex("6A 82"));
        EXPECT_EQ(card.transmit(writeBlock(5, "abcdefgh"), Card::Reader::Standard), hex("67 00")) << "one page at a time";
        EXPECT_EQ(card.transmit(hex("FF CA 00 00 00"), Card::Reader::Standard), kUid + hex("90 00"));
    }
}

TEST(SimCardsTest, EachReaderKindSeesItsOwnAnswerToReset)
{
    struct Case {
        Card::Kind kind;
        uint8_t standardName; // byte 14 of the standard reader's ATR
        char vendorDetail;    // the vendor ATR's last byte but one
    };
    // Ultralight and Ntag213 share both values, so the answer to reset tells a tag from a Classic
    // card but not one tag kind from the other.
    const Case cases[] = {{Card::Kind::Classic1K, 1, '0'}, {Card::Kind::Classic4K, 2, '2'}, {Card::Kind::Mini, 38, '3'},
                          {Card::Kind::Ultralight, 3, '1'}, {Card::Kind::Ntag213, 3, '1'}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.standardName));
        const Card card(c.kind, kUid, kKey);
        // The same card gives two different answers; the reader kind passed in decides which.
        const QByteArray standard = card.answerToReset(Card::Reader::Standard);
        EXPECT_EQ(uint8_t(standard[12]), 3) << "ISO 14443 A part 3";
        EXPECT_EQ(uint8_t(standard[14]), c.standardName);
        const QByteArray vendor = card.answerToReset(Card::Reader::Vendor);
        EXPECT_EQ(uint8_t(vendor[4]), 1);
        EXPECT_EQ(vendor[vendor.size() - 2], c.vendorDetail);
    }
    // The reader's name alone selects the kind.
    EXPECT_EQ(Card::readerNamed(QStringLiteral("DUALi DE-620 Contactless")), Card::Reader::Vendor);
    EXPECT_EQ(Card::readerNamed(QStringLiteral("ACS ACR1281 PICC")), Card::Reader::Standard);
}

TEST(SimCardsTest, VendorCommandsReadWriteAndRefuseWithThreeBytes)
{
    Card card(Card::Kind::Classic1K, kUid, kKey);
    const QByteArray data = QByteArray("vendor-block-016");
    // The length 11 hex is 17: the block number 05 and 16 data bytes.
    const QByteArray write = hex("FD 37 00 00 11 05") + data;
    // A vendor answer puts its own result byte in front and still ends in 90 00 when it refuses,
    // so success has to be read from the first byte.
    EXPECT_EQ(card.transmit(write, Card::Reader::Vendor), hex("05 90 00")) << "no key loaded";
    EXPECT_EQ(card.transmit(write, Card::Reader::Standard), hex("6D 00")) << "a standard reader has no vendor commands";
    card.transmit(loadKey(kKey), Card::Reader::Vendor);
    // No authentication was sent: for a vendor write, loading the right key is enough.
    EXPECT_EQ(card.transmit(write, Card::Reader::Vendor), hex("00 90 00"));
    // The length 01 covers just the block number; the data comes back between the result byte and
    // the status.
    EXPECT_EQ(card.transmit(hex("FD 35 00 00 01 05"), Card::Reader::Vendor), hex("00") + data + hex("90 00"));
    EXPECT_EQ(card.transmit(hex("FE 4D FE FE"), Card::Reader::Vendor), hex("00") + kUid + hex("90 00"));
}

TEST(SimCardsTest, ContactChipKeepsItsFileBehindThePin)
{
    SimContactChip chip(hex("3B 02 14 50 90 00"), QByteArray("1234"));
    // Before the PIN is verified the file refuses a write, just as a locked card sector does.
    EXPECT_EQ(chip.transmit(hex("00 D6 00 00 02 AA BB")), hex("69 82"));
    // The last digit of 63 C2 is the number of tries left: two after one wrong PIN.
    EXPECT_EQ(chip.transmit(hex("00 20 00 01 04") + QByteArray("0000")), hex("63 C2"));
    EXPECT_EQ(chip.transmit(hex("00 20 00 01 04") + QByteArray("1234")), hex("90 00"));
    // The two bytes after D6 are the offset, here 16, and the read below uses the same one.
    EXPECT_EQ(chip.transmit(hex("00 D6 00 10 02 AA BB")), hex("90 00"));
    EXPECT_EQ(chip.transmit(hex("00 B0 00 10 02")), hex("AA BB 90 00"));
    // Eight challenge bytes plus the status make 10; the bytes themselves are not fixed, so only
    // the size is compared.
    EXPECT_EQ(chip.transmit(hex("00 84 00 00 08")).size(), 10);
    EXPECT_EQ(chip.transmit(hex("00 A4 04 00 02 3F 00")), hex("90 00"));
}

TEST(SimCardsTest, JournalTextMasksKeysAndPins)
{
    struct Case {
        const char *command;
        const char *journal;
    };
    // The header and the length byte stay readable and each byte after them becomes two stars: a
    // six-byte key gives twelve. Commands that carry no key or PIN are written out in full.
    const Case cases[] = {
        {"FF 82 20 00 06 3B 9A 61 C2 E7 D4", "FF82200006************"},
        {"00 20 00 01 04 31 32 33 34", "0020000104********"},
        {"00 24 00 01 02 31 32", "0024000102****"},
        {"FF B0 00 04 10", "FFB0000410"},
        {"00 A4 04 00", "00A40400"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(ApduText::masked(hex(c.command)), QString::fromLatin1(c.journal).remove(QLatin1Char(' ')));
    }
}

TEST(SimCardsTest, SimulatedPrinterAnswersFromItsCardsAndJournalsNoKey)
{
    TempFolder folder;
    const QString journal = folder.file(QStringLiteral("journal.log"));
    const QString deviceFile = folder.write(
        QStringLiteral("PrinterSim.ini"),
        QStringLiteral("[Simulator]\nJournal=%1\n[P]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\n"
                       "Connection=USB 0005\nContactlessCard=MIFARE_CLASSIC_1K\nContactlessReader=ACS ACR1281 PICC\n"
                       "ContactChip=1\n")
            .arg(journal)
            .toUtf8());
    SimEngine engine(SdkLibrary::Comm2, deviceFile);
    SdkHandle device = 0;
    // PrinterName and Connection from the file, joined with two blanks before the bracket.
    // openPrinter fills the handle that the later calls take.
    const std::u16string name = u"Corvel VANTA-31 Card Printer  [Connection:(USB 0005)]";
    ASSERT_EQ(engine.openPrinter("Open", &device, name.c_str(), 2), SdkCode::Success);

    uint8_t atr[32] = {};
    // Goes in as the buffer's size and comes back as the number of bytes written.
    int32_t atrLength = sizeof(atr);
    ASSERT_EQ(engine.chipPowerOn("RFPowerOn", device, true, atr, &atrLength, nullptr), SdkCode::Success);
    EXPECT_EQ(atrLength, 20);
    EXPECT_EQ(atr[14], 1) << "MIFARE Classic 1K for a standard reader";

    auto send = [&](const QByteArray &command) {
        uint8_t response[300] = {};
        int32_t length = sizeof(response);
        // The length must be reset to the full buffer for each command, since the call overwrites
        // it with the answer's length. EXPECT is used because a fatal check cannot stand in a
        // lambda that returns a value.
        EXPECT_EQ(engine.transmit("RFTransmit", device, true, int32_t(command.size()),
                                  reinterpret_cast<const uint8_t *>(command.constData()), &length, response),
                  SdkCode::Success);
        return QByteArray(reinterpret_cast<const char *>(response), length);
    };
    // These three answers are not checked one by one; if a step fails, the read below does not
    // return the data.
    send(loadKey(kKey));
    send(authenticate(1));
    send(writeBlock(1, "persisted-16byte"));
    EXPECT_EQ(send(readBlock(1, 16)), QByteArray("persisted-16byte") + hex("90 00"));

    // The engine is still alive here, so the journal must already be on disk without waiting for
    // it to close.
    QFile file(journal);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Shows first that the key command was journaled at all; without this, an empty journal would
    // pass the next check.
    EXPECT_TRUE(text.contains(QStringLiteral("command=FF82200006************"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("3B9A61C2E7D4"), Qt::CaseInsensitive)) << text.toStdString();
}
