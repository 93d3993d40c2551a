/*
 * Runs two demonstration plug-ins from a temporary program folder and checks the pictures they
 * hand back. Three tests go through the manager, which starts the plug-in and copies its picture
 * into a work folder, so they look both at the path returned and at the files in that folder. The
 * last test loads a plug-in library itself and calls its exported functions with a completion
 * callback, to see what a worker thread delivers and when.
 */
#include "PluginManagerFakes.h"

#include "TempFolder.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <future>

using namespace Qt::StringLiterals;

namespace {

// Puts a little-endian number together from its highest byte down. The cast to uint8_t matters: a
// negative char would be sign-extended and fill the upper bits with ones.
uint32_t u32At(const QByteArray &bytes, int offset)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | uint8_t(bytes[offset + i]);
    return value;
}

// The demonstration plug-ins of the program folder in a program folder of their own.
class DemoCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Points the user's cache folder into the test's own, where the first test expects the
        // picture. It is set before a plug-in runs.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_home.path()));
        // QFile::copy() creates no folders, so plugin/Default must exist before the libraries are
        // copied.
        QDir(m_program.path()).mkpath(u"plugin/Default"_s);
        QDir(m_program.path()).mkpath(u"work"_s);
        for (const char *name : {"Plugin_demoshot.so", "Plugin_snapdemo.so"})
            ASSERT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/plugin/Default/") + QLatin1String(name),
                                    m_program.file(u"plugin/Default/"_s + QLatin1String(name))));
        // Follows the copying, so that both libraries are in place when the manager refreshes its
        // menus.
        m_manager->setProgramFolder(m_program.path());
        m_manager->RefreshPluginMenus();
    }
    void TearDown() override { qunsetenv("XDG_CACHE_HOME"); }
    // Sorted by name, so that whole lists can be compared.
    QStringList workFiles() const { return QDir(m_program.file(u"work"_s)).entryList(QDir::Files, QDir::Name); }

    ScopedPluginManager m_manager;
    TempFolder m_program;
    TempFolder m_home;
};

} // namespace

TEST_F(DemoCaptureTest, DemoShotWritesATwentyFourBitBitmapNamedByTheTime)
{
    EncodingData data;
    ASSERT_EQ(m_manager->runCaptureJob(u"Demo Shot"_s, m_program.file(u"work"_s), data), 0);
    const QFileInfo picture(data.imagePath);
    EXPECT_EQ(picture.absolutePath(), m_home.path() + u"/Demo Shot"_s) << "the user's own folder";
    EXPECT_TRUE(QRegularExpression(u"^\\d{8}_\\d{6}\\.bmp$"_s).match(picture.fileName()).hasMatch());
    // The path names the original in the user's folder; the work folder holds one copy under the
    // same file name.
    ASSERT_EQ(workFiles(), QStringList{picture.fileName()});

    QFile file(data.imagePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // 480 * 640 pixels of 3 bytes are 921600. A row has 1440 bytes, already a multiple of four, so
    // there is no padding to add.
    ASSERT_EQ(bytes.size(), 54 + 921600);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    const struct
    {
        // Each offset is read as 32 bits. At 26 that covers two 16-bit fields, the plane count 1
        // in the low half and 24 bits per pixel in the high half.
        int offset;
        uint32_t value;
    } fields[] = {{2, 921654}, {6, 0}, {10, 54}, {14, 40}, {18, 480}, {22, 640}, {26, 1 | (24 << 16)}, {30, 0}, {34, 921600}};
    for (const auto &field : fields)
        EXPECT_EQ(u32At(bytes, field.offset), field.value) << "offset " << field.offset;

    // White, with the coloured time in the middle of the picture.
    const QImage image(data.imagePath);
    ASSERT_EQ(image.size(), QSize(480, 640));
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
    int coloured = 0;
    // Searches rows 300 to 339, around the middle of the 640. Of these 19200 pixels more than 200
    // must differ from white.
    for (int x = 0; x < 480; ++x) {
        for (int y = 300; y < 340; ++y)
            coloured += image.pixel(x, y) != qRgb(255, 255, 255);
    }
    EXPECT_GT(coloured, 200);
}

TEST_F(DemoCaptureTest, TwoShotsOfOneSecondShareTheNameAndTheCopiesDoNot)
{
    // Shots until two fall within one second (a second boundary may split a pair).
    for (int attempt = 0; attempt < 5; ++attempt) {
        EncodingData first, second;
        ASSERT_EQ(m_manager->runCaptureJob(u"Demo Shot"_s, m_program.file(u"work"_s), first), 0);
        ASSERT_EQ(m_manager->runCaptureJob(u"Demo Shot"_s, m_program.file(u"work"_s), second), 0);
        // Different names mean the second changed between the shots; such a pair shows nothing, so
        // another is tried.
        if (first.imagePath != second.imagePath)
            continue;
        // The later copy must not overwrite the earlier one in the work folder, so its name gets a
        // number: x.bmp is joined by x (1).bmp.
        const QString base = QFileInfo(first.imagePath).completeBaseName();
        EXPECT_TRUE(workFiles().contains(base + u" (1).bmp"_s)) << qPrintable(workFiles().join(u", "_s));
        EXPECT_TRUE(QFileInfo(second.imagePath).isFile()) << "the second replaced the first";
        return;
    }
    // Reached only when all five pairs had different names.
    FAIL() << "no two shots within one second";
}

TEST_F(DemoCaptureTest, SnapdemoHandsBackTheStoredPhotoWhetherOrNotItIsThere)
{
    // The new program folder has no such photo until it is copied in below. The plug-in reports
    // success and this path in both cases; only the copy in the work folder depends on the file.
    const QString photo = m_program.file(u"plugin/face.bmp"_s);
    EncodingData without;
    EXPECT_EQ(m_manager->runCaptureJob(u"Snapdemo Plugin"_s, m_program.file(u"work"_s), without), 0);
    EXPECT_EQ(without.imagePath, photo);
    EXPECT_TRUE(workFiles().isEmpty()) << "nothing to copy";

    ASSERT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/plugin/face.bmp"), photo));
    EncodingData with;
    EXPECT_EQ(m_manager->runCaptureJob(u"Snapdemo Plugin"_s, m_program.file(u"work"_s), with), 0);
    EXPECT_EQ(workFiles(), QStringList{u"face.bmp"_s});
    EXPECT_EQ(QImage(m_program.file(u"work/face.bmp"_s)).size(), QSize(320, 320));
}

TEST_F(DemoCaptureTest, WithACompletionTheWorkerHandsThePictureOverThenCompletes)
{
    // Loaded by hand, because the test passes its own callback to StartPlugin.
    void *library = dlopen(QFile::encodeName(m_program.file(u"plugin/Default/Plugin_snapdemo.so"_s)).constData(),
                           RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto start = reinterpret_cast<StartPluginFunction>(dlsym(library, "StartPlugin"));
    auto end = reinterpret_cast<EndPluginFunction>(dlsym(library, "EndPlugin"));
    ASSERT_TRUE(start && end);

    // Shared by the test and the worker. The promise carries the result together with the path as
    // it stood at completion, so a path filled in later would be noticed.
    struct Completion
    {
        EncodingData data;
        std::promise<std::pair<PluginResultCode, QString>> done;
    } completion;
    PluginJob job(completion.data);
    // The lambda captures nothing; the Completion reaches it through the context pointer.
    const PluginCompletionCallback onDone = [](void *context, PluginResultCode result) {
        auto *c = static_cast<Completion *>(context);
        c->done.set_value({result, c->data.imagePath});
    };
    // Zero here only says that the job was started. Its result comes through the callback.
    EXPECT_EQ(start(onDone, &completion, job.record()), 0);
    // Taking the future after the start loses nothing, as the promise keeps a value that was set
    // earlier.
    auto answer = completion.done.get_future();
    // The limit turns a completion that never comes into a failure instead of an endless wait.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto [result, path] = answer.get();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(path, m_program.file(u"plugin/face.bmp"_s)) << "set before the completion";
    // The plug-in is ended before the library is closed, since unloading removes its code from
    // memory.
    EXPECT_EQ(end(), 0);
    dlclose(library);
}
