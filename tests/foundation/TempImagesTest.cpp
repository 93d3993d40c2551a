/*
 * Checks how temporary image files are named and which of them may be deleted. Names are made
 * inside the ImageTmp folder of the current project, and the delete functions accept a path only
 * if both its name and its real folder fit. The tests therefore set up tempting files that fail
 * just one of the two conditions, then check the return value and that the file is still there.
 * The project is shared state that a fake supplies, so its life spans the calls under test.
 */
#include "foundation/ProjectPaths.h"
#include "foundation/TempImages.h"

#include "FakeProjectPaths.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

// The order of the members matters: the project's path is built from the root folder, so the root
// has to be declared first.
class TempImagesTest : public ::testing::Test
{
protected:
    void SetUp() override { QDir().mkpath(m_root.file(QStringLiteral("project/ImageTmp"))); }
    // Creates the file as well as giving its path, so a name passed through here exists on disk
    // when the delete function sees it.
    QString inTmp(const QString &name) { return m_root.write(QStringLiteral("project/ImageTmp/") + name, "x"); }

    TempFolder m_root;
    FakeProjectPaths m_project{m_root.path() + QStringLiteral("/project/")};
};

TEST_F(TempImagesTest, NamesCarryProcessThreadAndCounter)
{
    const QRegularExpression pattern(QStringLiteral("/project/ImageTmp/tempImg_(\\d+)_(\\d+)_(\\d+)\\.(png|jpg)$"));
    // The argument is a file name from which only the ending is used: PNG becomes png, and gif,
    // which is not kept, becomes jpg. MakeResizeImagePath below takes an ending instead and falls
    // back to png when it is empty.
    const auto m1 = pattern.match(Utils::MakeTempImagePath(QStringLiteral("dispatch.PNG")));
    ASSERT_TRUE(m1.hasMatch());
    EXPECT_EQ(m1.captured(4), QStringLiteral("png"));
    EXPECT_EQ(pattern.match(Utils::MakeTempImagePath(QStringLiteral("a.gif"))).captured(4), QStringLiteral("jpg"));
    EXPECT_TRUE(Utils::MakeResizeImagePath(QStringLiteral("..bmp")).endsWith(QStringLiteral(".bmp")));
    EXPECT_TRUE(Utils::MakeResizeImagePath(QString()).endsWith(QStringLiteral(".png")));
    EXPECT_EQ(Utils::GetFileExt(QStringLiteral("C:/a.b/Photo.JPEG")), QStringLiteral("jpeg"));
    EXPECT_EQ(Utils::GetFileExt(QStringLiteral("noext")), QString());

    // Names stay unique across threads.
    std::mutex mutex;
    QSet<QString> names;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // The name is made before the lock is taken, so calls from the four threads can
                // overlap. Inside the lock they would run one after another and a clash could not
                // show.
                const QString name = Utils::MakeResizeImagePath(QStringLiteral("jpg"));
                std::lock_guard lock(mutex);
                names.insert(name);
            }
        });
    // All threads have to finish before the set is read, because the check below reads it without
    // the lock.
    for (auto &thread : threads)
        thread.join();
    // Four threads make 200 names each. A repeated name would be stored once and leave fewer than
    // 800.
    EXPECT_EQ(names.size(), 800);
}

TEST_F(TempImagesTest, DeletesOnlyTemporaryFilesInsideImageTmp)
{
    const QString outside = m_root.write(QStringLiteral("project/resizeImg_1.jpg"), "keep");
    // The name begins with a prefix that is deleted inside ImageTmp, so only the folder check
    // protects this file. The link below and a dot-dot path both lead to it.
    const QString secret = m_root.write(QStringLiteral("project/Photos/preview_img_temp.png"), "keep");
    const QString normal = inTmp(QStringLiteral("photo.jpg"));
    const QString printTemp = inTmp(QStringLiteral("PRT_img_temp_1.png"));
    QFile::link(secret, m_root.file(QStringLiteral("project/ImageTmp/resizeimg_link.png")));
    const QString tmp = m_root.file(QStringLiteral("project/ImageTmp/"));

    struct Case {
        const char *name;
        QString path;
        bool removed;
    };
    // The files are created while this table is built, so they all exist before the first
    // deletion. The path ImageTmp/../resizeImg_1.jpg starts with the right folder but resolves to
    // the file kept outside it, so comparing the start of the text would not be enough.
    const Case cases[] = {
        {"automatic prefix in any letter case", inTmp(QStringLiteral("PREVIEW_IMG_TEMP_9.png")), true},
        {"resize copy", inTmp(QStringLiteral("resizeImg_1_2_3.jpg")), true},
        {"blanks around the path", QStringLiteral("  ") + inTmp(QStringLiteral("import_db_temp_4.jpg")) + QStringLiteral(" "), true},
        {"other name in the folder", normal, false},
        {"print temporary is not automatic", printTemp, false},
        {"same name in another folder", outside, false},
        {"dot-dot out of the folder", tmp + QStringLiteral("../resizeImg_1.jpg"), false},
        {"dot-dot into another folder", tmp + QStringLiteral("../Photos/preview_img_temp.png"), false},
        {"link pointing out of the folder", tmp + QStringLiteral("resizeimg_link.png"), false},
        {"missing file", tmp + QStringLiteral("resizeImg_missing.jpg"), false},
        {"empty path", QString(), false},
        {"stored backslash separators", QString(inTmp(QStringLiteral("replace_record_temp.jpg"))).replace(u'/', u'\\'), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utils::DeleteAutoTempImageFile(c.path), c.removed);
    }
    // The return value alone could be false after a file was deleted, so the files themselves are
    // checked as well.
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(secret));
    EXPECT_TRUE(QFile::exists(normal));

    EXPECT_FALSE(Utils::DeletePrintTempImageFile(normal));
    // Relies on the loop above having left this file alone. Print temporaries have a delete
    // function of their own, which in turn refuses the ordinary photo.
    EXPECT_TRUE(Utils::DeletePrintTempImageFile(printTemp));
    EXPECT_FALSE(QFile::exists(printTemp));
}

TEST_F(TempImagesTest, NoProjectDeletesNothing)
{
    const QString file = inTmp(QStringLiteral("resizeImg_1.jpg"));
    // The file lies in ImageTmp and has a deletable name, so the missing project is the only
    // reason left to refuse it. The folder is then just the relative ImageTmp/, which must not be
    // taken as permission to delete below the current folder.
    Utils::SetProjectPaths(nullptr);
    EXPECT_EQ(Utils::GetImageTmpFolder(), QStringLiteral("ImageTmp/"));
    EXPECT_FALSE(Utils::DeleteAutoTempImageFile(file));
    EXPECT_TRUE(QFile::exists(file));
}

TEST(GetFileExt, TakesTheSuffixOfTheFileNameOnly)
{
    const struct {
        const char *name;
        QString path;
        QString ext;
    } cases[] = {
        {"plain", QStringLiteral("C:/a.b/Photo.JPEG"), QStringLiteral("jpeg")},
        {"no dot", QStringLiteral("noext"), QString()},
        {"dotted folder, name without one", QStringLiteral("/a/my.photos/portrait"), QString()},
        {"dotted folder with stored backslashes", QStringLiteral("C:\\my.photos\\portrait"), QString()},
        {"dotted folder and dotted name", QStringLiteral("/a/my.photos/portrait.png"), QStringLiteral("png")},
        {"last dot of the name", QStringLiteral("/a/archive.tar.GZ"), QStringLiteral("gz")},
        {"trailing dot", QStringLiteral("/a/name."), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utils::GetFileExt(c.path), c.ext);
    }
}

// Does not use the fixture, whose SetUp creates a real ImageTmp folder where the link has to go.
TEST(TempImagesLinkedFolder, ImageTmpThatIsALinkDeletesNothing)
{
    // Were ImageTmp a link, the clean-up would delete in the link's target.
    const struct {
        const char *name;
        QString target; // relative to the test folder
    } cases[] = {
        {"link to a folder outside the project", QStringLiteral("elsewhere")},
        {"link to another folder of the project", QStringLiteral("project/Photos")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        // Writing the file first also creates the folder that the link will point to.
        const QString victim = root.write(c.target + QStringLiteral("/resizeImg_1.jpg"), "keep");
        QDir().mkpath(root.file(QStringLiteral("project")));
        ASSERT_TRUE(QFile::link(root.file(c.target), root.file(QStringLiteral("project/ImageTmp"))));
        FakeProjectPaths project(root.file(QStringLiteral("project/")));
        EXPECT_FALSE(Utils::DeleteAutoTempImageFile(root.file(QStringLiteral("project/ImageTmp/resizeImg_1.jpg"))));
        // The same file is tried through the link and by its real path. In the second case the
        // target is inside the project, so a check that asks only whether the file belongs to the
        // project would let it be deleted.
        EXPECT_FALSE(Utils::DeleteAutoTempImageFile(victim));
        EXPECT_TRUE(QFile::exists(victim));
    }
}

} // namespace
