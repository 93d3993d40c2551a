/*
 * Checks the binary records exchanged between the print manager and the engine, from their exact
 * bytes to their delivery as window messages. Small helpers build the expected bytes by hand, so
 * the layout is checked against something other than the packers themselves. Records are then
 * packed and read back, and damaged copies are given to the readers, which must refuse them. The
 * last tests send one record, which is answered before the call returns, and post one error
 * request, which waits in the queue and passes to its receiver together with its hold on the print
 * job.
 */
#include "printqueue/PrintMessages.h"
#include "printqueue/ProtocolRecords.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <functional>

using namespace ProtocolRecords;

namespace {

// Takes ints so that values from 0x80 to 0xFF can be listed without a narrowing error; each is cut
// to its low byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Low byte first, and without a terminator: callers add the two zero bytes themselves where the
// layout needs them.
QByteArray utf16(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Low byte first: 1000 becomes E8 03 00 00, and -1 becomes four FF bytes.
QByteArray le32(int32_t v)
{
    return bytes({v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, (v >> 24) & 0xFF});
}

} // namespace

// Field i of a run is card-table field i for every reader: the image fields' settings
// fields come after all of them, in the image fields' order.
TEST(ProtocolRecordsTest, ImageFieldsBringTheirConfigFieldsAfterEveryCardTableField)
{
    const QList<RunField> fields = runFields({{QStringLiteral("PHOTO"), true},
                                              {QStringLiteral("NAME"), false},
                                              {QStringLiteral("SIGN"), true},
                                              {QStringLiteral("STAFFNO"), false}});
    // The card table fields keep indexes 0 to 3 with an empty link. PHOTO_CONFIG follows at 4 and
    // SIGN_CONFIG at 5, each linked to the image field it belongs to.
    const QList<RunField> expected{{QStringLiteral("PHOTO"), {}},
                                   {QStringLiteral("NAME"), {}},
                                   {QStringLiteral("SIGN"), {}},
                                   {QStringLiteral("STAFFNO"), {}},
                                   {QStringLiteral("PHOTO_CONFIG"), QStringLiteral("PHOTO")},
                                   {QStringLiteral("SIGN_CONFIG"), QStringLiteral("SIGN")}};
    EXPECT_EQ(fields, expected);
}

TEST(ProtocolRecordsTest, FieldInfoBytesAreNamesLinksAndTwoClosingZeros)
{
    const QByteArray record = packFieldInfo({{QStringLiteral("A"), {}}, {QStringLiteral("A_CONFIG"), QStringLiteral("A")}});
    // (1+1 + 0+1 + 8+1 + 1+1 + 2) units.
    const QByteArray area = utf16(QStringLiteral("A")) + bytes({0, 0}) + bytes({0, 0}) + utf16(QStringLiteral("A_CONFIG"))
                            + bytes({0, 0}) + utf16(QStringLiteral("A")) + bytes({0, 0, 0, 0, 0, 0});
    // The header is the field count and then the length of the text area in bytes, not in
    // characters: here 2 and 32, for 16 UTF-16 units. The empty link of A still takes its own
    // terminator, otherwise the reader would pair the following names and links wrongly.
    EXPECT_EQ(record, le32(2) + le32(int32_t(area.size())) + area);
    EXPECT_EQ(area.size(), (1 + 1 + 0 + 1 + 8 + 1 + 1 + 1 + 2) * 2);
}

TEST(ProtocolRecordsTest, LongTextsAreCutToTheirFields)
{
    const QString longName(40, QLatin1Char('N'));
    // One character more than a value may have, so exactly one must be dropped.
    const QString longValue(1024, QLatin1Char('v'));
    auto fields = readFieldInfo(packFieldInfo({{longName, longName}}));
    ASSERT_TRUE(fields.ok()) << fields.message().toStdString();
    EXPECT_EQ(fields->first().name.size(), FieldTextLimit);
    EXPECT_EQ(fields->first().linkedValue.size(), FieldTextLimit);

    const QByteArray record = packFieldData({5, {longValue, QString()}});
    // Twelve bytes of header (count, row, length), then 1023 characters and their terminator, the
    // lone terminator of the empty value and one closing zero: 1026 units, 2064 bytes in all. The
    // field list closes with two zero units, this record with one.
    EXPECT_EQ(record.size(), 12 + (1023 + 1 + 0 + 1 + 1) * 2);
    auto data = readFieldData(record);
    ASSERT_TRUE(data.ok()) << data.message().toStdString();
    EXPECT_EQ(data->values, (QStringList{longValue.left(1023), QString()}));
    EXPECT_EQ(data->row, 5);
}

TEST(ProtocolRecordsTest, RecordsReadBackWhatWasPacked)
{
    const QString path = QStringLiteral("/projects/Cards/design \u00e9\u65e5.vdz");
    auto doc = readDocInfo(packDocInfo(path));
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(*doc, path);
    EXPECT_EQ(packDocInfo(path).size(), 4 + (path.size() + 1) * 2);

    // Empty values at both ends are the hard case: they exist only as terminators, and must not be
    // lost or taken for the closing zero.
    const FieldData values{7, {QString(), QStringLiteral("x"), QString()}};
    auto data = readFieldData(packFieldData(values));
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(*data, values);

    EXPECT_EQ(readFieldInfo(packFieldInfo({})).value(), QList<RunField>());
    // The second number has its top bit set, so it comes back unchanged only if no step treats it
    // as a signed value.
    EXPECT_EQ(readEngineAnnounce(packEngineAnnounce({103, 0xDEADBEEF})).value(), (EngineAnnounce{103, 0xDEADBEEF}));
    // Compared with literal bytes because a round trip alone would also pass if the packer and the
    // reader swapped two fields in the same way.
    EXPECT_EQ(packPrintResult({2, PrintMessage::RESULT_PRINTSUCCESS, 100}),
              le32(2) + le32(1) + le32(100));
    EXPECT_EQ(readPrintResult(packPrintResult({-7, 3, 131})).value(), (PrintResult{-7, 3, 131}));
    EXPECT_EQ(readTerminate(packTerminate({104, 3})).value(), (TerminateRequest{104, 3}));
    EXPECT_EQ(readInt(packInt(1)).value(), 1);
}

// A reader must refuse, with a message, every payload whose counts or lengths do not
// agree with its bytes: the engine would otherwise show rows of another shape.
TEST(ProtocolRecordsTest, ShortOrInconsistentPayloadsAreRefused)
{
    const QByteArray fieldInfo = packFieldInfo({{QStringLiteral("A"), {}}, {QStringLiteral("B"), {}}});
    const QByteArray fieldData = packFieldData({3, {QStringLiteral("a"), QStringLiteral("b")}});
    const QByteArray docInfo = packDocInfo(QStringLiteral("/d.vdz"));
    struct Case {
        const char *name;
        // The readers return different result types; each lambda reduces its own to one bool so
        // that they fit in one table.
        std::function<bool()> refused;
    };
    // Works on its own copy, so the shared records stay intact for the following cases. The count
    // is at offset 0 in both field records; the length is at 4 in the field list, at 8 in the
    // field values and at 0 in the design path.
    auto withInt = [](QByteArray record, int offset, int32_t value) {
        record.replace(offset, 4, le32(value));
        return record;
    };
    // Where a case removes the end of a record, it also corrects the length, so that only the
    // missing zeros can cause the refusal. The field list has 24 bytes, 8 of them header; without
    // its 4 closing bytes the area is 24 - 12 = 12 long. The odd design path likewise claims 15
    // bytes and has 15.
    const Case cases[] = {
        {"field list of 3 bytes", [] { return !readFieldInfo(bytes({1, 0, 0})).ok(); }},
        {"field list counting one field more", [&] { return !readFieldInfo(withInt(fieldInfo, 0, 3)).ok(); }},
        {"field list counting a negative number", [&] { return !readFieldInfo(withInt(fieldInfo, 0, -1)).ok(); }},
        {"field list length longer than the bytes", [&] { return !readFieldInfo(withInt(fieldInfo, 4, 1000)).ok(); }},
        {"field list cut by one byte", [&] { return !readFieldInfo(fieldInfo.left(fieldInfo.size() - 1)).ok(); }},
        {"field list without its closing zeros",
         [&] { return !readFieldInfo(withInt(fieldInfo.left(fieldInfo.size() - 4), 4, int32_t(fieldInfo.size() - 12))).ok(); }},
        {"field values counting one value more", [&] { return !readFieldData(withInt(fieldData, 0, 3)).ok(); }},
        {"field values length short by one unit",
         [&] { return !readFieldData(withInt(fieldData.left(fieldData.size() - 2), 8, int32_t(fieldData.size() - 14))).ok(); }},
        {"field values of 11 bytes", [&] { return !readFieldData(fieldData.left(11)).ok(); }},
        {"value of 1,024 characters",
         [] {
             // Built by hand because packFieldData would cut the text to 1,023 characters. Count,
             // length and both zero units are correct, leaving the text's length as the one thing
             // to refuse.
             QByteArray area = utf16(QString(1024, QLatin1Char('v'))) + bytes({0, 0, 0, 0});
             return !readFieldData(le32(1) + le32(2) + le32(int32_t(area.size())) + area).ok();
         }},
        {"design path with an odd length", [&] { return !readDocInfo(withInt(docInfo, 0, 15) + bytes({0})).ok(); }},
        {"design path without its terminator",
         [] { return !readDocInfo(le32(4) + utf16(QStringLiteral("ab"))).ok(); }},
        {"design path with a zero inside",
         [] { return !readDocInfo(le32(6) + bytes({'a', 0, 0, 0, 0, 0})).ok(); }},
        {"print result of 8 bytes", [] { return !readPrintResult(le32(1) + le32(2)).ok(); }},
        {"end of window of 12 bytes", [] { return !readTerminate(le32(1) + le32(2) + le32(3)).ok(); }},
        {"engine record of 4 bytes", [] { return !readEngineAnnounce(le32(1)).ok(); }},
        {"one-int record of 5 bytes", [] { return !readInt(le32(1) + bytes({0})).ok(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.refused());
    }
    auto refused = readFieldInfo(withInt(fieldInfo, 0, 3));
    EXPECT_FALSE(refused.message().isEmpty());
}

// Plays the manager's window: it keeps the last record for the test to look at and leaves other
// events to QObject.
class RecordReceiver : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (WindowMessage *m = WindowMessage::from(e)) {
            lastId = PrintMessage::recordId(*m);
            lastPayload = m->payload();
            // This number is what sendRecord returns to the sender, so the 1 expected there proves
            // that the receiver answered.
            return m->reply(1);
        }
        return QObject::event(e);
    }
    int64_t lastId = -2;
    QByteArray lastPayload;
};

TEST(ProtocolRecordsTest, RecordsTravelAsCopyDataMessagesWithTheirIds)
{
    RecordReceiver manager;
    const QByteArray record = packPrintResult({4, PrintMessage::RESULT_ERROR, 101});
    // A sent record is handled inside this call, so the receiver can be checked at once without
    // running an event loop.
    EXPECT_EQ(PrintMessage::sendRecord(&manager, PrintMessage::MID_PRINTRESULT, 0, record), 1);
    EXPECT_EQ(manager.lastId, PrintMessage::MID_PRINTRESULT);
    EXPECT_EQ(manager.lastPayload, record);
}

TEST(PrintMessagesTest, ErrorPopRequestIsTakenByItsReceiver)
{
    class EngineWindow : public QObject
    {
    public:
        bool event(QEvent *e) override
        {
            if (WindowMessage *m = WindowMessage::from(e)) {
                // Ownership moves out of the message into the window, which keeps the request
                // alive after the event is gone.
                taken = PrintMessage::takeErrorPop(*m);
                return m->reply(0);
            }
            return QObject::event(e);
        }
        std::unique_ptr<PrintMessage::ErrorPopRequest> taken;
    } engine;
    auto request = std::make_unique<PrintMessage::ErrorPopRequest>();
    const PrintJobRef job = std::make_shared<VantaPrintJob>(QStringLiteral("P"), 1001, 7);
    request->job = job;
    // Above the int32_t range; read as int32_t it is -2147483643, and the error code has to arrive
    // with all its bits.
    request->result = 0x80000005;
    ASSERT_TRUE(PrintMessage::postErrorPop(&engine, std::move(request)));
    EXPECT_EQ(engine.taken, nullptr) << "posted, not sent";
    // Delivers what is queued for this receiver, so the test needs no running event loop.
    QCoreApplication::sendPostedEvents(&engine);
    ASSERT_NE(engine.taken, nullptr);
    EXPECT_EQ(engine.taken->result, int32_t(0x80000005));
    EXPECT_EQ(engine.taken->job, job);
    // One reference is the test's own and the other is the taken request's; a third would mean
    // that delivery left a copy of the job behind.
    EXPECT_EQ(job.use_count(), 2) << "the request holds the card until it is answered";
    // Without a receiver the call reports false, so the caller learns that nobody will answer the
    // request.
    EXPECT_FALSE(PrintMessage::postErrorPop(nullptr, std::make_unique<PrintMessage::ErrorPopRequest>()));
}
