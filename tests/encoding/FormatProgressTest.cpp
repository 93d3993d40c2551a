/*
 * Tests the progress display of a card format from both ends. One test runs an RFEncoder against a
 * simulated card and compares the calls recorded on the FormatProgress interface; the other drives
 * the real window from a worker thread and delivers the GUI events by hand. The simulated reader's
 * state is static, so it is reset before each case and at the end.
 */
#include "EncoderFixtures.h"
#include "WidgetShot.h"

#include "encoding/RFEncoder.h"
#include "encoding/ui/FormatProgressWindow.h"
#include "foundation/Places.h"
#include "foundation/controls/ui/CFormatDlg.h"
#include "foundation/controls/ui/CTextProgressCtrl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <chrono>
#include <future>
#include <thread>

namespace {

// Records what a format asks of its progress window.
class RecordingProgress : public FormatProgress
{
public:
    void open() override { calls.append(QStringLiteral("open")); }
    void setPercent(int percent) override { calls.append(QString::number(percent)); }
    void close() override { calls.append(QStringLiteral("close")); }
    QStringList calls;
};

} // namespace

TEST(FormatProgressTest, FormatOverwritesTheRangeAndAlwaysClosesTheWindow)
{
    TempFolder program;
    Places::setProgramFolderForTests(program.path());
    struct Case {
        const char *name;
        QString key;
        int32_t code;
        QStringList calls;
    };
    // The item covers blocks 4 to 7, so four writes give steps of 25 after the opening 0. When the
    // first write is refused no step follows, but close still comes.
    const Case cases[] = {
        {"formatted", QString(), 0, QString::fromLatin1("open 0 25 50 75 100 close").split(QLatin1Char(' '))},
        {"refused write", QStringLiteral("A0A1A2A3A4A5"), PLULGIN_F_WRITE_FAIL,
         QString::fromLatin1("open 0 close").split(QLatin1Char(' '))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CardInReader::reset();
        SimContactlessCard card(SimContactlessCard::Kind::Ultralight, QByteArray::fromHex("04A1B2C3D4E580"), {});
        CardInReader::card = &card;
        // Puts non-zero bytes into block 5 beforehand, so the zeros found there later can only
        // come from the format.
        card.transmit(QByteArray::fromHex("FFD6000504") + "junk", SimContactlessCard::Reader::Standard);
        EncodingData data;
        data.transceive = &CardInReader::transceive;
        data.inputs = {{QStringLiteral("N"), QStringLiteral("x"), c.key, 4, 7, 1, 0}};
        EncInfo settings;
        settings.kind = EncInfo::KindContactless;
        settings.cardType = 4;
        settings.format = 1;
        RecordingProgress progress;
        RFEncoder encoder(&progress);
        ASSERT_EQ(encoder.SetData(&data, settings, 0, 0), 1);
        // The hook answers update commands, FF D6, with the error status 69 82 and passes other
        // answers through unchanged.
        if (c.code != 0) // the card refuses every write
            CardInReader::rewrite = [](const QByteArray &command, const QByteArray &answer) {
                return command.startsWith(QByteArray::fromHex("FFD6")) ? QByteArray::fromHex("6982") : answer;
            };
        EXPECT_EQ(encoder.StartEncoding(), c.code);
        EXPECT_EQ(progress.calls, c.calls);
        if (c.code == 0) {
            EXPECT_EQ(card.block(5), QByteArray(4, '\0'));
            EXPECT_EQ(card.block(4).left(2), QByteArray("x\xFE")) << "then the field was written";
        }
    }
    CardInReader::reset();
    Places::setProgramFolderForTests({});
}

// The worker never waits for the window: the GUI thread is blocked while the format
// runs, and the window shows what was asked once it runs again.
TEST(FormatProgressTest, WindowFollowsTheWorkerThroughTheGuiThread)
{
    QWidget mainWindow;
    mainWindow.resize(800, 600);
    FormatProgressWindow window(&mainWindow);
    std::promise<void> done;
    auto finished = done.get_future();
    std::thread worker([&] {
        window.open();
        window.setPercent(40);
        done.set_value();
    });
    // This thread handles no events until the worker is done, so a call that waited for the GUI
    // thread would never let the promise be fulfilled.
    EXPECT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    worker.join();
    EXPECT_EQ(window.window(), nullptr) << "made off the GUI thread";
    // Delivers the queued requests without an event loop; only now is the window made and set to
    // 40.
    QCoreApplication::sendPostedEvents();
    ASSERT_NE(window.window(), nullptr);
    EXPECT_EQ(window.window()->progress()->pos(), 40);
    EXPECT_FALSE(WidgetShot::save(window.window(), QStringLiteral("format_progress_40")).isNull());

    window.close();
    QCoreApplication::sendPostedEvents();
    // A plain sendPostedEvents outside an event loop leaves deferred deletes queued, so that event
    // type has to be asked for by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.window(), nullptr);
}
