/*
 * Runs one test a second time inside a private X session and offers pixel measures for what that
 * session shows. The first run starts the X server, then the window manager, then this same binary
 * filtered to the current test. Each stage needs the display name obtained from the server, so the
 * order is fixed. An environment variable set only for the child tells the two runs apart. The
 * helpers are ended in reverse order before the child's result is checked, and the picture
 * functions work on plain images without any shared state.
 */
#include "VirtualDesktop.h"

#include "TempFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace VirtualDesktop {

namespace {

constexpr const char *kChildVariable = "KALVIO_VIRTUAL_DESKTOP";

// Ends a started helper program, asking first.
void stop(QProcess &process)
{
    // A helper that has already exited, or never started, needs no signal and no wait.
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

bool onDesktop()
{
    // Only the presence of the variable counts, not its value.
    return qEnvironmentVariableIsSet(kChildVariable);
}

// The skip and the fatal assertions return from this function only, so the calling test body goes
// on after it and must return by itself.
void runCurrentTestOnIt()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty())
        GTEST_SKIP() << "no Xvfb or openbox here (scripts/install-deps.sh installs them)";

    // The server picks a free display and writes its number once it takes clients.
    QProcess server;
    // Standard output must carry nothing but the display number; standard error stays apart for
    // the failure message.
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted(10000)) << server.errorString().toStdString();
    QByteArray number;
    const QDeadlineTimer serverDeadline(20000);
    // The number may arrive in pieces, so only the newline shows it is complete. The loop also
    // ends when the server exits or 20 seconds pass.
    while (!number.contains('\n') && server.state() == QProcess::Running && !serverDeadline.hasExpired()) {
        server.waitForReadyRead(200);
        number += server.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        stop(server);
        FAIL() << "Xvfb gave no display: " << server.readAllStandardError().toStdString();
    }
    // Output of "99\n" becomes ":99".
    const QString display = u':' + QString::fromLatin1(number.trimmed());

    // The window manager says it is ready by running a command once it manages the screen.
    TempFolder folder;
    const QString ready = folder.file(QStringLiteral("openbox-ready"));
    QProcess manager;
    QProcessEnvironment desktop = QProcessEnvironment::systemEnvironment();
    desktop.insert(QStringLiteral("DISPLAY"), display);
    manager.setProcessEnvironment(desktop);
    manager.setProcessChannelMode(QProcess::MergedChannels);
    manager.start(openbox, {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                            QStringLiteral("touch ") + ready});
    const bool managed = manager.waitForStarted(10000) && [&] {
        const QDeadlineTimer deadline(20000);
        // The wait for output serves as a pause of at most 50 ms between looks at the file.
        while (!QFileInfo::exists(ready) && manager.state() == QProcess::Running && !deadline.hasExpired())
            manager.waitForReadyRead(50);
        return QFileInfo::exists(ready);
    }();
    if (!managed) {
        // The manager is a client of the server, so it goes first.
        stop(manager);
        stop(server);
        FAIL() << "openbox did not start: " << manager.readAll().toStdString();
    }

    // This test again, alone, in the child on the desktop.
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // For TEST(Suite, Name) this gives --gtest_filter=Suite.Name.
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()));
    QProcess child;
    QProcessEnvironment environment = desktop;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {filter});
    const bool finished = child.waitForStarted(10000) && child.waitForFinished(240000);
    const QByteArray output = child.readAll();
    // Everything is stopped before the first ASSERT, which would return early and skip the orderly
    // shutdown.
    if (!finished)
        stop(child);
    stop(manager);
    stop(server);
    ASSERT_TRUE(finished) << "the run on the desktop did not end:\n" << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Exit code 0 is not enough: googletest also returns it when the filter matches nothing or the
    // test is skipped.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

QImage screenPicture(QWidget *widget)
{
    QScreen *screen = widget->screen();
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    // Window 0 stands for the whole screen, so whatever covers the widget is in the picture too.
    return screen->grabWindow(0, at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

double blackShare(const QImage &picture)
{
    // An empty picture counts as wholly black, which also avoids dividing by zero.
    if (picture.isNull() || picture.width() * picture.height() == 0)
        return 1.0;
    qint64 black = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            // Adds 1 only if all three channels are below 16: (15, 15, 15) counts, (16, 0, 0) does
            // not.
            black += qRed(p) < 16 && qGreen(p) < 16 && qBlue(p) < 16;
        }
    return double(black) / (qint64(picture.width()) * picture.height());
}

double agreement(const QImage &screen, const QImage &painted)
{
    const QImage a = screen.convertToFormat(QImage::Format_RGB32);
    const QImage b = painted.convertToFormat(QImage::Format_RGB32);
    // Pictures of different sizes are not scaled to fit; they simply count as no agreement.
    if (a.isNull() || a.size() != b.size() || a.width() * a.height() == 0)
        return 0.0;
    qint64 same = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // Channel values 100 and 123 agree, 100 and 124 do not; one channel out of range makes
            // the pixel differ.
            same += std::abs(qRed(p) - qRed(q)) < 24 && std::abs(qGreen(p) - qGreen(q)) < 24
                    && std::abs(qBlue(p) - qBlue(q)) < 24;
        }
    return double(same) / (qint64(a.width()) * a.height());
}

} // namespace VirtualDesktop
