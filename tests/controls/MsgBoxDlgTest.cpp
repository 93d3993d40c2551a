// The printer error box: its two layouts (Retry and Cancel, or a single OK), how it
// ends, the detail area that opens and closes, and which status texts it shows.

#include "foundation/controls/ui/CMsgBoxDlg.h"
#include "foundation/controls/ui/ControlIds.h"

#include "foundation/texts/TextTables.h"

#include "WidgetShot.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Printer texts that say which family was asked and with which values.
class FakePrinterTexts : public PrinterStatusTexts
{
public:
    QString familyAnswer; // empty: the family knows no text for the status

    // Doesn't go through answer(), so the message for a result code stays the same whatever
    // familyAnswer holds.
    QString GetErrorToString(std::int64_t code) const override { return QStringLiteral("Result %1").arg(code); }
    QString VANTA_GetErrorToString(std::int64_t s) const override { return answer(QStringLiteral("VANTA %1").arg(s)); }
    QString VANTA31_GetErrorToString(std::int64_t s) const override { return answer(QStringLiteral("VANTA31 %1").arg(s)); }
    // Echoes its four values in the order received, which lets a test see how the caller arranged
    // the status record.
    QString VANTA32_GetErrorToString(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) const override
    {
        return answer(QStringLiteral("VANTA32 %1 %2 %3 %4").arg(a).arg(b).arg(c).arg(d));
    }
    QString VANTA60_GetErrorToString(std::int64_t s) const override { return answer(QStringLiteral("VANTA60 %1").arg(s)); }
    QString VANTA60X_GetErrorToString(std::int64_t s) const override { return answer(QStringLiteral("VANTA60X %1").arg(s)); }
    QString VANTA71_GetErrorToString(std::int64_t a, std::int64_t b) const override
    {
        return answer(QStringLiteral("VANTA71 %1 %2").arg(a).arg(b));
    }

private:
    // The test is isNull, not isEmpty. A null familyAnswer echoes the call with its values; an
    // empty but non-null one is returned as it is and plays a family without a text for the
    // status.
    QString answer(const QString &called) const { return familyAnswer.isNull() ? called : familyAnswer; }
};

// Publishes the general message M0102 for each test and takes it away afterwards. The texts object
// is a member because the dialogs are constructed with it and must not outlive it.
class MsgBoxDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto maps = std::make_shared<TextMaps>();
        // The doubled backslashes store the line break as four visible characters, a backslash
        // with r and a backslash with n. The m0102 member holds the real control characters, so a
        // match proves that the escapes were turned into a line break on the way.
        maps->messages.insert(QByteArrayLiteral("M0102"), QStringLiteral("Check the printer.\\r\\nThen try again."));
        TextTables::instance().publish(maps);
    }
    void TearDown() override { TextTables::instance().resetForTests(); }

    FakePrinterTexts texts;
    const QString m0102 = QStringLiteral("Check the printer.\r\nThen try again.");
};

struct Geometry
{
    QSize dialog;
    QRect detail, retry, cancel, edit;
    // The defaulted comparison goes through every member, so one EXPECT_EQ covers the dialog size
    // and all four controls.
    bool operator==(const Geometry &) const = default;
};

Geometry geometryOf(CMsgBoxDlg &d)
{
    // The values must follow the declaration order of Geometry. Child rectangles are relative to
    // the dialog, so moving the window doesn't alter them; that is why the window position is
    // checked separately.
    return {d.size(), d.detailButton()->geometry(), d.retryButton()->geometry(), d.cancelButton()->geometry(),
            d.detailEdit()->geometry()};
}

} // namespace

TEST_F(MsgBoxDlgTest, RetryAndCancelLayoutEndsWithOneOrTwo)
{
    struct Case
    {
        const char *name;
        int button; // 1 Retry, 2 Cancel, 27 Escape
        int expected;
    };
    const std::vector<Case> cases = {{"retry", 1, 1}, {"cancel", 2, 2}, {"escape", 27, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CMsgBoxDlg dialog(texts);
        // The flag and the codes are plain fields, set before show() so that the dialog has them
        // when it first appears.
        dialog.retryFlag = 1;
        dialog.resultCode = -5;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ERROR"));
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(dialog.messageLabel()->text(), QStringLiteral("Result -5"));
        EXPECT_TRUE(dialog.retryButton()->isVisible());
        EXPECT_EQ(dialog.retryButton()->text(), QStringLiteral("Retry"));
        EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
        EXPECT_FALSE(dialog.detailEdit()->isVisible());
        // Converting to std::string compares the characters; comparing two char pointers would
        // compare addresses. One picture of this layout is enough, so only the first case saves
        // it.
        if (c.name == std::string("retry"))
            WidgetShot::save(&dialog, QStringLiteral("msgbox_retry_cancel"));
        // Escape is sent to the dialog itself, not to a button, and must end it with the same
        // result as Cancel.
        if (c.button == 27)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(c.button == 1 ? dialog.retryButton() : dialog.cancelButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), c.expected);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(MsgBoxDlgTest, WithoutRetryASingleOkAtTheCancelPlaceEndsWithTwo)
{
    CMsgBoxDlg dialog(texts);
    dialog.retryFlag = 0;
    // Read before show(), so the later comparison proves that switching to the single OK doesn't
    // move the button.
    const QRect cancelPlace = dialog.cancelButton()->geometry();
    dialog.show();
    WidgetShot::save(&dialog, QStringLiteral("msgbox_ok"));
    EXPECT_FALSE(dialog.retryButton()->isVisible());
    EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.cancelButton()->geometry(), cancelPlace);
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    // The OK button is the cancel button under another caption, so it ends the dialog with 2 just
    // as Cancel does.
    EXPECT_EQ(dialog.result(), 2);
}

TEST_F(MsgBoxDlgTest, ControlsKeepTheirTemplateIds)
{
    CMsgBoxDlg dialog(texts);
    EXPECT_EQ(ControlIds::find(&dialog, 1718), dialog.detailButton());
    EXPECT_EQ(ControlIds::find(&dialog, 1), dialog.retryButton());
    EXPECT_EQ(ControlIds::find(&dialog, 2), dialog.cancelButton());
    EXPECT_EQ(ControlIds::find(&dialog, 1103), dialog.messageLabel());
    EXPECT_EQ(ControlIds::find(&dialog, 1078), dialog.detailEdit());
    // Only the presence of control 1991 is checked; the other ids are each matched to the widget
    // their accessor returns.
    EXPECT_NE(ControlIds::find(&dialog, 1991), nullptr);
}

TEST_F(MsgBoxDlgTest, DetailAreaOpensBelowAndClosesBackTwice)
{
    CMsgBoxDlg dialog(texts);
    dialog.retryFlag = 1;
    dialog.deviceType = 6;
    // 0x40 is 64 in decimal, the number expected at the end of the detail text below.
    dialog.statusRecord = MsgBoxDetail::StatusRecord{0x40};
    dialog.show();
    const Geometry first = geometryOf(dialog);
    const QPoint topLeft = dialog.pos();

    // The second round catches shifts that add up: if closing failed to take back the full 100
    // pixels, the next opening would start from the wrong place.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::mouseClick(dialog.detailButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog.detailOpen());
        const Geometry open = geometryOf(dialog);
        // Opening adds 100 pixels of height and moves the three buttons down by the same amount,
        // while the edit appears in the space they leave.
        EXPECT_EQ(open.dialog, first.dialog + QSize(0, 100));
        EXPECT_EQ(open.detail, first.detail.translated(0, 100));
        EXPECT_EQ(open.retry, first.retry.translated(0, 100));
        EXPECT_EQ(open.cancel, first.cancel.translated(0, 100));
        EXPECT_EQ(open.edit, first.edit) << "the edit keeps its place";
        EXPECT_TRUE(dialog.detailEdit()->isVisible());
        EXPECT_EQ(dialog.detailEdit()->toPlainText(), QStringLiteral("VANTA60 64"));
        EXPECT_EQ(dialog.pos(), topLeft);
        if (round == 0)
            WidgetShot::save(&dialog, QStringLiteral("msgbox_detail_open"));

        QTest::mouseClick(dialog.detailButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.detailOpen());
        EXPECT_EQ(geometryOf(dialog), first);
        EXPECT_FALSE(dialog.detailEdit()->isVisible());
    }
}

TEST_F(MsgBoxDlgTest, DetailTextComesFromTheFamilyOfTheDeviceType)
{
    struct Case
    {
        int deviceType;
        const char *expected;
    };
    const std::vector<Case> cases = {
        {1, "VANTA31 10"}, {3, "VANTA31 10"}, {5, "VANTA31 10"},
        {2, "VANTA 10"}, {4, "VANTA 10"},
        {6, "VANTA60 10"},
        {7, "VANTA60X 10"},
        {8, "VANTA71 10 11"},
        // msg1, msg2, err1, err2 go to the texts as s0 = msg1, s1 = err1, s2 = msg2, s3 = err2.
        {9, "VANTA32 10 12 11 13"}, {10, "VANTA32 10 12 11 13"}, {11, "VANTA32 10 12 11 13"},
    };
    // Four different values make any mix-up visible. For type 9, msg1=10, msg2=11, err1=12 and
    // err2=13 arrive as 10, 12, 11, 13.
    const MsgBoxDetail::StatusRecord record{10, 11, 12, 13};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.deviceType);
        // The arguments are the opening flag, the device type, the result code, the status record,
        // the texts and the last system error. Result code 0 keeps the system error line out of
        // this test.
        EXPECT_EQ(MsgBoxDetail::build(true, c.deviceType, 0, record, texts, 0), QString::fromLatin1(c.expected));
    }
    // Types just outside the range 1 to 11, and a negative one, belong to no family and get the
    // general message.
    for (int other : {0, 12, -1}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(MsgBoxDetail::build(true, other, 0, record, texts, 0), m0102);
    }
    // A short record reads its missing values as 0.
    EXPECT_EQ(MsgBoxDetail::build(true, 9, 0, MsgBoxDetail::StatusRecord{7}, texts, 0), QStringLiteral("VANTA32 7 0 0 0"));
}

TEST_F(MsgBoxDlgTest, DetailFallsBackToTheGeneralMessage)
{
    EXPECT_EQ(MsgBoxDetail::build(true, 6, 0, std::nullopt, texts, 0), m0102) << "no status record";
    // Empty but not null, so the fake returns it as the family's answer instead of echoing the
    // call.
    texts.familyAnswer = QStringLiteral("");
    EXPECT_EQ(MsgBoxDetail::build(true, 6, 0, MsgBoxDetail::StatusRecord{1}, texts, 0), m0102) << "no status text";
    // Back to null, so the fake would echo the call again. The general message in the next check
    // can then only come from the false opening flag, not from an empty answer.
    texts.familyAnswer = QString();
    EXPECT_EQ(MsgBoxDetail::build(false, 6, 0, MsgBoxDetail::StatusRecord{1}, texts, 0), m0102) << "closing reads no status";
}

TEST_F(MsgBoxDlgTest, DeviceIoFailureShowsTheSystemErrorFirst)
{
    CMsgBoxDlg dialog(texts);
    // The value doesn't fit a signed 32-bit integer as written. The cast keeps the bit pattern and
    // gives -2147483642.
    dialog.resultCode = std::int32_t(0x80000006u);
    dialog.lastError = 31;
    dialog.show();
    QTest::mouseClick(dialog.detailButton(), Qt::LeftButton);
    // QPlainTextEdit returns line breaks as a single \n, so the expected text is converted first.
    // The copy is needed because replace() changes its string in place and m0102 is const.
    EXPECT_EQ(dialog.detailEdit()->toPlainText(), QStringLiteral("GetLastError = 31\n") + QString(m0102).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(MsgBoxDetail::build(true, 0, std::int32_t(0x80000006u), std::nullopt, texts, 31),
              QStringLiteral("GetLastError = 31\r\n") + m0102);
}
