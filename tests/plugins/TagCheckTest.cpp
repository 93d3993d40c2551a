/*
 * Runs the NFC plug-in through the plug-in manager and checks the tag itself, page by page, as
 * well as the result codes. SetUp gives the manager a folder holding this one plug-in and powers
 * on the simulated card; encode() then takes a job through ready, start and release. Both the
 * plug-in and the helper tag() reach the card through TransceiveBridge, so tag() reads what the
 * plug-in wrote. The card keeps its content between the jobs of one test, and some checks build on
 * that.
 */
#include "EncoderFixtures.h"
#include "PluginManagerFakes.h"

#include "foundation/Places.h"

#include "TempFolder.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString TagPlugin = u"pellam Card Encoding Sample"_s;

// The NFC plug-in of the program folder, run by the manager on an NTAG213 in a
// simulated printer's contactless reader.
class TagCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The temporary folder holds only the library under test, so no other plug-in of the
        // program folder is loaded.
        QDir(m_program.path()).mkpath(u"plugin/User"_s);
        ASSERT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/plugin/User/Plugin_tagcheck.so"),
                                m_program.file(u"plugin/User/Plugin_tagcheck.so"_s)));
        m_manager->setProgramFolder(m_program.path());
        m_manager->RefreshPluginMenus();
        uint8_t atr[32] = {};
        int32_t kind = -1;
        // The card has to be powered on before commands are sent to it; the 32 is the size of the
        // atr buffer.
        ASSERT_EQ(m_printer.table.callDevice(m_printer.table.m_pfnRFPowerOn, 1, &kind, 32, atr), 0);
    }
    // Fills in the simulated printer's handle and reader, then runs the whole sequence. If
    // PluginReady fails, its code is returned and neither start nor release is called.
    PluginResultCode encode(EncodingData &data)
    {
        data.engineHandle = SimulatedPrinter::Pid;
        data.readerName = u"Corvel PICC Reader"_s;
        // A test that has set its own function keeps it, which is how a failing reader is brought
        // in.
        if (!data.transceive)
            data.transceive = &TransceiveBridge::RFTransmitCallback;
        const PluginResultCode ready = m_manager->PluginReady(TagPlugin, {});
        if (ready != 0)
            return ready;
        const PluginResultCode result = m_manager->PluginStart(TagPlugin, &data);
        EXPECT_EQ(m_manager->PluginRelease(TagPlugin), 0);
        return result;
    }
    // Makes one input field per value, so the length of the list decides how many inputs the
    // plug-in sees.
    static EncodingData withInputs(const QStringList &values)
    {
        EncodingData data;
        for (const QString &value : values)
            data.inputs.push_back(item(u"NAME"_s, value));
        data.outputs.push_back(item(u"UID"_s));
        return data;
    }
    // The tag's bytes from page 4 on.
    QByteArray tag(int pages)
    {
        QByteArray bytes;
        // One read returns 16 bytes, four pages of four bytes, so the page number advances by
        // four. For six pages two reads give 32 bytes, and the end is cut to 24.
        for (int page = 4; page < 4 + pages; page += 4) {
            const uint8_t command[] = {0xFF, 0xB0, 0x00, uint8_t(page), 0x10};
            uint8_t response[300];
            // Goes in as the size of the response buffer.
            int32_t length = 300;
            EXPECT_EQ(TransceiveBridge::RFTransmitCallback(SimulatedPrinter::Pid, -1, 5, command, &length, response), 0);
            bytes += QByteArray(reinterpret_cast<const char *>(response), 16);
        }
        return bytes.left(pages * 4);
    }

    ScopedPluginManager m_manager;
    TempFolder m_program;
    SimulatedPrinter m_printer{u"ContactlessCard=NTAG213\nContactlessReader=Corvel PICC Reader\n"
                               "ContactlessUid=04A1B2C3D4E5F6"_s};
};

} // namespace

TEST_F(TagCheckTest, WritesTheValueAsAnNdefTextRecordAndHandsBackTheUid)
{
    // The second byte is the record's length, seven bytes plus the text: 0x0D for the six of
    // KALVIO, 0x07 for none. FE closes the data and zeros fill the rest of its page. The cases
    // overwrite one another on the same tag, so the zeros after ABC also show that the end of
    // KALVIO is gone.
    const struct
    {
        const char *name;
        QString value;
        QByteArray expected;
    } cases[] = {
        {"six characters", u"KALVIO"_s, QByteArray::fromHex("030DD101" "09540265" "6E4B414C" "56494FFE")},
        {"three characters", u"ABC"_s, QByteArray::fromHex("030AD101" "06540265" "6E414243" "FE000000")},
        {"empty", QString(), QByteArray::fromHex("0307D101" "03540265" "6EFE0000")},
        // UTF-8, as the record's status byte says: 7 characters, 11 bytes.
        {"not ASCII", u"Zoë 日本"_s, QByteArray::fromHex("0312D101" "0E540265" "6E5A6FC3" "AB20E697" "A5E69CAC" "FE000000")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EncodingData data = withInputs({c.value});
        ASSERT_EQ(encode(data), 0);
        EXPECT_EQ(tag(int(c.expected.size() / 4)).toHex(), c.expected.toHex());
        EXPECT_EQ(data.results, QStringList{u"04A1B2C3D4E5F6"_s});
    }

    // Twenty characters: the lengths grow with the text.
    EncodingData twenty = withInputs({u"ABCDEFGHIJKLMNOPQRST"_s});
    ASSERT_EQ(encode(twenty), 0);
    const QByteArray written = tag(8);
    // 0x1b is 27, seven plus the twenty characters, and 0x17 is 23, three plus twenty.
    EXPECT_EQ(written.left(9).toHex(), QByteArray("031bd101175402656e"));
    EXPECT_EQ(written.mid(9, 20), QByteArray("ABCDEFGHIJKLMNOPQRST"));
    // Nine bytes stand before the text and twenty belong to it, so the closing byte is at index
    // 29.
    EXPECT_EQ(uint8_t(written[29]), 0xFE);
}

TEST_F(TagCheckTest, WhatCannotBeWrittenWholeIsRefusedBeforeWriting)
{
    // A known value is written first, so that even a partly written oversized value would change
    // what is read back.
    EncodingData first = withInputs({u"KALVIO"_s});
    ASSERT_EQ(encode(first), 0);
    // 36 pages of four bytes are the whole 144 bytes.
    const QByteArray before = tag(36);

    // 135 bytes and the record's 10 do not fit the 144 of an NTAG213.
    EncodingData tooLong = withInputs({QString(135, u'x')});
    EXPECT_EQ(encode(tooLong), PLULGIN_F_ENCODING_FAIL);
    EXPECT_EQ(tag(36), before) << "nothing written";
    EXPECT_TRUE(tooLong.results.isEmpty());
    // 134 fit exactly.
    EncodingData fits = withInputs({QString(134, u'y')});
    EXPECT_EQ(encode(fits), 0);

    // The plug-in takes exactly one input; none and two are both refused.
    for (const QStringList &inputs : {QStringList{}, QStringList{u"A"_s, u"B"_s}}) {
        EncodingData data = withInputs(inputs);
        EXPECT_EQ(encode(data), PLUGIN_GENERAL_FAIL) << inputs.size();
    }
}

TEST_F(TagCheckTest, AFailedWriteFailsTheEncoding)
{
    EncodingData data = withInputs({u"KALVIO"_s});
    // The reader refuses the write of page 6.
    data.transceive = [](int32_t handle, int32_t slot, int32_t length, const uint8_t *command, int32_t *responseLength,
                         uint8_t *response) -> int32_t {
        // The length is tested before the command's bytes are looked at. KALVIO fills pages 4 to
        // 7, so the refusal falls in the middle of the value; other commands go through to the
        // card.
        if (length > 3 && command[1] == 0xD6 && command[3] == 6)
            return -1;
        return TransceiveBridge::RFTransmitCallback(handle, slot, length, command, responseLength, response);
    };
    EXPECT_EQ(encode(data), PLULGIN_F_ENCODING_FAIL);
    // The UID is not handed back when a write failed.
    EXPECT_TRUE(data.results.isEmpty());
}

TEST_F(TagCheckTest, ItNamesTheThreeTagSizes)
{
    QStringList types;
    ASSERT_EQ(m_manager->GetCardData(TagPlugin, {}, &types), 0);
    EXPECT_EQ(types, (QStringList{u"NTAG 213"_s, u"NTAG 215"_s, u"NTAG 216"_s}));
    ASSERT_NE(m_manager->GetPlugin(TagPlugin, nullptr), nullptr);
    EXPECT_EQ(m_manager->GetPlugin(TagPlugin, nullptr)->type, int32_t(KALVIO_PLUGIN_TYPE_CONTACTLESS));
}
