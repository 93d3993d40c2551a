// The page pictures: the proposed names, the BMP file's header and row size, the larger
// card's band cut off, a failed write leaving no file, and the command asking side by
// side until cancelled.

#include "EditFixture.h"

#include "view/printing/PageBitmapCommand.h"

#include "foundation/controls/FileDialogService.h"

#include "RecordingPrompt.h"
#include "TempFolder.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Answers the save dialogs in turn; an empty answer cancels.
class SaveAnswers : public FileDialogService
{
public:
    QString openFile(QWidget *, const FileOpenRequest &) override { return QString(); }
    QString pickFolder(QWidget *, const QString &) override { return QString(); }
    QString saveFile(QWidget *, const FileOpenRequest &request) override
    {
        // Noted before the answer is looked up, so a dialog that is then cancelled is listed as
        // well.
        proposed.append(request.initialPath);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QStringList answers;
    QStringList proposed;
};

// Reads four bytes, lowest first, from any offset, aligned or not. The caller must make sure that
// offset + 4 does not go past the end of the array.
uint32_t u32At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<uint32_t>(bytes.constData() + offset);
}

} // namespace

// The .vdz ending is dropped in either case, while another ending such as .v stays part of the
// name. Sides 0 to 3 run page 1 front, page 1 back, page 2 front, page 2 back. Without a path
// there is no stem, and the underscore goes too.
TEST(PageBitmapTest, ProposedNames)
{
    const struct
    {
        const char *path;
        int side;
        const char *name;
    } cases[] = {
        {"/cards/card.vdz", 0, "/cards/card_p1front.bmp"}, {"/cards/card.vdz", 1, "/cards/card_p1back.bmp"},
        {"/cards/CARD.VDZ", 2, "/cards/CARD_p2front.bmp"}, {"/cards/card.v", 3, "/cards/card.v_p2back.bmp"},
        {"", 0, "p1front.bmp"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PageBitmapCommand::proposedName(QString::fromLatin1(c.path), c.side), QString::fromLatin1(c.name))
            << c.path << " " << c.side;
}

class PageBitmapOnView : public EditFixture
{
};

TEST_F(PageBitmapOnView, FileHeaderRowsAndTheLargerCardsBand)
{
    TempFolder folder;
    const QImage page = PageBitmapCommand::pageImage(design(), 0);
    ASSERT_EQ(page.size(), QSize(1012, 636));
    const QString path = folder.file(QStringLiteral("card_p1front.bmp"));
    ASSERT_TRUE(PageBitmapCommand::writePage(path, page));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // BMP rows are padded to a multiple of four bytes. Here 1012 * 3 = 3036 already is one, so
    // (3036 + 3) / 4 * 4 stays 3036.
    const uint32_t stride = (1012 * 3 + 3) / 4 * 4;
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    // The 54 bytes are the 14-byte file header and the 40-byte info header. With 636 rows of 3036
    // bytes the file comes to 1930950 bytes.
    EXPECT_EQ(u32At(bytes, 2), 54 + stride * 636);
    EXPECT_EQ(u32At(bytes, 10), 54u);
    EXPECT_EQ(u32At(bytes, 18), 1012u);
    EXPECT_EQ(qFromLittleEndian<uint16_t>(bytes.constData() + 28), 24);
    EXPECT_EQ(bytes.size(), qsizetype(54 + stride * 636));

    design().DocDevModeRecord.setDeviceName(QStringLiteral("Corvel VANTA-71 Card Printer"));
    // The larger card is 1040 x 664. Taking 28 off each direction gives 1012 x 636, the same
    // picture size as the other card.
    EXPECT_EQ(PageBitmapCommand::pageImage(design(), 0).size(), QSize(1040 - 28, 664 - 28));
    design().DocDevModeRecord.setDeviceName(QString());

    int error = 0;
    // The folders in this path are never made, so the file cannot be opened for writing and an
    // error code must come back.
    const QString blocked = folder.file(QStringLiteral("missing/folder/x.bmp"));
    EXPECT_FALSE(PageBitmapCommand::writePage(blocked, page, &error));
    EXPECT_NE(error, 0);
    EXPECT_FALSE(QFile::exists(blocked));
}

TEST_F(PageBitmapOnView, CommandAsksPerUsedSideUntilCancelled)
{
    TempFolder folder;
    RecordingPrompt prompt;
    Prompts::ScopedService scope(&prompt);
    SaveAnswers dialogs;
    FileDialogs::install(&dialogs);
    model().document().setPathName(folder.file(QStringLiteral("card.vdz")));
    // One answer for two dialogs: the first takes it, the second finds the list empty and gets an
    // empty name, which counts as Cancel.
    dialogs.answers = {folder.file(QStringLiteral("front.bmp"))};
    run(PageBitmapCommand::SavePageBitmaps);
    // The service is a local object, so the pointer to it must be withdrawn before the test
    // returns.
    FileDialogs::install(nullptr);
    // Sides 0 and 1 are used: the back's dialog was cancelled.
    EXPECT_EQ(dialogs.proposed,
              (QStringList{folder.file(QStringLiteral("card_p1front.bmp")), folder.file(QStringLiteral("card_p1back.bmp"))}));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("front.bmp"))));
    EXPECT_EQ(prompt.requests().size(), 1) << "one saved page, one message";
}
