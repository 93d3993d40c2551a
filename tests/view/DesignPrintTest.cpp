// Printing the design: the pages the settings give, the resolution modes, and a print
// run on a simulated card printer: panel files per page and letter with the objects of
// their panel, a page outside the side list aborting, another maker's printer and
// another ribbon refused.

#include "EditFixture.h"

#include "printer/design/DesignPrint.h"
#include "printer/design/DevChasmDriverSettings.h"
#include "view/printing/DesignPrintCommand.h"
#include "view/printing/PrinterSettingCommand.h"
#include "view/printing/TemplatePrinterChoice.h"
#include "view/ui/CPrintDesignDlg.h"
#include "view/ui/CPrintSetupDlg.h"

#include "foundation/Places.h"
#include "foundation/ProgramLog.h"
#include "foundation/texts/LanguagePack.h"
#include "foundation/texts/TextDatabase.h"
#include "foundation/texts/TextLookup.h"
#include "foundation/texts/TextTables.h"
#include "document/designfile/MagTrackRecord.h"
#include "document/designfile/MagTracks.h"
#include "simulators/spooler/Spooler.h"
#include "platform/win/DevModeW.h"
#include "printer/CDevChasm.h"
#include "printer/SpoolerDevModeSeed.h"

#include "RecordingPrompt.h"
#include "ShotLanguages.h"
#include "tests/printer/SimProgramFolder.h"
#include "ViewFakes.h"
#include "WidgetShot.h"
#include "TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <QSpinBox>
#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

// Sides are numbered 0 and 1 for the front and back of page 1, 2 and 3 for page 2. A page's side
// setting is 0 for front, 1 for back and 2 for both.
TEST(DesignPrintTest, PrintSidesFromTheSettings)
{
    const struct
    {
        const char *name;
        int use1, side1, use2, side2;
        // Indexed by side number. In the third row both pages ask for both sides, but 1 and 3 are
        // not in use, so only 0 and 2 are left.
        std::array<int, 4> inUse;
        int pairFlag, ribbon1, ribbon2;
        QList<int> sides;
    } cases[] = {
        {"page 1 both sides", 1, 2, 0, 0, {1, 1, 0, 0}, 0, 0, 0, {0, 1}},
        {"and page 2 front", 1, 2, 1, 0, {1, 1, 1, 0}, 0, 0, 0, {0, 1, 2}},
        {"a side not used is skipped", 1, 2, 1, 2, {1, 0, 1, 0}, 0, 0, 0, {0, 2}},
        {"page 1 back only", 1, 1, 0, 0, {1, 1, 0, 0}, 0, 0, 0, {1}},
        {"one-pass ribbon pair leaves page 2 out", 1, 0, 1, 2, {1, 1, 1, 1}, 1, 7, 3, {0}},
        {"pair flag without the ribbons", 1, 0, 1, 2, {1, 1, 1, 1}, 1, 7, 4, {0, 2, 3}},
        {"page 1 unused", 0, 2, 1, 1, {1, 1, 1, 1}, 0, 0, 0, {3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DocDevMode record;
        record.setI32(DocDevMode::PC1Use, c.use1);
        record.setI32(DocDevMode::PC1Side, c.side1);
        record.setI32(DocDevMode::PC2Use, c.use2);
        record.setI32(DocDevMode::PC2Side, c.side2);
        // The pair flag alone is not enough to drop page 2: with ribbons 7 and 3 only side 0
        // remains, with 7 and 4 the sides 2 and 3 are printed as well.
        record.setI32(25148, c.pairFlag);
        record.setI32(DocDevMode::PC1Ribbon, c.ribbon1);
        record.setI32(DocDevMode::PC2Ribbon, c.ribbon2);
        EXPECT_EQ(DesignPrint::GetPrintSides(record, c.inUse), c.sides);
    }
}

// The mode comes from the pair of horizontal and vertical resolution. The current mode matters
// only for a pair that matches none: 300 by 450 keeps mode 2, while 300 by 300 gives mode 0
// although the current mode is 2.
TEST(DesignPrintTest, ResolutionModesAndPrintedSizes)
{
    const struct
    {
        int quality, yres, current, mode;
        QSize size;
    } cases[] = {{300, 300, 2, 0, {1012, 636}},  {300, 600, 0, 1, {2024, 1272}}, {300, 1200, 0, 2, {4048, 2544}},
                 {600, 600, 0, 3, {2024, 1272}}, {300, 450, 2, 2, {4048, 2544}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.quality << "/" << c.yres);
        const int mode = DesignPrint::PrintResolutionMode(c.quality, c.yres, c.current);
        EXPECT_EQ(mode, c.mode);
        // Width and height grow by the same factor: one in mode 0, two in modes 1 and 3, four in
        // mode 2. So 1012 by 636 becomes 4048 by 2544 in mode 2.
        EXPECT_EQ(DesignPrint::printedSize(mode, QSize(1012, 636)), c.size);
    }
}

// Runs the print and setup commands on simulated printers in a program folder of its own, with
// messages recorded instead of shown. The design starts with the driver's settings for the default
// printer, page 1 front only, and one colour and one black rectangle. The constructor changes
// process-wide state, which the destructor puts back.
class DesignPrintRun : public EditFixture
{
protected:
    // extraPrinters: device file sections after the shipped printers.
    explicit DesignPrintRun(const QByteArray &extraPrinters = {})
        : folder(SimProgramFolder::defaultPrinters() + extraPrinters)
    {
        Places::setProgramFolderForTests(folder.path());
        // The simulated drivers start from their family's defaults, as in the program.
        InstallSpoolerDevModeSeeder();
        // The messages' texts.
        EXPECT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/VANTA.db"), folder.file(QStringLiteral("VANTA.db"))));
        // The text database has to be in the folder before the tables are loaded.
        EXPECT_TRUE(Utils::LoadTextTables());
        Prompts::install(&prompt);
        const std::optional<DocDevMode> settings = driver.driverSettings(kPrinter);
        EXPECT_TRUE(settings.has_value());
        DesignState &st = design();
        st.DocDevModeRecord = settings.value_or(DocDevMode());
        // Only the front of page 1 is left to print, so the side list has a single entry and a
        // print range of 1 to 1 covers the whole design.
        st.DocDevModeRecord.setI32(DocDevMode::PC1Use, 1);
        st.DocDevModeRecord.setI32(DocDevMode::PC1Side, 0);
        st.DocDevModeRecord.setI32(DocDevMode::PC2Use, 0);
        // The driver gets the changed record too, so design and driver start out agreeing on the
        // ribbon. A print is refused when they differ.
        EXPECT_TRUE(driver.pushToDriver(kPrinter, st.DocDevModeRecord).has_value());
        // The rectangles lie side by side without touching. Their centres, (200, 200) and (600,
        // 200), are the points the panel test samples.
        CWObj *colour = add(ObjectType::Rectangle, RECT{100, 100, 300, 300}, Panel::Colour);
        el(colour).fillColor = RGB(255, 0, 0);
        CWObj *black = add(ObjectType::Rectangle, RECT{500, 100, 700, 300}, Panel::Black);
        el(black).fillColor = 0;
    }
    ~DesignPrintRun() override
    {
        // The recorder is a member of this fixture, so it has to be taken out before the members
        // are destroyed; otherwise later prompts would reach a dead object.
        Prompts::install(nullptr);
        TextTables::instance().resetForTests();
        Places::setProgramFolderForTests({});
    }
    // The folder of the first print job in this fixture's program folder. Later jobs get the next
    // numbers, such as job2.
    QString output() const { return folder.file(QStringLiteral("printed/driver/job1")); }

    static inline const QString kPrinter = QStringLiteral("Corvel VANTA-31 Card Printer");
    SimProgramFolder folder;
    RecordingPrompt prompt;
    DevChasmDriverSettings driver;
};

TEST_F(DesignPrintRun, PanelsGoToTheDriverPerPageAndLetter)
{

    // The two numbers are the first and last page of the print range, counted from 1 through the
    // side list.
    ASSERT_TRUE(DesignPrintCommand::print(model(), {kPrinter, 1, 1}, driver))
        << (prompt.requests().isEmpty() ? std::string() : prompt.requests()[0].arguments.join(u' ').toStdString());
    EXPECT_TRUE(prompt.requests().isEmpty());
    // The names are sorted, so this comparison says which panels arrived but not in what order
    // they were sent.
    const QStringList files = QDir(output()).entryList(QDir::Files, QDir::Name);
    // Side 0 offers colour, black and overlay: mask, black, colour, overlay.
    EXPECT_EQ(files, (QStringList{QStringLiteral("page1_i.png"), QStringLiteral("page1_m.png"),
                                  QStringLiteral("page1_o.png"), QStringLiteral("page1_r.png")}));
    const QImage black(QDir(output()).filePath(QStringLiteral("page1_r.png")));
    const QImage colour(QDir(output()).filePath(QStringLiteral("page1_i.png")));
    ASSERT_FALSE(black.isNull());
    // The simulated driver prints at 600 dots vertically: twice the card size.
    ASSERT_EQ(black.size(), QSize(2024, 1272));
    // Takes a point in card coordinates and doubles it for the printed image, so (600, 200) is
    // read at pixel (1200, 400).
    const auto at = [](const QImage &image, int x, int y) { return image.pixel(2 * x, 2 * y); };
    EXPECT_EQ(at(black, 600, 200), qRgb(0, 0, 0)) << "the black rectangle is on the black panel";
    EXPECT_EQ(at(black, 200, 200), qRgb(255, 255, 255)) << "the colour rectangle is not";
    // The colour panel is only required to differ from white; the exact shade is left open.
    EXPECT_NE(at(colour, 200, 200), qRgb(255, 255, 255)) << "the colour rectangle is on the colour panel";
    EXPECT_EQ(at(colour, 600, 200), qRgb(255, 255, 255));
    const QString journal = folder.journal();
    EXPECT_TRUE(journal.contains(u"Driver.Escape") && journal.contains(u"letter=m") && journal.contains(u"Driver.EndDoc"));
}

TEST_F(DesignPrintRun, RefusalsAndAnAbortedPage)
{
    // A page outside the side list aborts the job.
    EXPECT_FALSE(DesignPrintCommand::print(model(), {kPrinter, 1, 2}, driver));
    EXPECT_TRUE(folder.journal().contains(u"Driver.AbortDoc"));

    // Another maker's printer.
    SpoolerPrinter office;
    office.name = QStringLiteral("Office Laser");
    // The spooler is shared by all tests of the process, so the extra printer is taken out again
    // below.
    Spooler::instance().setForeignPrinters({office});
    EXPECT_FALSE(DesignPrintCommand::print(model(), {office.name, 1, 1}, driver));
    // Exactly one message has been recorded so far, so the aborted page before it showed none.
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_TRUE(prompt.requests()[0].arguments.value(0).contains(office.name));
    Spooler::instance().setForeignPrinters({});

    // The design made for another ribbon.
    prompt.clear();
    // Only the design's record changes and nothing is pushed, so the driver still holds the old
    // ribbon and the two disagree by one.
    design().DocDevModeRecord.setI32(DocDevMode::PC1Ribbon, design().DocDevModeRecord.pc1Ribbon() + 1);
    EXPECT_FALSE(DesignPrintCommand::print(model(), {kPrinter, 1, 1}, driver));
    EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("2272")});
}

TEST_F(DesignPrintRun, PrintCommandRunsTheDialogAndShowsIt)
{
    // A command started through run() gets no driver as an argument, so the model has to carry it.
    model().setDriverSettings(driver);
    for (const ShotLanguage &language : shotLanguages(QStringLiteral("Print"), QStringLiteral("印刷"))) {
        LanguagePack pack;
        // A language without a pack file is shown with the program's own texts.
        if (!language.pack.isEmpty()) {
            ASSERT_TRUE(pack.load(language.pack).ok());
        }
        // The runner stands in for the modal dialog: it examines the widgets and returns the
        // result that a click would give. Accepted lets the command go on and print.
        PrintDesignDialog::setRunner([&](CPrintDesignDlg &dialog) {
            EXPECT_EQ(dialog.windowTitle(), language.caption);
            EXPECT_EQ(dialog.printerList()->currentText(), kPrinter) << "the design's printer preselected";
            EXPECT_EQ(dialog.toBox()->value(), 1);
            dialog.adjustSize();
            EXPECT_FALSE(WidgetShot::save(&dialog, QStringLiteral("print_design_") + QLatin1String(language.name)).isNull());
            return int(QDialog::Accepted);
        });
        run(DesignPrintCommand::PrintDesign);
        PrintDesignDialog::setRunner({});
    }
    // Each language runs the command once, so a second job folder shows that the accepted dialog
    // led to a print in the second run too.
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("printed/driver/job2/page1_i.png"))));
}

TEST_F(DesignPrintRun, DriverImagesOnlyWhileLogging)
{
    const QDir images(QDir(Places::logFolder()).filePath(QStringLiteral("driver_image")));
    // The first print runs with logging off and must not even create the folder; the second one
    // differs only in the switch.
    Utils::SetLogSwitch(false);
    ASSERT_TRUE(DesignPrintCommand::print(model(), {kPrinter, 1, 1}, driver));
    EXPECT_FALSE(images.exists());

    Utils::SetLogSwitch(true);
    ASSERT_TRUE(DesignPrintCommand::print(model(), {kPrinter, 1, 1}, driver));
    Utils::SetLogSwitch(false);
    QStringList expected;
    // Three panels with four files each make twelve. The mask panel is sent to the driver as well
    // but has no files here.
    for (const char *panel : {"driver_color", "driver_overlay", "driver_resin"})
        for (const char *suffix : {".bmp", "_caps.txt", "_prncompat.bmp", "_src24.bmp"})
            expected.append(QString::fromLatin1(panel) + QString::fromLatin1(suffix));
    // The folder is read in name order, so the expected names are put in the same order.
    expected.sort();
    EXPECT_EQ(images.entryList(QDir::Files, QDir::Name), expected);
    QFile dib(images.filePath(QStringLiteral("driver_resin_src24.bmp")));
    ASSERT_TRUE(dib.open(QIODevice::ReadOnly));
    // The two bitmap headers take 14 and 40 bytes. The height stands at offset 22, 8 bytes into
    // the second header, and a negative height means that the first row stored is the top one.
    const QByteArray head = dib.read(54);
    EXPECT_EQ(qFromLittleEndian<int32_t>(head.constData() + 22), -1272) << "top-down rows";
    QFile caps(images.filePath(QStringLiteral("driver_resin_caps.txt")));
    ASSERT_TRUE(caps.open(QIODevice::ReadOnly));
    // Source and destination are the same size, so the panel is copied pixel for pixel without
    // stretching.
    EXPECT_EQ(caps.readAll(), QByteArray("dest=(0,0 2024x1272) src=(0,0 2024x1272) rop=0x00CC0020\r\n"));
}

// The larger card's fluorescent panel goes mirrored: in mode 3 only its left half, into
// the right half; otherwise the whole width.
TEST_F(DesignPrintRun, LargerCardsFluorescentPanelIsMirrored)
{
    DesignState &st = design();
    // The card family is taken from the device name in the design's record, so changing the name
    // is enough to get the larger card.
    st.DocDevModeRecord.setDeviceName(QStringLiteral("Corvel VANTA-71 Card Printer"));
    st.PanelAllowed[0] = {1, 1, 1, 1};
    st.FluorescentPanelFlag = 1;
    // A fluorescent block near the left edge.
    addObject(0, ObjectType::Rectangle, Panel::Fluorescent, RECT{20, 20, 120, 120}, LineSettings{255, 0},
              FillSettings{1, 0, 0});
    for (const int mode : {0, 3}) {
        SCOPED_TRACE(mode);
        const QList<DesignPrint::Panel> panels = DesignPrint::sidePanels(st, 0, {}, mode);
        // The four allowed panels and the mask make five, with the fluorescent one last.
        ASSERT_EQ(panels.size(), 5);
        EXPECT_EQ(panels.last().letter, 'u');
        const QImage &uv = panels.last().image;
        // Mode 3 prints at twice the card size. The block runs from 20 to 120, so its centre at 70
        // is found at pixel 70 in mode 0 and at 140 in mode 3.
        const int factor = mode == 0 ? 1 : 2;
        const int x = 70 * factor;
        const int y = 70 * factor;
        // The pixel opposite x is width - 1 - x, since columns count from 0. The two places must
        // differ, and the next check requires the original one to be white, so the block is moved
        // and not copied.
        EXPECT_NE(uv.pixel(uv.width() - 1 - x, y), uv.pixel(x, y)) << "the block shows at the mirrored place";
        EXPECT_EQ(uv.pixel(x, y), qRgb(255, 255, 255)) << "not where it was drawn";
    }
    st.DocDevModeRecord.setDeviceName(kPrinter);
}

// The two lists together name each ribbon number from 0 to 22 exactly once, so a change to the
// classification of one of them shows up here.
TEST(PrinterSettingTest, RibbonsThatPrintColour)
{
    for (int ribbon : {0, 1, 2, 7, 8, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21})
        EXPECT_TRUE(PrinterSettingCommand::printsColour(ribbon)) << ribbon;
    for (int ribbon : {3, 4, 5, 6, 9, 10, 15, 22})
        EXPECT_FALSE(PrinterSettingCommand::printsColour(ribbon)) << ribbon;
}

TEST_F(DesignPrintRun, PrintSetupAppliesAsksAboutColourAndCancelChangesNothing)
{
    model().setDriverSettings(driver);
    DesignState &st = design();
    st.DocDevModeRecord.setI32(DocDevMode::PC1Ribbon, 0);
    const QByteArray before = fingerprint();
    // The record is kept for a comparison of its own, next to the fingerprint of the design.
    const DocDevMode recordBefore = st.DocDevModeRecord;

    // Cancelled: the design as it was.
    PrintSetupDialog::setRunner([](CPrintSetupDlg &) { return int(QDialog::Rejected); });
    run(PrinterSettingCommand::PrintSetup);
    EXPECT_EQ(fingerprint(), before);
    EXPECT_EQ(st.DocDevModeRecord, recordBefore);

    // Both sides, a ribbon without colour: asked once; Cancel keeps the colour ribbon.
    const struct
    {
        const char *name;
        PromptButton answer;
        int ribbon;
    } cases[] = {{"cancel keeps the ribbon", PromptButton::Cancel, 0}, {"ok takes the ribbon", PromptButton::Ok, 3}};
    // Each pass picks ribbon 3, which prints no colour, for a design with a colour object.
    // Cancelling the question undoes just the ribbon: the choice of both sides is taken over in
    // either case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        prompt.setAnswer(c.answer);
        // The ribbon is put back to a colour one so that each pass really changes from colour to
        // no colour.
        st.DocDevModeRecord.setI32(DocDevMode::PC1Ribbon, 0);
        PrintSetupDialog::setRunner([](CPrintSetupDlg &dialog) {
            dialog.useBox(0)->setChecked(true);
            // Index 2 of the side list is both sides, the same number as the record stores.
            dialog.sideList(0)->setCurrentIndex(2);
            dialog.ribbonBox(0)->setValue(3);
            return int(QDialog::Accepted);
        });
        run(PrinterSettingCommand::PrintSetup);
        EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("2265")});
        EXPECT_EQ(st.DocDevModeRecord.pc1Side(), 2);
        EXPECT_EQ(st.DocDevModeRecord.pc1Ribbon(), c.ribbon);
        EXPECT_EQ(st.SideInUse[1], 1) << "both sides in use";
        // Every object stands on a panel its side offers.
        for (const OwnedPtr<CWObj> &obj : st.LayerObjectLists[0][0]) {
            const int panel = obj->element()->GetPanel();
            // The first column stands for the colour panel and the second is read for any other
            // one. After ribbon 3 is taken, an object still on the colour panel would fail here if
            // that panel is no longer offered.
            EXPECT_TRUE(st.PanelAllowed[0][panel == Panel::Colour ? 0 : 1]) << panel;
        }
    }
    PrintSetupDialog::setRunner({});
}

TEST_F(DesignPrintRun, PrintSetupRefusesAnotherMakersPrinterAndShowsItsDialog)
{
    model().setDriverSettings(driver);
    SpoolerPrinter office;
    office.name = QStringLiteral("Office Laser");
    Spooler::instance().setForeignPrinters({office});
    // Whatever the dialog returns, a refused printer must leave this record exactly as it was.
    const DocDevMode recordBefore = design().DocDevModeRecord;
    for (const ShotLanguage &language : shotLanguages(QStringLiteral("Print Setup"), QStringLiteral("印刷設定"))) {
        LanguagePack pack;
        if (!language.pack.isEmpty()) {
            ASSERT_TRUE(pack.load(language.pack).ok());
        }
        PrintSetupDialog::setRunner([&](CPrintSetupDlg &dialog) {
            EXPECT_EQ(dialog.windowTitle(), language.caption);
            EXPECT_EQ(dialog.printerList()->currentText(), kPrinter);
            dialog.adjustSize();
            EXPECT_FALSE(WidgetShot::save(&dialog, QStringLiteral("print_setup_") + QLatin1String(language.name)).isNull());
            // The foreign printer is chosen inside the dialog, after the design's own was found
            // preselected, so the refusal has to come from what was accepted and not from the
            // starting state.
            dialog.printerList()->setCurrentText(office.name);
            return int(QDialog::Accepted);
        });
        run(PrinterSettingCommand::PrintSetup);
    }
    PrintSetupDialog::setRunner({});
    Spooler::instance().setForeignPrinters({});
    // One refusal for each of the two languages.
    ASSERT_EQ(prompt.requests().size(), 2);
    EXPECT_TRUE(prompt.requests()[0].arguments.value(0).contains(office.name));
    EXPECT_EQ(design().DocDevModeRecord, recordBefore);
}

// Before its dialog Print Setup saves the design and gives the printer's driver the
// design's settings, so the dialog starts from them rather than from what the driver
// held; a design that cannot be saved or a driver that refuses opens no dialog.
TEST_F(DesignPrintRun, PrintSetupSavesTheDesignAndOpensOnItsSettings)
{
    model().setDriverSettings(driver);
    // The driver is first given ribbon 1, front and portrait, then the design gets ribbon 5, back
    // and landscape. All three values differ, so the dialog shows plainly which of the two it
    // started from.
    DocDevMode held = design().DocDevModeRecord;
    held.setI32(DocDevMode::PC1Ribbon, 1);
    held.setI32(DocDevMode::PC1Side, 0);
    held.setU16(DocDevMode::Orientation, 1);
    ASSERT_TRUE(driver.pushToDriver(kPrinter, held).has_value());
    DesignState &st = design();
    st.DocDevModeRecord.setI32(DocDevMode::PC1Ribbon, 5);
    st.DocDevModeRecord.setI32(DocDevMode::PC1Side, 1);
    st.DocDevModeRecord.setU16(DocDevMode::Orientation, 2);
    const DocDevMode before = st.DocDevModeRecord;
    const QString path = folder.file(QStringLiteral("card.vdz"));
    // With a path already set the design can be saved without asking for a file name.
    model().document().setPathName(path);

    bool savedFirst = false;
    // None of these widgets starts at -1 in a working dialog, so a runner that was never called
    // would be noticed.
    int ribbon = -1, side = -1, orientation = -1;
    PrintSetupDialog::setRunner([&](CPrintSetupDlg &dialog) {
        // Read inside the runner, because after the command has ended the file's presence would
        // not tell whether it was saved before or after the dialog.
        savedFirst = QFileInfo::exists(path);
        ribbon = dialog.ribbonBox(0)->value();
        side = dialog.sideList(0)->currentIndex();
        // The list counts from 0 while the record stores 1 for portrait and 2 for landscape, so
        // landscape is index 1.
        orientation = dialog.orientationList()->currentIndex();
        return int(QDialog::Rejected);
    });
    run(PrinterSettingCommand::PrintSetup);
    EXPECT_TRUE(savedFirst) << "saved before the dialog opened";
    EXPECT_EQ(ribbon, 5);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(orientation, 1) << "landscape";
    // Cancelling does not take back the push made before the dialog: the driver held ribbon 1 and
    // now keeps the design's 5.
    EXPECT_EQ(driver.driverSettings(kPrinter).value_or(DocDevMode()).pc1Ribbon(), 5);
    EXPECT_EQ(st.DocDevModeRecord, before) << "cancelled: the design as it was";
    EXPECT_TRUE(prompt.requests().isEmpty()) << prompt.keys().join(u' ').toStdString();

    FakeDesignPrinters refusing;
    refusing.refusePush = true;
    const struct
    {
        const char *name;
        QString path;
        DesignDriverSettings *driver;
        QString shown; // part of the message; empty: the save failure's own
    } cases[] = {
        {"the design cannot be saved", folder.file(QStringLiteral("missing/card.vdz")), &driver, {}},
        {"the driver refuses the settings", QString(), &refusing, Utils::GetMsgString("M0138")},
    };
    // Reaching the dialog at all is the failure in these cases, so the runner reports it by
    // itself.
    PrintSetupDialog::setRunner([](CPrintSetupDlg &) {
        ADD_FAILURE() << "no dialog";
        return int(QDialog::Rejected);
    });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        model().setDriverSettings(*c.driver);
        model().document().setPathName(c.path);
        run(PrinterSettingCommand::PrintSetup);
        ASSERT_EQ(prompt.requests().size(), 1);
        EXPECT_EQ(prompt.requests()[0].kind, PromptKind::Error);
        EXPECT_TRUE(prompt.requests()[0].arguments.join(u' ').contains(c.shown));
        EXPECT_EQ(st.DocDevModeRecord, before);
    }
    // The failed save must not have created the missing folder or left a file behind.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("missing/card.vdz"))));
    PrintSetupDialog::setRunner({});
}

// The printer keeps the settings Print Setup gave it: a print afterwards finds the
// ribbon the design was set up for instead of refusing it as another ribbon.
TEST_F(DesignPrintRun, APrintAfterPrintSetupFindsTheNewRibbon)
{
    model().setDriverSettings(driver);
    PrintSetupDialog::setRunner([](CPrintSetupDlg &dialog) {
        dialog.useBox(0)->setChecked(true);
        dialog.sideList(0)->setCurrentIndex(0);
        // Ribbon 5 prints no colour and the design has a colour object, so a question may come up;
        // the answer set below accepts the ribbon.
        dialog.ribbonBox(0)->setValue(5);
        return int(QDialog::Accepted);
    });
    prompt.setAnswer(PromptButton::Ok);
    run(PrinterSettingCommand::PrintSetup);
    PrintSetupDialog::setRunner({});
    ASSERT_EQ(design().DocDevModeRecord.pc1Ribbon(), 5);
    // Design and driver have to agree, as the print compares the two ribbons before it starts.
    EXPECT_EQ(driver.driverSettings(kPrinter).value_or(DocDevMode()).pc1Ribbon(), 5);
    // Messages from the setup are dropped, so that the last check sees only what the print itself
    // reported.
    prompt.clear();
    EXPECT_TRUE(DesignPrintCommand::print(model(), {kPrinter, 1, 1}, driver));
    EXPECT_FALSE(prompt.keys().contains(QStringLiteral("2272")));
}

// Odd presets are landscape and even ones portrait; 1 and 2 print the front, 3 and 4 both sides.
// Both sides is stored as 2, but as 1 on device types 2 and 4.
TEST(PrinterSettingTest, CardLayoutPresets)
{
    const struct
    {
        const char *name;
        int preset, deviceType;
        int orientation, side;
    } cases[] = {
        {"1 landscape front", 1, 5, 2, 0},
        {"2 portrait front", 2, 5, 1, 0},
        {"3 landscape both sides", 3, 5, 2, 2},
        {"4 portrait both sides", 4, 6, 1, 2},
        {"both sides is mode 1 on device type 4", 3, 4, 2, 1},
        {"and on device type 2", 4, 2, 1, 1},
        {"an unknown preset keeps the layout", 7, 5, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DocDevMode record;
        // The start values, portrait and side 1, are what the row with the unknown preset 7 must
        // still show afterwards. Page 1 is in use after each row, that one included.
        record.setU16(DocDevMode::Orientation, 1);
        record.setI32(DocDevMode::PC1Side, 1);
        PrinterSettingCommand::applyCardLayoutPreset(record, c.preset, c.deviceType);
        EXPECT_EQ(record.orientation(), c.orientation);
        EXPECT_EQ(record.pc1Side(), c.side);
        EXPECT_EQ(record.pc1Use(), 1);
    }
}

// Without a dialog (the template wizard's way): the design's own printer, the preset on
// its driver's settings, and tracks bound to no field written into the driver's block.
TEST_F(DesignPrintRun, PrintSetupWithoutDialogTakesThePresetAndTheFixedTracks)
{
    DesignState &st = design();
    // The design's track records have to exist before one of them can be fetched and changed.
    MagTracks::ensure(st);
    MagTrackRecord &iso2 = MagTracks::track(st, MagTrack::Iso2);
    iso2.enabled = 1;
    // Each cell holds one character, so the first four cells spell 1234 and the rest stay as they
    // were.
    for (int i = 0; i < 4; ++i)
        iso2.cells[size_t(i)].character = QStringLiteral("1234").at(i).unicode();
    st.DocDevModeRecord.setDeviceName(kPrinter);
    FakeDesignPrinters scripted;
    // The scripted driver reports the design's own record as the printer's current settings, so
    // the preset is the only change to the layout.
    scripted.settings[kPrinter] = st.DocDevModeRecord;

    // Preset 4 is portrait on both sides, which gives orientation 1 and side 2.
    ASSERT_TRUE(PrinterSettingCommand::SetPrinterSetting(model(), 4, scripted));
    EXPECT_TRUE(prompt.requests().isEmpty());
    EXPECT_EQ(st.DocDevModeRecord.orientation(), 1);
    EXPECT_EQ(st.DocDevModeRecord.pc1Side(), 2);
    EXPECT_EQ(st.SideInUse[1], 1) << "both sides in use";
    // Device type 5's block: the fixed-tracks flag and ISO 2's text.
    EXPECT_EQ(qFromLittleEndian<qint32>(scripted.block.data() + 4404), 1);
    // The text is stored as two-byte characters with the low byte first: four digits and a closing
    // zero make 10 bytes. The literal is split after each zero because "\02" would be read as a
    // single octal escape, and the length is given because the text contains zeros.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(scripted.block.data()) + 6532, 10),
              QByteArray("1\0" "2\0" "3\0" "4\0" "\0\0", 10));

    // The real driver takes the preset too.
    ASSERT_TRUE(PrinterSettingCommand::SetPrinterSetting(model(), 1, driver));
    EXPECT_EQ(st.DocDevModeRecord.orientation(), 2);
    EXPECT_EQ(st.DocDevModeRecord.pc1Side(), 0);
}

// A printer chosen by the template wizard becomes the design's printer with the card
// layout; another maker's printer is refused and the design keeps the printer it had.
TEST_F(DesignPrintRun, TemplatePrinterChoiceBecomesTheDesignsPrinterOrLeavesItAsItWas)
{
    // A different name to begin with, so that the choice visibly replaces it.
    design().DocDevModeRecord.setDeviceName(QStringLiteral("Earlier Printer"));
    ASSERT_TRUE(TemplatePrinterChoice::apply(model(), kPrinter, 2, driver));
    EXPECT_EQ(design().DocDevModeRecord.deviceName(), kPrinter);
    EXPECT_EQ(design().DocDevModeRecord.orientation(), 1) << "portrait front";

    SpoolerPrinter office;
    office.name = QStringLiteral("Office Laser");
    Spooler::instance().setForeignPrinters({office});
    prompt.clear();
    // Preset 1 would turn the design to landscape. The orientation staying at 1 shows that a
    // refused printer brings no layout either.
    EXPECT_FALSE(TemplatePrinterChoice::apply(model(), office.name, 1, driver));
    EXPECT_EQ(prompt.requests().size(), 1) << "the operator is told";
    EXPECT_EQ(design().DocDevModeRecord.deviceName(), kPrinter);
    EXPECT_EQ(design().DocDevModeRecord.orientation(), 1);
    Spooler::instance().setForeignPrinters({});
}

TEST_F(DesignPrintRun, PrintSetupWithoutDialogRefusalsLeaveTheDesign)
{
    SpoolerPrinter office;
    office.name = QStringLiteral("Office Laser");
    Spooler::instance().setForeignPrinters({office});
    // In each row a different step refuses: the missing printer, the foreign maker, and the driver
    // that returns no settings. The message puts the printer's name in brackets, so a missing one
    // reads "[]".
    const struct
    {
        const char *name;
        QString printer;
        bool settingsThere;
        QString shown; // a part of the error box's text
    } cases[] = {
        {"no printer", QString(), true, QStringLiteral("[]")},
        {"another maker's printer", office.name, true, office.name},
        {"unreadable driver settings", kPrinter, false, kPrinter},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        design().DocDevModeRecord.setDeviceName(c.printer);
        const DocDevMode before = design().DocDevModeRecord;
        FakeDesignPrinters scripted;
        // Left out in the last row, so the scripted driver has no settings to hand over for an
        // otherwise acceptable printer.
        if (c.settingsThere)
            scripted.settings[c.printer] = before;
        EXPECT_FALSE(PrinterSettingCommand::SetPrinterSetting(model(), 3, scripted));
        ASSERT_EQ(prompt.requests().size(), 1);
        EXPECT_TRUE(prompt.requests()[0].arguments.join(u' ').contains(c.shown))
            << prompt.requests()[0].arguments.join(u' ').toStdString();
        EXPECT_EQ(design().DocDevModeRecord, before);
        // The pushed record is still the default one, so the refusal came before anything was
        // written to the driver.
        EXPECT_EQ(scripted.pushed, DocDevMode()) << "nothing went to the driver";
    }
    Spooler::instance().setForeignPrinters({});
}

// A design whose printer is not installed is set up on a printer of the maker: the one
// its name completes to, else the default model with the maker's default settings.
class PrinterFallbackRun : public DesignPrintRun
{
protected:
    // Adds two printers of the maker that are only queued, next to the shipped ones. Their names
    // are longer than those of the default models, so a design on one of them cannot be completed
    // to an installed name.
    PrinterFallbackRun()
        : DesignPrintRun("\n[Queued60]\nPrinterName=Corvel VANTA-60 Card Printer Queued\nModel=VANTA-60\n"
                         "Connection=USB 0031\nAttributes=0x80\n"
                         "\n[Queued32]\nPrinterName=Corvel VANTA-32 Card Printer Queued\nModel=VANTA-32\n"
                         "Connection=USB 0032\nAttributes=0x80\n")
    {
    }
};

TEST_F(PrinterFallbackRun, PrintSetupWithoutDialogFindsAPrinterOrTheMakersDefaults)
{
    // The default models' drivers hold a colour ribbon the defaults do not have.
    for (const QString &model : {QStringLiteral("Corvel VANTA-60 Card Printer"), kPrinter}) {
        DocDevMode seeded = driver.driverSettings(model).value_or(DocDevMode());
        seeded.setI32(DocDevMode::PC1Ribbon, 1);
        ASSERT_EQ(driver.pushToDriver(model, seeded).value_or(DocDevMode()).pc1Ribbon(), 1);
    }
    const struct
    {
        const char *name;
        QString designPrinter;
        QString setUpOn;
        int ribbon; // 1 from the driver, 0 from the maker's defaults
    } cases[] = {
        {"a name the installed printer begins with", QStringLiteral("Corvel VANTA-60 Card"),
         QStringLiteral("Corvel VANTA-60 Card Printer"), 1},
        {"a printer only queued: the VANTA-60 defaults", QStringLiteral("Corvel VANTA-60 Card Printer Queued"),
         QStringLiteral("Corvel VANTA-60 Card Printer"), 0},
        {"another model only queued: the VANTA-31 defaults", QStringLiteral("Corvel VANTA-32 Card Printer Queued"),
         kPrinter, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        design().DocDevModeRecord.setDeviceName(c.designPrinter);
        // Preset 2 is portrait and front only, which is why the orientation is 1 in each row,
        // wherever the other settings came from.
        ASSERT_TRUE(PrinterSettingCommand::SetPrinterSetting(model(), 2, driver))
            << (prompt.requests().isEmpty() ? std::string() : prompt.requests()[0].arguments.join(u' ').toStdString());
        EXPECT_TRUE(prompt.requests().isEmpty()) << prompt.keys().join(u' ').toStdString() << " "
                                                 << prompt.requests().value(0).arguments.join(u' ').toStdString();
        const DocDevMode &record = design().DocDevModeRecord;
        // The name field of the record keeps its last unit for the closing zero, so a longer name
        // is expected cut to fit.
        EXPECT_EQ(record.deviceName(), c.setUpOn.left(DocDevMode::DeviceNameUnits - 1));
        EXPECT_EQ(record.pc1Ribbon(), c.ribbon);
        EXPECT_EQ(record.orientation(), 1) << "the preset on top";
        EXPECT_EQ(driver.driverSettings(c.setUpOn).value_or(DocDevMode()).pc1Ribbon(), c.ribbon)
            << "the driver holds what the design was set up with";
    }
}

// From the dialog: a design on a printer only queued opens the dialog on the default
// model with the maker's defaults, and the design takes them.
TEST_F(PrinterFallbackRun, PrintSetupDialogOpensOnTheMakersDefaults)
{
    const QString vanta60 = QStringLiteral("Corvel VANTA-60 Card Printer");
    // Driver and design both get ribbon 1 here, so the 0 found at the end has no other source than
    // the maker's defaults.
    DocDevMode seeded = driver.driverSettings(vanta60).value_or(DocDevMode());
    seeded.setI32(DocDevMode::PC1Ribbon, 1);
    driver.pushToDriver(vanta60, seeded);
    model().setDriverSettings(driver);
    design().DocDevModeRecord.setDeviceName(QStringLiteral("Corvel VANTA-60 Card Printer Queued"));
    design().DocDevModeRecord.setI32(DocDevMode::PC1Ribbon, 1);
    QString offered;
    PrintSetupDialog::setRunner([&](CPrintSetupDlg &dialog) {
        // The name is read while the dialog is open, and accepting it unchanged lets the design
        // take exactly what was offered.
        offered = dialog.printerList()->currentText();
        return int(QDialog::Accepted);
    });
    run(PrinterSettingCommand::PrintSetup);
    PrintSetupDialog::setRunner({});
    EXPECT_EQ(offered, vanta60);
    EXPECT_TRUE(prompt.requests().isEmpty()) << prompt.keys().join(u' ').toStdString();
    EXPECT_EQ(design().DocDevModeRecord.deviceName(), vanta60);
    EXPECT_EQ(design().DocDevModeRecord.pc1Ribbon(), 0) << "the defaults, not the design's or the driver's ribbon";
}

TEST_F(DesignPrintRun, PrintSetupWithNoPrinterToStandInSaysSoAndLeavesTheDesign)
{
    // Only a queued printer of the maker, and no default model to stand in for it.
    SimProgramFolder queued("[Queued]\nPrinterName=Corvel VANTA-60 Card Printer\nModel=VANTA-60\n"
                            "Connection=USB 0031\nAttributes=0x80\n");
    // The program folder is set to the fixture's own after the second simulated folder is made,
    // because only the fixture's folder holds the copied text database.
    Places::setProgramFolderForTests(folder.path());
    design().DocDevModeRecord.setDeviceName(QStringLiteral("Corvel VANTA-60 Card Printer"));
    const DocDevMode before = design().DocDevModeRecord;
    const QByteArray shape = fingerprint();
    PrintSetupDialog::setRunner([](CPrintSetupDlg &) {
        ADD_FAILURE() << "no dialog without a printer";
        return int(QDialog::Rejected);
    });
    // The same refusal is checked with and without the dialog. The command returns no result to
    // look at, so the second entry supplies false itself; for it the message and the unchanged
    // design are the real checks.
    const std::function<bool()> runs[] = {
        [&] { return PrinterSettingCommand::SetPrinterSetting(model(), 1, driver); },
        [&] {
            run(PrinterSettingCommand::PrintSetup);
            return false;
        },
    };
    const struct
    {
        int language;
        const char16_t *printer;
    } languages[] = {{0, u"[Corvel VANTA-60 Card Printer]"}, {8, u"[TARVO - 310 Card Printer]"}};
    for (const auto &language : languages) {
        SCOPED_TRACE(language.language);
        // The index is process-wide. It is set before the runs so that both the message and the
        // expected text are fetched in the same language, and it goes back to 0 at the end.
        Utils::SetUiLanguageIndex(language.language);
        for (const auto &setUp : runs) {
            prompt.clear();
            EXPECT_FALSE(setUp());
            ASSERT_EQ(prompt.requests().size(), 1);
            const QString shown = prompt.requests()[0].arguments.join(u' ');
            EXPECT_TRUE(shown.contains(QStringView(language.printer)) && shown.contains(Utils::GetMsgString("M0135")))
                << shown.toStdString();
            EXPECT_EQ(design().DocDevModeRecord, before);
            EXPECT_EQ(fingerprint(), shape);
        }
    }
    Utils::SetUiLanguageIndex(0);
    PrintSetupDialog::setRunner({});
}

// The two-page family: page 2 against the printer's modules and the laser module, and
// the device type the design then prints on.
TEST_F(DesignPrintRun, PrintSetupOfTheTwoPageFamilyFitsPageTwoToModulesAndLaser)
{
    const QString vanta60 = QStringLiteral("Corvel VANTA-60 Card Printer");
    // Byte offsets of 32-bit little-endian values, counted from the start of the family's block.
    constexpr int kUse = 4272, kSide = 4276, kRibbon = 8392; // page 2 in the family's block
    const struct
    {
        const char *name;
        // The modules are asked about only for a choice from the dialog with page 2 in use. With
        // one module page 2 is then switched off, unless the laser is there, which needs page 2
        // and sets it to both sides with ribbon 4.
        bool fromDialog, laser, pageTwoInUse, multipleModules;
        // 0 means the SDK names no type, and the block's type 6 is used instead. A type that it
        // does name wins over the block, as the last row shows with 7. The laser gives type 7 in
        // either case.
        int sdkType;
        int use, side, ribbon;
        bool modulesAsked;
        int deviceType;
    } cases[] = {
        {"one module cannot print page 2", true, false, true, false, 6, 0, 0, 0, true, 6},
        {"two modules print it", true, false, true, true, 0, 1, 0, 0, true, 6},
        {"laser engraves both sides of page 2", true, true, true, false, 6, 1, 2, 4, true, 7},
        {"without a dialog the modules are not asked", false, false, true, false, 6, 1, 0, 0, false, 6},
        {"laser turns page 2 on", false, true, false, false, 0, 1, 2, 4, false, 7},
        {"page 2 off stays off", true, false, false, false, 6, 0, 0, 0, false, 6},
        {"the SDK's model before the driver's", true, false, false, false, 7, 0, 0, 0, false, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        DesignState &st = design();
        st.LaserDesignFlag = c.laser ? 1 : 0;
        FakeDesignPrinters scripted;
        scripted.settings[vanta60] = st.DocDevModeRecord;
        scripted.sdkType[vanta60] = c.sdkType;
        scripted.multipleModules = c.multipleModules;
        scripted.blockDeviceType = 6;
        // The block starts out zeroed, so a side or ribbon other than 0 was written by the call
        // under test.
        scripted.block.assign(24936, 0);
        // The block as the driver holds it once the design's settings went in.
        qToLittleEndian<qint32>(c.pageTwoInUse ? 1 : 0, scripted.block.data() + kUse);
        PrinterSettingCommand::Choice choice;
        choice.printer = vanta60;
        choice.pages[0] = {true, 0, 0};
        choice.pages[1] = {c.pageTwoInUse, 0, 0};
        choice.fromDialog = c.fromDialog;
        ASSERT_TRUE(PrinterSettingCommand::SetPrinterSetting(model(), choice, scripted));
        EXPECT_EQ(qFromLittleEndian<qint32>(scripted.block.data() + kUse), c.use);
        EXPECT_EQ(qFromLittleEndian<qint32>(scripted.block.data() + kSide), c.side);
        EXPECT_EQ(qFromLittleEndian<qint32>(scripted.block.data() + kRibbon), c.ribbon);
        // The scripted driver notes each call it gets, so a search through its journal tells
        // whether the module question was put.
        const auto asked = std::find(scripted.journal.begin(), scripted.journal.end(), "modules " + vanta60.toStdString());
        EXPECT_EQ(asked != scripted.journal.end(), c.modulesAsked);
        // Handing the settings over with the final device type has to be the last thing done to
        // the driver, after the changes to page 2.
        EXPECT_EQ(scripted.journal.back(), "set doc dev " + vanta60.toStdString() + " type " + std::to_string(c.deviceType));
    }
    design().LaserDesignFlag = 0;
}

// The driver keeps print quality and vertical resolution as one value in its block.
TEST_F(DesignPrintRun, PrintSetupHandsTheResolutionValueToTheDriver)
{
    // The value lies in the record right behind the first 24936 bytes that follow the public part.
    constexpr int kResolutionValue = DocDevMode::PublicSize + 24936;
    // The byte offsets of the print quality and the vertical resolution in the public part of a
    // DEVMODEW.
    constexpr int kPrintQuality = 90, kYResolution = 96;
    const struct
    {
        int quality, yResolution, value; // 5: the record's value is kept
    } cases[] = {{300, 300, 0}, {300, 600, 1}, {300, 1200, 2}, {600, 600, 3}, {600, 300, 5}, {300, 450, 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.quality) + " x " + std::to_string(c.yResolution));
        DocDevMode current = design().DocDevModeRecord;
        current.setU16(kPrintQuality, uint16_t(c.quality));
        current.setU16(kYResolution, uint16_t(c.yResolution));
        // 5 is none of the four known values, so it shows whether the setup wrote a value or kept
        // the old one. 300 by 1200 replaces it with 2, while 600 by 300 matches no pair and leaves
        // 5.
        current.setI32(kResolutionValue, 5);
        FakeDesignPrinters scripted;
        scripted.settings[kPrinter] = current;
        PrinterSettingCommand::Choice choice;
        choice.printer = kPrinter;
        choice.pages[0] = {true, 0, 0};
        ASSERT_TRUE(PrinterSettingCommand::SetPrinterSetting(model(), choice, scripted));
        EXPECT_EQ(scripted.pushed.i32(kResolutionValue), c.value);
    }

    // The VANTA-60's driver holds it in its block.
    const QString vanta60 = QStringLiteral("Corvel VANTA-60 Card Printer");
    DocDevMode current = driver.driverSettings(vanta60).value_or(DocDevMode());
    current.setU16(kPrintQuality, 600);
    current.setU16(kYResolution, 600);
    driver.pushToDriver(vanta60, current);
    PrinterSettingCommand::Choice choice;
    choice.printer = vanta60;
    choice.pages[0] = {true, 0, 0};
    ASSERT_TRUE(PrinterSettingCommand::SetPrinterSetting(model(), choice, driver));
    const QByteArray devMode = Spooler::instance().currentDevMode(vanta60).value_or(QByteArray());
    // The block is found by counting back from the end, so anything shorter would put the read
    // before the start of the data.
    ASSERT_GT(devMode.size(), 24936);
    // The block is the last 24936 bytes of the printer's DEVMODE, and the value stands 104 bytes
    // into it. 600 by 600 is value 3, as in the table above.
    EXPECT_EQ(qFromLittleEndian<qint32>(devMode.constData() + devMode.size() - 24936 + 104), 3);
}

// The job's DEVMODE: the design's card form, orientation and resolution, the family
// block with the design's settings and the job's forced values, the printer's own name
// and sizes.
TEST_F(DesignPrintRun, JobDevModeCarriesTheDesignAndTheForcedValues)
{
    const struct
    {
        const char *name;
        QString printer;
        int paperSize;
        QString form;
        std::vector<std::pair<int, qint32>> forced; // offset in the family block, value
    } cases[] = {
        {"type 5", kPrinter, 145, QStringLiteral("CR80 54.0 x 86.0 mm"), {{64, 3}, {184, 8}, {188, 8}}},
        {"type 6", QStringLiteral("Corvel VANTA-60 Card Printer"), 145, QStringLiteral("CR80 54.0 x 86.0 mm"),
         {{52, 3}, {136, 8}, {140, 8}, {4288, 8}, {4292, 8}}},
        {"type 8, the larger card", QStringLiteral("Corvel VANTA-71 Card Printer"), 144, QStringLiteral("CR80 VANTA-RT"),
         {{64, 3}, {184, 8}, {188, 8}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The printer's own DEVMODE is kept as the measure for what the job must not change: its
        // total size and its version and size fields.
        const std::optional<QByteArray> own = Spooler::instance().currentDevMode(c.printer);
        ASSERT_TRUE(own.has_value());
        DocDevMode record = driver.driverSettings(c.printer).value_or(DocDevMode());
        // The wrong name and the size of 999 are planted in the design's record. Neither may reach
        // the job, which has to describe the printer it is sent to.
        record.setDeviceName(QStringLiteral("A printer of another design"));
        record.setU16(DocDevMode::DmSize, 999);
        record.setU16(DocDevMode::Orientation, 1);
        // Offsets 90 and 96 are print quality and vertical resolution, and 300 by 600 is expected
        // back in the job below.
        record.setU16(90, 300);
        record.setU16(96, 600);
        record.setI32(DocDevMode::PC1Ribbon, 3);
        const std::optional<QByteArray> job = DesignPrintCommand::jobDevMode(c.printer, record);
        ASSERT_TRUE(job.has_value());
        ASSERT_EQ(job->size(), own->size());
        DEVMODEW part;
        // Copied into a real structure, because the byte array gives no promise about alignment.
        std::memcpy(&part, job->constData(), sizeof part);
        // The name field has 32 units including the closing zero, which leaves 31 for the name.
        EXPECT_EQ(QString::fromUtf16(part.dmDeviceName), c.printer.left(31));
        // Bytes 64 to 71 hold the four 16-bit fields for specification version, driver version,
        // size and extra size.
        EXPECT_EQ(job->left(72).mid(64), own->left(72).mid(64)) << "versions and sizes stay the printer's";
        EXPECT_EQ(part.dmOrientation, 1);
        EXPECT_EQ(part.dmPrintQuality, 300);
        EXPECT_EQ(part.dmYResolution, 600);
        EXPECT_EQ(part.dmPaperSize, c.paperSize);
        EXPECT_EQ(QString::fromUtf16(part.dmFormName), c.form);
        EXPECT_EQ(part.dmICMMethod, 4u);
        // The mask picks the flags for orientation, paper size, length, width, scale and form
        // name. All of them must be set except scale, the 0x10 bit.
        EXPECT_EQ(part.dmFields & 0x1001Fu, 0x1000Fu);
        // The design's ribbon reached the family block: the driver reads it back.
        std::unique_ptr<CDevChasm> chasm;
        // The finished job is opened again through the driver class, so the ribbon is read the way
        // the driver would read it and not from a fixed offset.
        ASSERT_TRUE(CDevChasm::CreateFromGlobal(c.printer, chasm, *job));
        DocDevMode back;
        CDevChasm::GetDocDevMode(*chasm, back);
        EXPECT_EQ(back.pc1Ribbon(), 3);
        // The forced values differ by family in place and number: the two-page family has a second
        // pair at 4288 and 4292 for its page 2.
        for (const auto &[offset, value] : c.forced)
            EXPECT_EQ(qFromLittleEndian<qint32>(chasm->driverBlock().data() + offset), value) << "offset " << offset;
    }
    // Another maker's DEVMODE takes no card settings.
    SpoolerPrinter office;
    office.name = QStringLiteral("Office Laser");
    Spooler::instance().setForeignPrinters({office});
    // No value at all comes back for a foreign printer, rather than its own DEVMODE unchanged.
    EXPECT_FALSE(DesignPrintCommand::jobDevMode(office.name, design().DocDevModeRecord).has_value());
    Spooler::instance().setForeignPrinters({});
}
