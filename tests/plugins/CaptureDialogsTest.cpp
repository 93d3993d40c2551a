/*
 * Runs a camera plug-in and a signature plug-in the way the host does and plays the operator in
 * their dialogs. Environment variables give the camera a series of image files and send logs and
 * pictures to folders of the test. A capture blocks while its modal dialog is open, so a test
 * first puts its clicks on a timer and then starts the capture. Some tests build a dialog
 * directly, for a screenshot or a failure that is hard to reach through the manager. The last part
 * checks the grey bitmap conversion byte by byte.
 */
#include "PluginManagerFakes.h"

#include "plugins/camsnap/CDlgCapture.h"
#include "plugins/camsnap/FrameSource.h"
#include "plugins/sigpad/CSigDlg.h"
#include "plugins/sigpad/SignatureBitmap.h"
#include "platform/readers/SigningCanvas.h"

#include "../database/DialogShots.h"
#include "TempFolder.h"
#include "TestPaths.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A flat colour changes little under JPEG compression, which lets the camera test compare with a
// small tolerance.
const QColor FrameColour(40, 120, 200);

// An image sequence standing in for a camera: count flat frames of one colour.
QString writeFrames(const TempFolder &folder, int count)
{
    QImage frame(64, 48, QImage::Format_RGB888);
    frame.fill(FrameColour);
    // The number is padded to three digits, frame_000.png, frame_001.png and so on, to fit the
    // %03d of the returned pattern.
    for (int i = 0; i < count; ++i)
        frame.save(folder.file(QStringLiteral("frame_%1.png").arg(i, 3, 10, QLatin1Char('0'))));
    return folder.file(u"frame_%03d.png"_s);
}

// Sets an environment variable for the length of a test; its earlier value (or its
// absence) comes back afterwards.
class ScopedEnvironment
{
public:
    // The name is kept as a pointer, so it must outlive this object; the callers here pass string
    // literals.
    ScopedEnvironment(const char *name, const QByteArray &value) : m_name(name)
    {
        // qgetenv() gives an empty array both for an empty variable and for an absent one, so
        // presence is asked separately.
        if (qEnvironmentVariableIsSet(name))
            m_earlier = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        // No stored value means the variable was absent, so it is removed rather than set to
        // empty.
        if (m_earlier)
            qputenv(m_name, *m_earlier);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the variable a second time, at a moment nobody expects.
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_earlier;
};

// Once the plug-in's dialog is up, does what the operator would in it.
void whenDialogShows(std::function<void(QDialog *)> act, int afterMs = 300)
{
    // Call this before the call that opens the dialog: the timer fires inside the dialog's own
    // event loop. The action is captured by copy because this function has returned by then. The
    // timer fires once, so a dialog that is not up after afterMs gets no action.
    QTimer::singleShot(afterMs, [act] {
        // A plug-in creates its dialog itself and the test holds no pointer to it, so the dialog
        // is looked up as the active modal window.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog)
            act(dialog);
    });
}

// Finds a button by its object name, which is a number written as text. An unknown name does
// nothing here and shows up only in the outcome of the test.
void click(QDialog *dialog, const char *id)
{
    if (auto *button = dialog->findChild<QPushButton *>(QString::fromLatin1(id)))
        button->click();
}

// Draws one stroke from left to right with the left button held. The height follows a sawtooth, 40
// + x % 40: x = 30 gives 70, x = 40 falls back to 40, x = 50 gives 50.
void sign(QWidget *canvas)
{
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(20, 60));
    for (int x = 30; x < 300; x += 10)
        QTest::mouseMove(canvas, QPoint(x, 60 + (x % 40) - 20));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(300, 70));
}

// Gives each test a plug-in manager working on the built program folder, with folders of its own
// for logs, work, frames and pictures. The order of the members matters: they are destroyed in
// reverse, so the manager goes first, then the variables are restored, and the folders they point
// to go last.
class CapturePluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder has to be set before the refresh, which works on the folder the manager knows
        // at that moment.
        m_manager->setProgramFolder(TestPaths::programDir());
        m_manager->RefreshPluginMenus();
    }
    // The camera is the manager's default capture entry; other plug-ins go by name.
    PluginResultCode capture(const QString &name, EncodingData &data)
    {
        PluginEntry *entry = name == u"camsnap"_s ? &m_manager->m_defaultCapture : m_manager->GetPlugin(name, nullptr);
        // A plug-in that is not ready ends the capture with its own code; it is neither started
        // nor released.
        const PluginResultCode ready = m_manager->PluginReady(entry, m_work.path());
        if (ready != 0)
            return ready;
        const PluginResultCode result = CPluginManager::PluginStart(entry, &data);
        // Release must succeed after a failed or cancelled start as well, so it is checked before
        // the result is handed on.
        EXPECT_EQ(CPluginManager::PluginRelease(entry), 0);
        return result;
    }

    // The folders and the variables outlive the manager, which still logs while it goes.
    TempFolder m_logs;
    TempFolder m_work;
    TempFolder m_frames;
    TempFolder m_temp;
    // Uses the path of m_logs, so it has to be declared after that folder.
    ScopedEnvironment m_logFolder{"VANTA_LOG_DIR", QFile::encodeName(m_logs.path())};
    // The capture plug-ins leave each picture in a private folder of the temporary
    // folder for the host to read: keep those in the test's own.
    ScopedEnvironment m_tempFolder{"TMPDIR", QFile::encodeName(m_temp.path())};
    ScopedPluginManager m_manager;
};

} // namespace

TEST_F(CapturePluginTest, CameraCaptureHandsBackTheFrameAsJpeg)
{
    // The log exists but is empty: its first line gets the byte-order mark.
    QFile(m_logs.file(u"camsnap.log"_s)).open(QIODevice::WriteOnly);
    ScopedEnvironment frames("VANTA_CAMERA_FRAMES", QFile::encodeName(writeFrames(m_frames, 60)));
    EXPECT_EQ(m_manager->m_defaultCapture.name, u"camsnap"_s);

    EncodingData data;
    // Scheduled first, since capture() does not return until the dialog closes. Button "1" takes
    // the picture.
    whenDialogShows([](QDialog *dialog) { click(dialog, "1"); });
    EXPECT_EQ(capture(u"camsnap"_s, data), PLUGIN_SUCCESS);
    const QImage picture(data.imagePath);
    ASSERT_FALSE(picture.isNull()) << data.imagePath.toStdString();
    EXPECT_TRUE(data.imagePath.endsWith(u".jpg"_s));
    // The middle of the 64 by 48 frame. Each channel may be off by 6 to allow for JPEG loss.
    const QColor centre = picture.pixelColor(32, 24);
    EXPECT_NEAR(centre.red(), FrameColour.red(), 6);
    EXPECT_NEAR(centre.green(), FrameColour.green(), 6);
    EXPECT_NEAR(centre.blue(), FrameColour.blue(), 6);

    QFile log(m_logs.file(u"camsnap.log"_s));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray bytes = log.readAll();
    ASSERT_GE(bytes.size(), 2);
    // FF FE is the byte-order mark of little-endian UTF-16.
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
    // Steps over the two bytes of the mark. The length is halved because fromUtf16() counts 16-bit
    // units: 22 bytes in the file leave 10 characters.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                            (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.contains(u"[camsnap Plugin]:: START CallOpenCVProc\r\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Dlg Close Success !!"_s));
}

TEST_F(CapturePluginTest, CameraFailuresEndWithTheirCodes)
{
    const struct
    {
        const char *name;
        QByteArray frames;
        // Rows without a click rely on the capture ending by itself.
        bool pressClose;
        PluginResultCode expected;
    } cases[] = {
        {"Close", QFile::encodeName(writeFrames(m_frames, 60)), true, PLULGIN_F_USER_CANCEL},
        {"no camera", QFile::encodeName(m_frames.file(u"none_%03d.png"_s)), false, PLULGIN_F_CAMERA_FAIL},
        {"camera stops delivering", QFile::encodeName(writeFrames(m_frames, 3)), false, PLULGIN_F_CAMERA_FAIL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one round, so the variable is restored before the next row sets its own.
        ScopedEnvironment frames("VANTA_CAMERA_FRAMES", c.frames);
        if (c.pressClose)
            whenDialogShows([](QDialog *dialog) { click(dialog, "2"); });
        EncodingData data;
        EXPECT_EQ(capture(u"camsnap"_s, data), c.expected);
        // A capture that did not succeed must not name a picture.
        EXPECT_TRUE(data.imagePath.isEmpty());
    }
}

TEST_F(CapturePluginTest, CameraPictureThatCannotBeWrittenFailsTheCapture)
{
    ScopedEnvironment frames("VANTA_CAMERA_FRAMES", QFile::encodeName(writeFrames(m_frames, 60)));
    // Built without the manager so that it can be given a folder that was never created. The
    // camera opens normally, and only the saving fails.
    CDlgCapture dialog(m_frames.file(u"missing-folder/"_s), FrameSource::create());
    ASSERT_TRUE(dialog.OnInitDialog());
    whenDialogShows([](QDialog *shown) { click(shown, "1"); });
    EXPECT_EQ(dialog.exec(), int(CDlgCapture::SaveFailed));
    EXPECT_TRUE(dialog.savedFileName().isEmpty());
}

TEST_F(CapturePluginTest, CameraDialogOnScreen)
{
    ScopedEnvironment frames("VANTA_CAMERA_FRAMES", QFile::encodeName(writeFrames(m_frames, 60)));
    shootInBothLanguages(u"camsnap_capture"_s, u"Capture Camera Image"_s, u"カメラ画像の取り込み"_s, [] {
        auto dialog = std::make_unique<CDlgCapture>(QString(), FrameSource::create());
        EXPECT_TRUE(dialog->OnInitDialog());
        // Runs the event loop for 150 ms, so the dialog can take in a frame before it is handed
        // over for the picture.
        QTest::qWait(150);
        return dialog;
    });
}

TEST_F(CapturePluginTest, SignatureSavedClearedAndClosed)
{
    EncodingData data;
    bool signedThenCleared = false;
    // The flag can be captured by reference because the timer fires during capture() below, while
    // this test body is still active.
    whenDialogShows([&signedThenCleared](QDialog *dialog) {
        // The plug-in's own copy of the canvas class: found by id, asked by property.
        auto *canvas = dialog->findChild<QWidget *>(u"1001"_s);
        sign(canvas);
        // Read before CLEAR: a canvas that ignored the mouse would be empty at the end too and
        // would pass the second check alone.
        const bool signedOnce = !canvas->property("empty").toBool();
        click(dialog, "1004"); // CLEAR
        signedThenCleared = signedOnce && canvas->property("empty").toBool();
        // CLEAR removed the first stroke, so a second one is needed for SAVE to have something to
        // store.
        sign(canvas);
        click(dialog, "1002"); // SAVE
    });
    const QString name = u"Signature Pad Sample"_s;
    ASSERT_EQ(capture(name, data), PLUGIN_SUCCESS);
    const QImage signature(data.imagePath);
    ASSERT_FALSE(signature.isNull()) << data.imagePath.toStdString();
    EXPECT_EQ(signature.size(), QSize(500, 150));
    EXPECT_EQ(signature.depth(), 8);
    EXPECT_TRUE(signedThenCleared);
    // The saved file is one the grey copy accepts: 8 bits, palette, sizes that fit.
    const QString copy = m_work.file(u"up_check.bmp"_s);
    EXPECT_EQ(ConvertSignatureBitmap(QFile::encodeName(data.imagePath).constData(), QFile::encodeName(copy).constData()),
              1);
    int inked = 0;
    // Counts the dark pixels along the middle row of the 150 rows; each comparison adds 0 or 1.
    for (int x = 0; x < signature.width(); ++x)
        inked += qGray(signature.pixel(x, 75)) < 128;
    EXPECT_GT(inked, 0) << "no stroke in the saved signature";

    whenDialogShows([](QDialog *dialog) { click(dialog, "1003"); }); // CLOSE
    // A new record, so a path left from the first capture cannot hide in it.
    EncodingData closed;
    EXPECT_EQ(capture(name, closed), PLULGIN_F_USER_CANCEL);
    EXPECT_TRUE(closed.imagePath.isEmpty());

    // Comes last because it stays in force to the end of the test, and the captures above need a
    // pad.
    ScopedEnvironment noPad("VANTA_SIGNATURE_PAD", "none");
    EncodingData noPadData;
    EXPECT_EQ(capture(name, noPadData), PLULGIN_F_DEVICE_NOT_READY);
}

TEST_F(CapturePluginTest, SignatureDialogOnScreen)
{
    shootInBothLanguages(u"sigpad_signature"_s, u"Dialog"_s, u"ダイアログ"_s, [] {
        auto dialog = std::make_unique<CSigDlg>(QString(), u"sign.bmp"_s);
        EXPECT_TRUE(dialog->padFound());
        // The dialog is shown before signing, so that the mouse events reach a visible canvas.
        dialog->show();
        sign(dialog->canvas());
        return std::unique_ptr<QDialog>(std::move(dialog));
    });
}

namespace {

// An 8-bit bitmap file of the given size whose pixels count up; fields can lie.
QByteArray bitmap8(int width, int height, int bits = 8, int claimedHeight = 0)
{
    // Bitmap rows are padded to a multiple of four bytes: a width of 5 takes 8.
    const int row = (width + 3) & ~3;
    // 54 header bytes, a palette of 256 entries of 4 bytes, then the rows. Fields not written
    // below stay zero.
    QByteArray bytes(54 + 1024 + row * height, '\0');
    // Writes 32 bits with the lowest byte first, as bitmap headers require.
    auto put32 = [&bytes](int at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, uint32_t(bytes.size()));
    // The pixels start after header and palette, 54 + 1024 = 1078.
    put32(10, 1078);
    put32(14, 40);
    put32(18, uint32_t(width));
    // A claimed height of 0 means the true one is written. Any other value changes only the
    // header, while the buffer keeps its real size.
    put32(22, uint32_t(claimedHeight ? claimedHeight : height));
    bytes[26] = 1;
    bytes[28] = char(bits);
    // In a 5 by 2 bitmap the third pixel of the second row holds 1 * 5 + 2 = 7.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bytes[1078 + y * row + x] = char(y * width + x);
    return bytes;
}

} // namespace

TEST(SignatureBitmapTest, GreyCopyOfAnEightBitBitmap)
{
    TempFolder folder;
    // Differs from the accepted bitmap in its first byte only, so nothing else can cause the
    // refusal.
    QByteArray notBm = bitmap8(5, 2);
    notBm[0] = 'X';
    const struct
    {
        const char *name;
        QByteArray source;
        int expected;
        // At 24 bits, 5 pixels take 15 bytes, padded to 16, so two rows and the header make 54 +
        // 32 = 86. A refused source leaves an empty copy.
        int copySize; // bytes of the copy
    } cases[] = {
        {"width 5: 8-byte rows to 16-byte rows", bitmap8(5, 2), 1, 54 + 2 * 16},
        {"24-bit source is not converted", bitmap8(5, 2, 24), 0, 0},
        {"not BM", notBm, 0, 0},
        {"height larger than the file holds", bitmap8(5, 2, 8, 100000), 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The rounds share both file names. The first leaves a copy of 86 bytes, so a later
        // refusal must also empty the file that is there.
        const QString source = folder.write(u"sign.bmp"_s, c.source);
        const QString copy = folder.file(u"up_sign.bmp"_s);
        EXPECT_EQ(ConvertSignatureBitmap(QFile::encodeName(source).constData(), QFile::encodeName(copy).constData()),
                  c.expected);
        QFile file(copy);
        // The copy has to exist after a refusal as well, if only with no bytes in it.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_EQ(bytes.size(), c.copySize);
        if (c.expected != 1)
            continue;
        // Header fields of the copy: bits per pixel at 28, start of the pixels at 10, image size
        // at 34, file size at 2. These values are below 256, so the lowest byte is enough.
        EXPECT_EQ(uint8_t(bytes[28]), 24);
        EXPECT_EQ(uint8_t(bytes[10]), 54);
        EXPECT_EQ(uint8_t(bytes[34]), 32); // image size: 2 rows of 16
        EXPECT_EQ(uint8_t(bytes[2]), 86);
        // Second row, third pixel: value 7 as three equal bytes; the row ends with a zero.
        EXPECT_EQ(bytes.mid(54 + 16 + 6, 3), QByteArray("\x07\x07\x07", 3));
        EXPECT_EQ(bytes[54 + 15], '\0');
        const QImage grey(copy);
        EXPECT_EQ(grey.size(), QSize(5, 2));
    }
}
