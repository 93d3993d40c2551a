// The picture and background commands of the design view run through its command
// map on pictures that decode: nudges within their limits and steps, fitting, turns of
// the pictures alone, and the side's background colour and display.

#include "EditFixture.h"
#include "PictureBytes.h"

#include "view/ImageCommands.h"
#include "view/PictureFileCommands.h"

#include "TempFolder.h"
#include "ShotLanguages.h"
#include "WidgetShot.h"

#include "view/ui/CImageControlSetupDlg.h"

#include "foundation/controls/ui/CSpinEdit.h"
#include "foundation/controls/ui/CSpinWnd.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/texts/LanguagePack.h"

#include <QLabel>
#include <QTest>

#include "foundation/controls/FileDialogService.h"

#include "foundation/settings/RegistryOptions.h"

using namespace ImageCommandIds;

namespace {

// Answers every open dialog with the path given (empty: cancelled); records the starts.
class ScriptedFileDialogs : public FileDialogService
{
public:
    QString openFile(QWidget *, const FileOpenRequest &request) override
    {
        // The start path is noted before the answer goes back, so a cancelled call is recorded
        // too. saveFile does the same, while pickFolder records nothing.
        starts.push_back(request.initialPath);
        return answer;
    }
    QString pickFolder(QWidget *, const QString &) override { return QString(); }
    QString saveFile(QWidget *, const FileOpenRequest &request) override
    {
        starts.push_back(request.initialPath);
        return answer;
    }
    QString answer;
    QStringList starts;
};

// File dialogs that a command opens through FileDialogs are answered by files, and writeFile puts
// real files on disk for those answers to name.
class ImageCommandsTest : public EditFixture
{
protected:
    ImageCommandsTest()
    {
        // The options are one instance shared by the whole process, and the setup dialog test
        // leaves 16 dots and 12 % in it. The nudge tests count on the defaults of 8 dots and 5 %,
        // so these are put back before each test.
        RegistryOptions::instance().options() = EditingOptions();
        FileDialogs::install(&files);
    }
    // files is a member of this fixture, so it is taken out of FileDialogs before it is destroyed;
    // otherwise a dangling pointer would stay installed.
    ~ImageCommandsTest() override { FileDialogs::install(nullptr); }

    QString writeFile(const QString &name, const QByteArray &bytes) { return folder.write(name, bytes); }

    ScriptedFileDialogs files;
    TempFolder folder;

    // The PNG bytes go straight into raw, so Reprocess has to follow before the other fields of
    // the picture can be relied on. The picture is 40 by 20, which has the same 2:1 proportions as
    // the default frame of 400 by 200.
    CWObj *image(RECT r = RECT{0, 0, 400, 200})
    {
        CWObj *obj = add(ObjectType::Image, r);
        img(obj).raw = pngBytes(40, 20);
        img(obj).Reprocess();
        return obj;
    }
};

TEST_F(ImageCommandsTest, NudgesStayWithinTheirLimitsAndUseTheOperatorsSteps)
{
    struct Case {
        const char *name;
        int command;
        // prepare brings a fresh picture to its start value; read picks out the one field that is
        // compared after the command.
        std::function<void(CGImg &)> prepare;
        std::function<int(const CGImg &)> read;
        int expected;
    };
    const auto brightness = [](const CGImg &i) { return int(i.brightness); };
    const auto contrast = [](const CGImg &i) { return int(i.contrast); };
    const auto scaleX = [](const CGImg &i) { return int(i.scaleX); };
    // Makes a preparer that gives both axes the same ratio in hundredths of a percent, so 10000 is
    // 100 %. The inner lambda copies ratio because it runs after the outer call has returned.
    const auto user = [](int ratio) {
        return [ratio](CGImg &i) { i.SetZoom(3, ratio, ratio, true); };
    };
    // The limits work in two ways. Brightness and contrast stop at the limit: 230 + 40 = 270 gives
    // 255, -240 - 20 = -260 gives -256, and 95 + 20 = 115 gives 100. A zoom step that would
    // overshoot is dropped whole: 400 - 500 falls below 0 and 65000 + 1000 passes 65535, so both
    // ratios stay as they were.
    const Case cases[] = {
        {"brightness up by 40 from 230", 1194, [](CGImg &i) { i.SetContrastBrightness(230, 0, true); }, brightness, 255},
        {"brightness down by 20 from -240", 1196, [](CGImg &i) { i.SetContrastBrightness(-240, 0, true); }, brightness,
         -256},
        {"contrast up by 20 from 95", 1190, [](CGImg &i) { i.SetContrastBrightness(0, 95, true); }, contrast, 100},
        {"contrast down by 10 from 0", 1191, [](CGImg &) {}, contrast, -10},
        {"grand zoom in on 100 %", 1198, user(10000), scaleX, 11000},
        {"normal zoom out of 10 %", 1199, user(1000), scaleX, 500},
        {"normal zoom out of 4 % stays", 1199, user(400), scaleX, 400},
        {"zoom in beyond 655.35 % stays", 1198, user(65000), scaleX, 65000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CWObj *obj = image();
        c.prepare(img(obj));
        select({obj});
        const std::size_t before = steps();
        run(c.command);
        EXPECT_EQ(c.read(img(obj)), c.expected);
        // One step is counted even where the value stays, as in the two zooms that are dropped.
        EXPECT_EQ(steps(), before + 1);
        // The cases share one design, so the picture of this case is marked deleted before the
        // next one adds its own.
        obj->setDeleted(true);
    }
}

TEST_F(ImageCommandsTest, APictureZoomedOutToNothingZoomsInAgain)
{
    CWObj *obj = image();
    CGImg &i = img(obj);
    // 500 is exactly the Normal zoom step of 5 %, so zooming out gives 500 - 500 = 0. The ratio of
    // 400 in the test above would fall below zero and is left alone instead.
    i.SetZoom(3, 500, 500, true);
    select({obj});
    run(1199);
    run(1197);
    // A ratio of zero holds no proportions to scale up from, so the zoom in must still arrive at a
    // positive ratio that is equal on both axes.
    EXPECT_GT(i.scaleX, 0);
    EXPECT_EQ(i.scaleX, i.scaleY);
    const QRect r = i.GetPictureRect();
    // The picture's rectangle is measured from the frame's corner, hence the comparison with half
    // the width. The tolerance of 2 leaves room for integer halving.
    EXPECT_NEAR(r.center().x(), i.width / 2, 2) << "the picture comes back about the frame's centre";
}

TEST_F(ImageCommandsTest, AnOffsetNudgeFreesTheCentredPictureAndFittingCentresItAgain)
{
    CWObj *obj = image();
    CGImg &i = img(obj);
    ASSERT_EQ(i.alignment, 0x11);
    select({obj});
    // The offset of the centred picture is the result of its layout, so the nudges are measured
    // from this value and not from zero.
    const int x = i.offsetX;
    run(1204);
    EXPECT_EQ(i.alignment, 0x34);
    EXPECT_EQ(i.offsetX, x + 8);
    // The two nudges add up: 8 for the Normal step and 16 for the Grand step make 24.
    run(1205);
    EXPECT_EQ(i.offsetX, x + 24) << "the Grand step is 16";
    run(FitWidth);
    EXPECT_EQ(i.alignment, 0x11);
    EXPECT_EQ(i.zoomMethod, 0);
    // Fitting goes into the undo list under the same code as a zoom.
    EXPECT_EQ(undo().undoList().back()->code(), UndoTypeCode::ImageZoom);
}

TEST_F(ImageCommandsTest, PictureTurnsLeaveOtherObjectsAlone)
{
    CWObj *pic = image(RECT{100, 100, 500, 300});
    CWObj *rect = add(ObjectType::Rectangle, RECT{600, 100, 700, 140});
    select({rect});
    // With just a rectangle selected the picture nudge is greyed out, and the turn below leaves no
    // undo step.
    EXPECT_FALSE(stateOf(1204).enabled);
    run(Rotate90);
    EXPECT_TRUE(undo().undoList().empty()) << "no picture selected: nothing happens";
    // The rectangle comes first in the selection, so a turn that looked at the first object alone
    // would miss the picture.
    select({rect, pic});
    // The fingerprint is taken once the selection is in place, so a difference afterwards could
    // come from the turn alone.
    const QByteArray rectBefore = DesignFingerprint::stored(*rect, design());
    run(Rotate90);
    EXPECT_EQ(img(pic).rotation, 90);
    // A quarter turn swaps the sides of the frame: 400 by 200 becomes 200 by 400.
    EXPECT_EQ((std::array<int, 2>{el(pic).width, el(pic).height}), (std::array<int, 2>{200, 400}));
    EXPECT_EQ(DesignFingerprint::stored(*rect, design()), rectBefore);
}

TEST_F(ImageCommandsTest, BackgroundColourAndDisplayOfTheCurrentSide)
{
    SideBackground &bg = design().BackgroundObjectLists[0];
    // An answer without a value stands for a cancelled colour dialog.
    colours.answer.reset();
    run(BackgroundColor);
    EXPECT_TRUE(undo().undoList().empty()) << "cancelled: no step";
    // The three bytes differ, so a swap of red and blue on the way to the stored COLORREF would
    // show.
    colours.answer = 0x102030;
    run(BackgroundColor);
    EXPECT_EQ(bg.color, COLORREF(0x102030));
    EXPECT_EQ(undo().undoList().back()->code(), UndoTypeCode::BackgroundColor);

    // Editing is switched on directly, so that hiding the background has something to end.
    model().SetBackgroundMode(0, true);
    ASSERT_TRUE(stateOf(BackgroundShow).checked);
    run(BackgroundShow);
    EXPECT_FALSE(model().BackgroundShown[0]);
    EXPECT_FALSE(model().BackgroundEditMode[0]) << "hiding the background ends its editing";
    run(BackgroundShow);
    EXPECT_TRUE(model().BackgroundShown[0]);
}

TEST_F(ImageCommandsTest, ANewPictureReplacesTheOldOneOnlyWhenItLoads)
{
    CWObj *obj = image();
    CGImg &i = img(obj);
    select({obj});
    // Taken before the failed loads and compared after each of them: a load that fails must leave
    // the design exactly as it was, not just the visible picture.
    const QByteArray before = fingerprint();

    files.answer.clear();
    run(Load);
    EXPECT_TRUE(undo().undoList().empty()) << "cancelled: no step";

    struct Case {
        const char *name;
        QString path;
    };
    const Case bad[] = {
        {"undecodable", writeFile(QStringLiteral("broken.png"), QByteArray("not a picture"))},
        {"missing", folder.path() + QStringLiteral("/gone.png")},
    };
    for (const Case &c : bad) {
        SCOPED_TRACE(c.name);
        // The requests are counted per case, so those of the case before are dropped.
        prompt.clear();
        files.answer = c.path;
        run(Load);
        EXPECT_EQ(prompt.requests().size(), 1) << "the operator is told";
        EXPECT_EQ(fingerprint(), before) << "the old picture stays";
    }

    files.answer = writeFile(QStringLiteral("new.png"), pngBytes(30, 60, Qt::blue));
    prompt.clear();
    run(Load);
    EXPECT_TRUE(prompt.requests().isEmpty());
    EXPECT_EQ((std::array<int, 2>{i.pixelWidth, i.pixelHeight}), (std::array<int, 2>{30, 60}));
    EXPECT_EQ(undo().undoList().back()->code(), UndoTypeCode::ImageNewPicture);
    // The answer is unchanged, so this loads the same file again; what matters is the start path,
    // which now comes from the load before.
    run(Load);
    EXPECT_EQ(files.starts.back(), files.answer) << "the dialog starts at the picture's own file";
}

TEST_F(ImageCommandsTest, TheImageDialogSplitsStoredPathsAndCutsTheAnswer)
{
    files.answer = QStringLiteral("/home/op/pictures/photo-of-the-day.png");
    QString buffer;
    // length is the room in the buffer on the way in and the full length of the chosen path on the
    // way out. With room for 10, the buffer receives 9 characters, "/home/op/", while length
    // becomes 38, so a caller can tell that the path was cut.
    int length = 10;
    ASSERT_TRUE(PictureFileCommands::OpenImageFileDialog(nullptr, QStringLiteral("C:\\cards\\face.jpg"), buffer, length));
    // The stored path has backslashes, and the dialog is given forward slashes.
    EXPECT_EQ(files.starts.back(), QStringLiteral("C:/cards/face.jpg"));
    EXPECT_EQ(buffer, files.answer.left(9));
    EXPECT_EQ(length, files.answer.size());

    PictureFileCommands::OpenImageFileDialog(nullptr, QString(), buffer, length);
    // Without a stored path the dialog starts in the home folder.
    EXPECT_EQ(files.starts.back(), QDir::homePath());
    files.answer.clear();
    EXPECT_FALSE(PictureFileCommands::OpenImageFileDialog(nullptr, QString(), buffer, length));
}

TEST_F(ImageCommandsTest, BackgroundEditingWithoutABackgroundMakesOneOverTheCard)
{
    SideBackground &bg = design().BackgroundObjectLists[0];
    ASSERT_EQ(bg.current, nullptr);
    files.answer.clear(); // the picture dialog is cancelled
    run(BackgroundImage);
    // The background object is made even though the picture dialog was cancelled; it is empty and
    // covers the whole card.
    ASSERT_NE(bg.current, nullptr);
    EXPECT_TRUE(model().BackgroundEditMode[0]);
    EXPECT_TRUE(stateOf(BackgroundImage).checked);
    const CGBase &e = el(bg.current);
    const QSize card = model().cardSize();
    EXPECT_EQ((std::array<int, 4>{e.x, e.y, e.width, e.height}), (std::array<int, 4>{0, 0, card.width(), card.height()}));
    EXPECT_EQ(img(bg.current).background, 1);
    EXPECT_EQ(design().SelectionList, std::vector<CWObj *>{bg.current}) << "the empty background stays selected";

    // The command is a toggle: this second run ends the editing and clears the selection, and the
    // third run below starts it again.
    run(BackgroundImage);
    EXPECT_FALSE(model().BackgroundEditMode[0]);
    EXPECT_TRUE(design().SelectionList.empty());
    files.answer = writeFile(QStringLiteral("back.png"), pngBytes(50, 30));
    run(BackgroundImage);
    EXPECT_EQ(img(bg.current).pixelWidth, 50) << "a background without a picture asks for one";
    EXPECT_EQ(undo().undoList().back()->code(), UndoTypeCode::BackgroundImageAdd);
}

TEST_F(ImageCommandsTest, TheSetupDialogShowsOffsetsInMillimetresAndStoresDots)
{
    for (const ShotLanguage &language : shotLanguages(QStringLiteral("Image Control Value Setup"), QStringLiteral("画像コントロール値の設定"))) {
        SCOPED_TRACE(language.name);
        // The pack is loaded before the dialog is built and is destroyed after it, as locals go in
        // reverse order.
        LanguagePack pack;
        if (!language.pack.isEmpty())
            ASSERT_TRUE(pack.load(language.pack).ok());
        // At 300 dots per inch, 8 dots are 8 * 25.4 / 300 = 0.677 mm, shown as 0.68.
        CImageControlSetupDlg dialog(EditingOptions(), 300);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.windowTitle(), language.caption);
        EXPECT_EQ(dialog.moveNormal()->text(), QStringLiteral("0.68 mm")) << "8 dots";
        EXPECT_EQ(dialog.scaleNormal()->text(), QStringLiteral("5 %"));
        // Translated texts differ in length; a label narrower than its size hint would cut its
        // text off.
        for (QLabel *label : dialog.findChildren<QLabel *>())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        EXPECT_FALSE(WidgetShot::save(&dialog, QStringLiteral("image_control_setup_%1").arg(QLatin1String(language.name))).isNull());
    }

    // Typed values come back in dots and percent; Cancel keeps the steps.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // The runner takes the place of the operator: it types the values and returns the result
        // of the button.
        ImageControlSetup::setRunner([ok](CImageControlSetupDlg &dialog) {
            dialog.moveNormal()->SetValue(1.36f);
            dialog.scaleNormal()->SetValue(12.0f);
            return ok ? QDialog::Accepted : QDialog::Rejected;
        });
        run(ControlSetup);
        ImageControlSetup::setRunner(nullptr);
        const EditingOptions &steps = RegistryOptions::instance().options();
        // 1.36 mm * 300 / 25.4 = 16.06, which is stored as 16 dots.
        EXPECT_EQ(steps.imageMoveNormal, ok ? 16u : 8u);
        EXPECT_EQ(steps.imageScaleNormal, ok ? 12u : 5u);
        EXPECT_EQ(steps.imageMoveDetail, 1u) << "the Detail step passes through";
    }
}

TEST_F(ImageCommandsTest, ExportWritesThePictureInTheFormatOfItsExtension)
{
    CWObj *obj = image();
    select({obj});
    // A file where a folder should be: no write can succeed there, whoever runs the test.
    const QString blocker = folder.write(QStringLiteral("plain"), QByteArray("x"));
    struct Case {
        const char *name;
        QString path;
        bool written;
        int messages;
    };
    // The extension is looked for in the file name alone: the dot in "my.pictures" neither hides
    // the .png of card.png nor counts as an extension for photo. Upper case BMP is accepted as
    // well.
    const Case cases[] = {
        {"folder name with a dot", folder.file(QStringLiteral("my.pictures/card.png")), true, 0},
        {"bitmap", folder.file(QStringLiteral("card.BMP")), true, 0},
        {"unknown extension", folder.file(QStringLiteral("card.gif")), false, 1},
        {"no extension", folder.file(QStringLiteral("my.pictures/photo")), false, 1},
        {"unwritable folder", blocker + QStringLiteral("/card.png"), false, 1},
    };
    // The folder exists before the first export, so photo fails for its missing extension and not
    // for a missing folder.
    QDir().mkpath(folder.file(QStringLiteral("my.pictures")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        files.answer = c.path;
        run(Export);
        EXPECT_EQ(prompt.requests().size(), c.messages);
        // The file is read back from disk; a missing or unreadable one gives a null image.
        const QImage written(c.path);
        EXPECT_EQ(!written.isNull(), c.written);
        if (c.written)
            EXPECT_EQ(written.size(), QSize(img(obj).picture().width(), img(obj).picture().height()));
    }
    // This picture was never loaded from a file, so a plain name is suggested, and the exports
    // before do not change it.
    EXPECT_EQ(files.starts.back(), QStringLiteral("image.png"));
}

} // namespace
