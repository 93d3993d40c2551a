// The design workspace in the program: the frame started with a design file shows it,
// keeps its panel terms through a language switch, and the design-only life cycle
// survives damaged files and offers a modified design for saving.

#include "FakeFrameParts.h"
#include "ViewFakes.h"
#include "WidgetShot.h"

#include "tests/printer/SimProgramFolder.h"
#include "tests/shell/ProfileScope.h"

#include "platform/ui/ItemGallery.h"
#include "platform/ui/PropertyGrid.h"
#include "printer/design/DevChasmDriverSettings.h"
#include "printer/design/PrtUtilsPrinterLookup.h"
#include "properties/ui/CObjPropertiesPane.h"
#include "view/DesignViewModel.h"
#include "view/EditCommandIds.h"
#include "view/ui/CDView.h"
#include "view/ui/DesignOnlyLifeCycle.h"
#include "view/ui/DesignWorkspace.h"
#include <QMenu>
#include "shell/ribbon/ui/WorkspacePanes.h"
#include "document/designfile/DesignSelection.h"

#include "shell/ui/ProgramDesignFileHost.h"

#include "document/CGBase.h"
#include <QHeaderView>
#include "document/barcode/BarcodeTypeTable.h"
#include "document/CGBar.h"
#include "document/CWObj.h"
#include "document/DesignState.h"
#include "document/CardObjectFactory.h"
#include "document/designfile/CDDoc.h"

#include "foundation/Places.h"
#include "printer/CDocDevManager.h"
#include "foundation/texts/LanguageTable.h"
#include "foundation/texts/TextLookup.h"
#include "foundation/texts/TextDatabase.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"
#include "platform/ui/RibbonGallery.h"
#include "foundation/settings/RegistryOptions.h"
#include "shell/ui/CDApp.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/FrameLanguage.h"

#include "TempFolder.h"

#include "foundation/controls/ui/ControlIds.h"
#include "printer/SdkTables.h"
#include "printer/SpoolerDevModeSeed.h"
#include "printer/design/ProgramDeviceEnvironment.h"
#include "printer/ui/CLaserConfDlg.h"
#include "view/ui/CPrintDesignDlg.h"

#include "FakeDesignFileHost.h"
#include "TestPaths.h"

#include <QComboBox>

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QDockWidget>

#include <gtest/gtest.h>

namespace {

// Runs a nested event loop for the whole time given, so that posted events, timers and repaints
// are handled. It does not return early when the awaited change has already happened.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Gives each test a program folder, a temp folder and an options key of its own. The design state
// stays the shared current one, which is why saveDesign empties it after use.
class ProgramViewTest : public ViewTestBase
{
protected:
    // Done in the constructor, so the folders are already redirected when SetUp and the test body
    // run.
    ProgramViewTest()
    {
        Places::setProgramFolderForTests(m_program.path());
        Places::setTempFolderForTests(m_program.file(QStringLiteral("tmp")));
        QDir().mkpath(m_program.file(QStringLiteral("tmp")));
        RegistryOptions::instance().resetForTests();
        RegistryOptions::instance().setKeyPath(QStringLiteral("Software\\CorvelTest\\ViewTest\\Options"));
    }
    // The destructor body runs before the members go, so the options and folders are reset while
    // the profile and the temporary folder still exist.
    ~ProgramViewTest() override
    {
        RegistryOptions::instance().resetForTests();
        Places::setTempFolderForTests(QString());
        Places::setProgramFolderForTests(QString());
    }
    // A failed ASSERT here leaves only this helper, and the test itself goes on. QFile::copy does
    // not overwrite, so a second call in the same test would fail.
    void installTextsAndPacks()
    {
        ASSERT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/VANTA.db"), m_program.file(QStringLiteral("VANTA.db"))));
        for (const QString &pack : TestPaths::languagePacks().split(u'|'))
            ASSERT_TRUE(QFile::copy(pack, m_program.file(QFileInfo(pack).fileName())));
    }
    // A design with a black rectangle whose first page uses ribbon type 9, saved as
    // the program would save it; the current design is emptied again.
    QString saveDesign(const QString &name)
    {
        // The design is built in the shared current state, as CDDoc saves from there.
        DesignState &state = DesignState::current();
        state.DocDevModeRecord.setI32(DocDevMode::PC1Use, 1);
        state.DocDevModeRecord.setI32(DocDevMode::PC1Ribbon, 9);
        OwnedPtr<CWObj> obj = CreateCardObject(0, Panel::Black, 0, ObjectType::Rectangle, RECT{100, 100, 400, 300},
                                               LineSettings{255, 0}, FillSettings{1, 0, 0});
        state.LayerObjectLists[0][0].push_back(std::move(obj));
        FakeDesignFileHost host;
        CDDoc doc(host);
        const QString path = m_program.file(name);
        // EXPECT instead of ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns the path.
        EXPECT_TRUE(doc.OnSaveDocument(path).ok());
        // The objects and the device record are cleared separately. After both, a rectangle or
        // ribbon type 9 seen by a test must have come from the file.
        CDDoc::DeleteContents(state);
        state.DocDevModeRecord = DocDevMode();
        return path;
    }
    TempFolder &program() { return m_program; }

private:
    ProfileScope m_profile;
    TempFolder m_program;
};

// The program's parts as main() puts them together, with printer pieces that find no
// printer.
struct StartedProgram {
    // The order of the members matters. The workspace takes references to the host, printers and
    // environment, and the parts point at the language and the workspace, so each must be built
    // after what it uses. The application comes last and is therefore destroyed first.
    explicit StartedProgram(const QString &folder) : language(folder) {}

    FrameLanguage language;
    ProgramDesignFileHost host{nullptr, nullptr};
    FakeDesignPrinters printers;
    FakeDeviceEnvironment environment;
    // The same fake fills two roles here, printer lookup and driver settings.
    DesignWorkspace workspace{host, printers, printers, environment};
    // These parts hold pointers into this very object, so a StartedProgram has to stay where it
    // was built and must not be copied.
    FrameParts parts = [this] {
        FrameParts p;
        p.loadTextTables = [] { return Utils::LoadTextTables(); };
        p.language = &language;
        p.designView = &workspace.view();
        p.propertyPane = &workspace.paneContext();
        p.projects = &workspace.lifeCycle();
        return p;
    }();
    FrameStandIns standIns;
    CDApp app{standIns.fill(parts)};
};

// One command id can have several controls on the ribbon, and a single matching caption is enough.
// An empty term is contained in every caption, so callers must make sure their text was found
// first.
bool captionHas(CMainFrame &frame, int id, const QString &term)
{
    for (RibbonControl *control : frame.ribbonBar()->findControls(id))
        if (control->caption().contains(term, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

TEST_F(ProgramViewTest, StartedWithADesignFileTheProgramShowsItAndKeepsItsPanelTerms)
{
    installTextsAndPacks();
    // Saved before the program starts, since saving uses the current design state and leaves it
    // empty.
    const QString path = saveDesign(QStringLiteral("staff.vdz"));
    StartedProgram started(program().path());
    DesignWorkspace &workspace = started.workspace;
    CDApp &app = started.app;
    ASSERT_TRUE(app.InitInstance({path}));
    CMainFrame &frame = *app.mainFrame();
    frame.resize(1280, 860);
    // Lets the resize and the first painting go through before anything is measured or grabbed.
    spin(100);

    EXPECT_EQ(workspace.document().pathName(), path);
    EXPECT_EQ(DesignState::current().LayerObjectLists[0][0].size(), 1u);
    EXPECT_EQ(frame.zoomBoxText(), QStringLiteral("%1 %").arg(workspace.model().zoomPercent()));
    const QImage english = WidgetShot::save(&frame, QStringLiteral("program_design_eng"));
    const QImage view = WidgetShot::grab(workspace.view().viewport());
    // A design point appears at the scroll origin plus its coordinate times the zoom in percent.
    // The point (250, 200) is the middle of the rectangle from (100, 100) to (400, 300), so
    // rounding cannot push it over an edge.
    const POINT origin = workspace.view().scrollOrigin();
    const int zoom = workspace.model().zoomPercent();
    EXPECT_EQ(view.pixel(origin.x + 250 * zoom / 100, origin.y + 200 * zoom / 100), qRgb(0, 0, 0))
        << "the design's rectangle is on screen";

    const QString termB = Utils::GetResString(2320);
    // With an empty text the caption check below would succeed on any control.
    ASSERT_FALSE(termB.isEmpty());
    EXPECT_TRUE(captionHas(frame, 1295, termB)) << "page 1 uses ribbon type 9";

    // The ribbon's zoom box: a typed zoom and Enter.
    const QList<RibbonControl *> boxes = frame.ribbonBar()->findControls(1484);
    ASSERT_FALSE(boxes.isEmpty());
    ASSERT_NE(boxes.first()->lineEdit(), nullptr);
    boxes.first()->lineEdit()->setText(QStringLiteral("150"));
    // The signal is raised directly, so the step does not depend on the box having the keyboard
    // focus. The box then shows the number in its own form, "150 %".
    Q_EMIT boxes.first()->lineEdit()->returnPressed();
    EXPECT_EQ(workspace.model().zoomPercent(), 150);
    EXPECT_EQ(boxes.first()->editText(), QStringLiteral("150 %"));

    // The drawing-tool gallery's second click on the active tool ends drawing.
    RibbonGallery *gallery = nullptr;
    // The id may belong to controls of other kinds too, so the one whose widget is a gallery is
    // picked out.
    for (RibbonControl *control : frame.ribbonBar()->findControls(1161))
        if (auto *g = qobject_cast<RibbonGallery *>(control->widget()))
            gallery = g;
    ASSERT_NE(gallery, nullptr);
    Q_EMIT gallery->itemTriggered(1441);
    EXPECT_EQ(workspace.model().activeShapeKind(), 5);
    Q_EMIT gallery->itemTriggered(1441);
    // -1 means that no drawing tool is active. The first click turned on kind 5, and the same item
    // clicked again must turn it off rather than start it anew.
    EXPECT_EQ(workspace.model().activeShapeKind(), -1);

    ASSERT_TRUE(frame.SetLanguage(LanguageTable::Japanese));
    spin(100);
    const QString japaneseTermB = Utils::GetResString(2320);
    // Shows that the texts really changed. Otherwise the caption check that follows would also
    // pass on a ribbon that had not been rebuilt.
    EXPECT_NE(japaneseTermB, termB);
    EXPECT_TRUE(captionHas(frame, 1295, japaneseTermB)) << "the switch keeps term B";
    // Looked up after the switch, so the term that must be absent is in the new language like the
    // captions it is compared with.
    EXPECT_FALSE(captionHas(frame, 1295, Utils::GetResString(2317)));
    // The switch builds the property pane again with the new captions.
    ASSERT_NE(frame.propertiesPane(), nullptr);
    // The pane is asked of the frame again, since the switch has built a new one and an earlier
    // pointer would be out of date.
    EXPECT_EQ(frame.propertiesPane()->grid()->findItem(1353)->caption(), QStringLiteral("共通"));
    WidgetShot::save(&frame, QStringLiteral("program_design_jpn"));
    // Ended by hand while the workspace, the host and the printers still exist.
    app.ExitInstance();
}

// The property pane in the running program: it follows the selection when the program
// is idle, a typed width reaches the rectangle as one undo step, and Undo brings the
// old width back into the design and the pane.
TEST_F(ProgramViewTest, APaneEditChangesTheSelectionAndUndoRestoresIt)
{
    installTextsAndPacks();
    const QString path = saveDesign(QStringLiteral("pane.vdz"));
    StartedProgram started(program().path());
    CDApp &app = started.app;
    ASSERT_TRUE(app.InitInstance({path}));
    CMainFrame &frame = *app.mainFrame();
    frame.resize(1280, 860);
    spin(50);
    CObjPropertiesPane *pane = frame.propertiesPane();
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(frame.workspaces()->pane(1280)->widget(), pane);

    DesignState &state = DesignState::current();
    CWObj *rectangle = state.LayerObjectLists[0][0].front().get();
    // Selected in code rather than by a click. The selection state is brought up to date next, and
    // the update pass then carries it to the pane without waiting for the program to be idle.
    DesignSelection::AddToSelection(state, rectangle, true);
    DesignSelection::UpdateSelectionState(state);
    frame.router().runUpdatePass();
    // Lengths show in millimetres, as the rulers do: 300 dots are 25.40 mm.
    EXPECT_EQ(pane->GetItemValue(1372), QStringLiteral("25.40 mm"));

    PropertyGridItem *width = pane->grid()->findItem(1372);
    ASSERT_NE(width, nullptr);
    QTreeWidget *tree = pane->grid()->tree();
    // Column 1 holds the value. Opening its editor creates the line edit, so the search for it can
    // only come after this call.
    tree->editItem(width->treeItem(), 1);
    auto *edit = tree->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    // The editor starts with the present value, and selecting it makes the typed number replace it
    // instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("38.1"));
    QTest::keyClick(edit, Qt::Key_Return);
    spin(20);
    // 38.1 mm is 1.5 times 25.4 mm, and 25.4 mm are 300 dots, so the width becomes 450.
    EXPECT_EQ(rectangle->element()->width, 450) << "38.1 mm";
    frame.router().runUpdatePass();
    EXPECT_EQ(pane->GetItemValue(1372), QStringLiteral("38.10 mm"));
    WidgetShot::save(&frame, QStringLiteral("program_pane_rectangle"));

    ASSERT_TRUE(frame.router().route(EditCommandIds::Undo));
    // From here on the rectangle is reached through the selection, not the earlier pointer, so the
    // checks do not rely on Undo keeping the same object.
    ASSERT_EQ(state.SelectionList.size(), 1u);
    EXPECT_EQ(state.SelectionList.back()->element()->width, 300);
    frame.router().runUpdatePass();
    EXPECT_EQ(pane->GetItemValue(1372), QStringLiteral("25.40 mm"));

    // A colour from the fill popup's gallery fills the selection and shows in the pane.
    RibbonControl *fillPopup = frame.ribbonBar()->findControls(1254).first();
    // The gallery belongs to the popup's menu and is found by its object name, which is the
    // command id written as text.
    auto *colours = fillPopup->menu()->findChild<ItemGallery *>(QStringLiteral("1253"));
    ASSERT_NE(colours, nullptr);
    // Items are identified by their colour value, so the index is looked up from the colour and
    // does not depend on the gallery's order.
    Q_EMIT colours->itemChosen(colours->indexOfId(int(RGB(255, 0, 0))));
    EXPECT_EQ(state.SelectionList.back()->element()->fillColor, RGB(255, 0, 0));
    EXPECT_EQ(frame.fillColor(), RGB(255, 0, 0));
    frame.router().runUpdatePass();
    EXPECT_EQ(pane->GetItemValue(1354), QStringLiteral("255; 0; 0"));
    app.ExitInstance();
}

// A barcode switched to another type in the property pane, as the operator does it:
// click the barcode on the card, click the pane's type row and choose "QR Code". The
// ribbon's font box follows the type, and the new symbol fills its frame without
// reaching past it. Faults guarded: the font box kept showing "PDF 417", and the QR Code
// came out as a small square in the PDF 417's frame.
TEST_F(ProgramViewTest, ABarcodeSwitchedInThePaneFillsItsFrameAndTheFontBoxFollows)
{
    installTextsAndPacks();
    const RECT drawn{300, 200, 700, 330};
    {
        // This reference lives only in this block. Opening the file later replaces the current
        // state, and a reference kept from here would then be the wrong one.
        DesignState &state = DesignState::current();
        // A ribbon in use whose black panel the barcode sits on, as the program saves it.
        state.DocDevModeRecord.setI32(DocDevMode::PC1Use, 1);
        state.DocDevModeRecord.setI32(DocDevMode::PC1Ribbon, 9);
        OwnedPtr<CWObj> obj = CreateCardObject(0, Panel::Black, 0, ObjectType::Barcode, drawn, LineSettings{255, 0},
                                               FillSettings{0, 0, 0});
        // The cast holds because the object was created as ObjectType::Barcode just above.
        auto &bar = static_cast<CGBar &>(*obj->element());
        bar.typeTag = BarcodeTypeTable::tagOf(BarcodeType::Pdf417);
        bar.setData(QStringLiteral("KALVIO ID card 0042"));
        state.LayerObjectLists[0][0].push_back(std::move(obj));
        FakeDesignFileHost host;
        CDDoc doc(host);
        ASSERT_TRUE(doc.OnSaveDocument(program().file(QStringLiteral("barcode.vdz"))).ok());
        CDDoc::DeleteContents(state);
        state.DocDevModeRecord = DocDevMode();
    }
    StartedProgram started(program().path());
    DesignWorkspace &workspace = started.workspace;
    CDApp &app = started.app;
    ASSERT_TRUE(app.InitInstance({program().file(QStringLiteral("barcode.vdz"))}));
    // Opening the file put a design state of its own in place.
    DesignState &state = DesignState::current();
    CMainFrame &frame = *app.mainFrame();
    frame.resize(1280, 860);
    spin(100);

    // The barcode clicked on the card.
    const POINT origin = workspace.view().scrollOrigin();
    const int zoom = workspace.model().zoomPercent();
    // Turns design coordinates into viewport pixels: the scroll origin plus the coordinate at the
    // current zoom. The click goes to (500, 265), the middle of the frame from (300, 200) to (700,
    // 330).
    const auto onScreen = [&](int x, int y) { return QPoint(origin.x + x * zoom / 100, origin.y + y * zoom / 100); };
    QTest::mouseClick(workspace.view().viewport(), Qt::LeftButton, {}, onScreen(500, 265));
    spin(50);
    // Must hold before back() and the cast below. It also shows that the click hit the barcode.
    ASSERT_EQ(state.SelectionList.size(), 1u);
    auto *bar = static_cast<CGBar *>(state.SelectionList.back()->element());
    CObjPropertiesPane *pane = frame.propertiesPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetItemValue(1351), QStringLiteral("PDF 417"));
    QList<RibbonControl *> faceBoxes = frame.ribbonBar()->findControls(1271);
    ASSERT_FALSE(faceBoxes.isEmpty());
    // Looks up the controls on each call and reads the first visible box. With none visible it
    // returns an empty text, so a comparison with a type name fails instead of using a hidden box.
    const auto faceBoxText = [&] {
        for (RibbonControl *box : frame.ribbonBar()->findControls(1271))
            if (box->widget() && box->widget()->isVisible())
                return box->editText();
        return QString();
    };
    EXPECT_EQ(faceBoxText(), QStringLiteral("PDF 417"));

    // The pane's type row: one click opens its list, "QR Code" is chosen.
    QTreeWidget *tree = pane->grid()->tree();
    PropertyGridItem *type = pane->grid()->findItem(1351);
    ASSERT_NE(type, nullptr);
    // The row's rectangle is in viewport coordinates, so the row has to be scrolled into view
    // before it is measured and clicked.
    tree->scrollToItem(type->treeItem());
    const QRect row = tree->visualItemRect(type->treeItem());
    // Ten pixels into column 1, as that column holds the value and the click has to open its list.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(tree->header()->sectionPosition(1) + 10, row.center().y()));
    auto *list = tree->viewport()->findChild<QComboBox *>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    // An unknown text gives index -1, which clears the choice. The type check after the event loop
    // would then fail.
    list->setCurrentIndex(list->findText(QStringLiteral("QR Code")));
    QTest::keyClick(list, Qt::Key_Return);
    spin(50);

    EXPECT_EQ(BarcodeTypeTable::typeOfTag(bar->typeTag), BarcodeType::QrCode);
    // The ribbon follows at the next update pass, when the program is idle.
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms for at most five seconds. The loop only waits; the check after it decides,
    // so a box that never follows ends as a failure and not as a hang.
    while (faceBoxText() != QStringLiteral("QR Code") && waited.elapsed() < 5000)
        spin(20);
    EXPECT_EQ(faceBoxText(), QStringLiteral("QR Code")) << "the font box follows the type";
    EXPECT_EQ(bar->rect(), drawn) << "the frame stays as drawn";
    const RECT symbol = bar->symbolRect;
    // The union with the frame equals the frame only if the symbol reaches past no side of it.
    EXPECT_EQ(unionRect(symbol, drawn), drawn) << "the symbol stays in its frame";
    // Asks for more than three quarters of the height without dividing. The frame is 130 high, so
    // the symbol needs at least 98: 98 * 4 = 392 is above 390, while 97 * 4 = 388 is not.
    EXPECT_GT(symbol.height() * 4, drawn.height() * 3) << "the symbol fills the frame's height";
    const QImage view = WidgetShot::save(&frame, QStringLiteral("program_barcode_switched_to_qr"));
    EXPECT_FALSE(view.isNull());
    app.ExitInstance();
}

TEST_F(ProgramViewTest, DamagedFilesLeaveTheOpenDesignAsItWas)
{
    const QString good = saveDesign(QStringLiteral("good.vdz"));
    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // Read from a design that opens, so the truncated case has a true beginning and breaks off
    // halfway.
    const QByteArray bytes = source.readAll();
    const struct {
        const char *name;
        QByteArray content;
    } bad[] = {
        {"truncated", bytes.left(bytes.size() / 2)},
        {"not a design", QByteArray("PK\x03\x04 this is a zip file", 24)},
        {"empty", QByteArray()},
    };
    ProgramDesignFileHost host(nullptr, nullptr);
    FakeDesignPrinters printers;
    FakeDeviceEnvironment environment;
    DesignWorkspace workspace(host, printers, printers, environment);
    FakeFrameServices frame;
    workspace.view().setFrameServices(&frame);
    ASSERT_TRUE(workspace.lifeCycle().openProject(good));
    // The address is kept as well as the count. An equal design loaded again would have new
    // objects, so the same pointer shows that the open one was left in place.
    CWObj *shown = DesignState::current().LayerObjectLists[0][0].front().get();
    for (const auto &b : bad) {
        SCOPED_TRACE(b.name);
        const QString path = program().file(QStringLiteral("bad.vdz"));
        QFile file(path);
        // The same file name is used in each pass, so truncating keeps bytes of a longer earlier
        // case from staying behind a shorter one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(b.content);
        file.close();
        // Cleared in each pass so that the check finds the one message of this file and none from
        // the file before.
        prompt.clear();
        EXPECT_FALSE(workspace.lifeCycle().openProject(path));
        EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("1269")}) << "the design file's message";
        EXPECT_EQ(workspace.document().pathName(), good);
        ASSERT_EQ(DesignState::current().LayerObjectLists[0][0].size(), 1u);
        EXPECT_EQ(DesignState::current().LayerObjectLists[0][0].front().get(), shown);
    }
    // This name was never written to the folder, and its ending is not that of a design file. The
    // open must be refused and the document must keep its path.
    prompt.clear();
    EXPECT_FALSE(workspace.lifeCycle().openProject(program().file(QStringLiteral("staff.vdq"))))
        << "projects come with the project life cycle";
    EXPECT_EQ(workspace.document().pathName(), good);
}

TEST_F(ProgramViewTest, AModifiedDesignIsOfferedForSaving)
{
    ProgramDesignFileHost host(nullptr, nullptr);
    FakeDesignPrinters printers;
    FakeDeviceEnvironment environment;
    DesignWorkspace workspace(host, printers, printers, environment);
    FakeFrameServices frame;
    workspace.view().setFrameServices(&frame);
    workspace.lifeCycle().newDesign();
    const QString target = program().file(QStringLiteral("new.vdz"));
    int asked = 0;
    // Takes the place of asking the user for a file name. It refers to the local counter and path,
    // so both must outlive the calls to prepareClose.
    workspace.lifeCycle().setSavePathAsker([&] {
        ++asked;
        return target;
    });

    // An unmodified design closes without a question, which the empty prompt list confirms.
    EXPECT_TRUE(workspace.lifeCycle().prepareClose()) << "nothing changed";
    EXPECT_TRUE(prompt.keys().isEmpty());

    // The flag is raised by hand, so the question depends on it alone and not on a real edit.
    workspace.model().SetModifiedFlag();
    prompt.setAnswer(PromptButton::Cancel);
    EXPECT_TRUE(workspace.lifeCycle().prepareClose()) << "Cancel closes without saving";
    EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0045")});
    EXPECT_FALSE(QFile::exists(target));

    workspace.model().SetModifiedFlag();
    prompt.setAnswer(PromptButton::Ok);
    EXPECT_TRUE(workspace.lifeCycle().prepareClose());
    // Covers the Cancel round too: had that one asked for a path, the count would now be 2.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(workspace.model().isModified());

    // A save that fails keeps the frame open: the design's file became a folder.
    EXPECT_EQ(workspace.document().pathName(), target);
    ASSERT_TRUE(QFile::remove(target));
    // A folder with the file's name makes the write fail. The document already has this path from
    // the save before.
    ASSERT_TRUE(QDir().mkpath(target));
    workspace.model().SetModifiedFlag();
    prompt.clear();
    EXPECT_FALSE(workspace.lifeCycle().prepareClose());
    EXPECT_EQ(prompt.requests().size(), 2) << "the question, then why the save failed";
    // The flag must survive the failed save, or the next close would drop the changes without
    // asking.
    EXPECT_TRUE(workspace.model().isModified());
}

// With the program's printer lookup and driver exchange over the simulated printers: a
// new design takes the maker's best installed printer, a stored design finds its own
// (even by a name the record cut) or the first of ours, and takes the driver's settings
// through the device manager; a foreign printer gets the driver message and the stored
// settings stand.
TEST_F(ProgramViewTest, TheProgramsPrinterLookupFindsAndChecksTheDesignsPrinter)
{
    // The first printer's name is longer than a DEVMODE can hold. The second has the same model
    // but a wrong escape answer, so it is found by name and then fails the driver check.
    const QByteArray printers = "[Printer1]\nPrinterName=Corvel VANTA-31 Card Printer  [Connection:(USB 0001)]\n"
                                "Attributes=4\nModel=VANTA-31\n"
                                "[Printer2]\nPrinterName=Office Laser\nModel=VANTA-31\nEscape=wrong\n";
    SimProgramFolder folder(printers);
    PrtUtilsPrinterLookup lookup;
    DevChasmDriverSettings driver;
    ProgramDesignFileHost host(nullptr, nullptr);
    FakeDeviceEnvironment environment;
    DesignWorkspace workspace(host, lookup, driver, environment);
    FakeFrameServices frame;
    workspace.view().setFrameServices(&frame);
    const QString card = QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0001)]");
    struct Case {
        const char *name;
        bool newDesign;
        QString stored;
        QString found;
        // Also chooses the checks below: with a message the stored record must stand, without one
        // the driver's settings must have replaced it.
        int prompts;
    };
    // A DEVMODE device name holds 31 characters and a closing zero. The first 28 here are the
    // plain printer name, so the cut name still includes two spaces and the opening bracket and
    // must be matched as a beginning of the full name.
    const Case cases[] = {
        {"new design", true, {}, card, 0},
        {"stored name cut at 31 characters", false, card.left(31), card, 0},
        {"a printer whose driver does not answer", false, QStringLiteral("Office Laser"),
         QStringLiteral("Office Laser"), 1},
        // A name no installed printer begins with is completed to the first of ours.
        {"a printer that is not installed", false, QStringLiteral("Gone Printer"), card, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        DesignState::current().DocDevModeRecord.setDeviceName(c.stored);
        // Copied after the name is set and before the update, so the comparison covers the whole
        // record the design came with.
        const DocDevMode stored = DesignState::current().DocDevModeRecord;
        workspace.document().NewDesignFlag = c.newDesign ? 1 : 0;
        workspace.model().OnInitialUpdate();
        EXPECT_EQ(workspace.model().currentPrinterName(), c.found);
        EXPECT_EQ(prompt.requests().size(), c.prompts);
        const DocDevMode &now = DesignState::current().DocDevModeRecord;
        if (c.prompts) {
            EXPECT_EQ(now, stored) << "the stored settings stand";
        } else {
            EXPECT_EQ(now.deviceName(), card.left(31)) << "the driver's settings, named by the driver";
            // The program-wide record has to match the design's own, since settings changed only
            // in the design would bypass the device manager.
            EXPECT_EQ(g_docDevManager.m_globalDocDevMode, now) << "applied through the device manager";
        }
        // Also expected after the driver message: a foreign printer does not keep the view from
        // finishing its start.
        EXPECT_TRUE(workspace.model().initialised);
    }
    // The passes above left printer settings in the global manager, and they would carry over into
    // later tests.
    g_docDevManager.reset();
}

TEST_F(ProgramViewTest, CopyAndPasteByKeyboardInTheProgramAndTheRibbonFollows)
{
    installTextsAndPacks();
    const QString path = saveDesign(QStringLiteral("copy.vdz"));
    StartedProgram started(program().path());
    DesignWorkspace &workspace = started.workspace;
    CDApp &app = started.app;
    // The clipboard outlives a single test. Emptied before the start, it cannot make Paste
    // available in the first step.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(app.InitInstance({path}));
    CMainFrame &frame = *app.mainFrame();
    frame.resize(1280, 860);
    frame.activateWindow();
    workspace.view().setFocus();
    // Key events need an active window with the view in focus, so the test stops here if the
    // window never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    spin(50);

    const DesignState &st = DesignState::current();
    // The order matches the columns of the expected lists below, so a new id needs a new value at
    // the same place in each of them.
    const int ids[] = {57634, 57635, 57637, 57643, 1015, 1017, 1027, 1012, 1276};
    // Invalidates the router and gives the program 20 ms to run its update pass before reading the
    // ribbon. A control that is not found is reported and counted as disabled, so the list keeps
    // its length.
    const auto enabledStates = [&] {
        frame.router().invalidate();
        spin(20);
        std::vector<int> enabled;
        for (int id : ids) {
            const QList<RibbonControl *> controls = frame.ribbonBar()->findControls(id);
            EXPECT_FALSE(controls.isEmpty()) << id;
            enabled.push_back(!controls.isEmpty() && controls.first()->isEnabled() ? 1 : 0);
        }
        return enabled;
    };
    struct Step {
        const char *name;
        Qt::Key key; // with Ctrl; Key_unknown: none
        std::size_t objects;
        // copy, cut, paste, undo, to back, to front, align left, centre, bold
        std::vector<int> enabled;
    };
    // The steps build on each other and cannot be reordered: Copy needs the selection, Paste the
    // copy and Undo the paste. After the paste To Back is available and To Front is not, because
    // the new object is already frontmost.
    const Step steps[] = {
        {"opened", Qt::Key_unknown, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"Ctrl+A selects the rectangle", Qt::Key_A, 1, {1, 1, 0, 0, 0, 0, 0, 1, 0}},
        {"Ctrl+C copies it", Qt::Key_C, 1, {1, 1, 1, 0, 0, 0, 0, 1, 0}},
        {"Ctrl+V pastes a frontmost copy", Qt::Key_V, 2, {1, 1, 1, 1, 1, 0, 0, 1, 0}},
        {"Ctrl+Z takes it away again", Qt::Key_Z, 1, {1, 1, 1, 0, 0, 0, 0, 1, 0}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        if (s.key != Qt::Key_unknown)
            QTest::keyClick(&workspace.view(), s.key, Qt::ControlModifier);
        // Objects marked as deleted are left out, so the count is that of the living objects even
        // when one stays in the list after Undo.
        std::size_t visible = 0;
        for (const auto &obj : st.LayerObjectLists[0][0])
            visible += obj->isDeleted() ? 0 : 1;
        EXPECT_EQ(visible, s.objects);
        EXPECT_EQ(enabledStates(), s.enabled);
        if (s.key == Qt::Key_V) {
            ASSERT_EQ(st.SelectionList.size(), 1u);
            // The rectangle was saved at (100, 100), so the offset of 8 puts the copy at (108,
            // 108).
            EXPECT_EQ(st.SelectionList.back()->element()->x, 108) << "8 units right of the copy";
            EXPECT_EQ(st.SelectionList.back()->element()->y, 108);
            WidgetShot::save(&frame, QStringLiteral("program_pasted_copy"));
        }
    }
    // The commands keep their states through a language switch.
    const std::vector<int> before = enabledStates();
    ASSERT_TRUE(frame.SetLanguage(LanguageTable::Japanese));
    spin(100);
    // Window and focus are set again after the switch, so that the next key reaches the view.
    frame.activateWindow();
    workspace.view().setFocus();
    QTest::keyClick(&workspace.view(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(enabledStates(), (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 1, 0})) << "Ctrl+Y puts the copy back";
    EXPECT_NE(before, enabledStates());
    WidgetShot::save(&frame, QStringLiteral("program_pasted_copy_jpn"));
    app.ExitInstance();
}

TEST_F(ProgramViewTest, LaserSetupCommandOpensTheDialogFilledFromTheModule)
{
    installTextsAndPacks();
    ASSERT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/VantaComm60.so"), program().file(QStringLiteral("VantaComm60.so"))));
    // Describes a simulated laser printer. The first number of LaserPosition, 175, is the one that
    // the dialog shows as 17.5.
    program().write(QStringLiteral("PrinterSim.ini"),
                    "[Simulator]\nJournal=" + QFile::encodeName(program().file(QStringLiteral("journal.log"))) +
                        "\n\n[Laser]\nPrinterName=Corvel VANTA-60 Laser 95\nModel=VANTA-60\nConnection=USB 0007\n"
                        "LaserPosition=175,5,-3,12\n");
    StartedProgram started(program().path());
    ASSERT_TRUE(started.app.InitInstance({}));
    CMainFrame &frame = *started.app.mainFrame();
    // Stays empty if the command never opens the dialog, so the check at the end also fails in
    // that case.
    QString fieldSize;
    // Runs in place of the modal dialog, which would wait for a user. It reads the field as the
    // dialog filled it and then rejects, so the dialog ends without being accepted.
    LaserSetupDialog::setRunner([&](CLaserConfDlg &dialog) {
        fieldSize = ControlIds::find<QLineEdit>(&dialog, CLaserConfDlg::FieldSizeId)->text();
        dialog.reject();
        return dialog.result();
    });
    frame.router().route(ViewCommandIds::LaserSetup);
    // The runner refers to a local variable and must not stay installed beyond this test.
    LaserSetupDialog::setRunner({});
    EXPECT_EQ(fieldSize, QStringLiteral("17.5"));
    // The module was copied into the temporary program folder, so it is released before that
    // folder is removed.
    g_vantaComm60.Unload();
    started.app.ExitInstance();
}

// The program's device environment without mask pictures: the plain masks let the card
// show; the design's rectangle is on screen as without an environment.
TEST_F(ProgramViewTest, PlainMediaMasksKeepTheCardVisible)
{
    installTextsAndPacks();
    const QString path = saveDesign(QStringLiteral("masked.vdz"));
    // The program is put together by hand here because StartedProgram comes with a fake
    // environment. As there, the application is declared last, so that it goes before everything
    // it points to.
    ProgramDeviceEnvironment environment;
    FrameLanguage language(program().path());
    ProgramDesignFileHost host{nullptr, nullptr};
    FakeDesignPrinters printers;
    DesignWorkspace workspace{host, printers, printers, environment};
    FrameParts parts;
    parts.loadTextTables = [] { return Utils::LoadTextTables(); };
    parts.language = &language;
    parts.designView = &workspace.view();
    parts.projects = &workspace.lifeCycle();
    FrameStandIns standIns;
    CDApp app{standIns.fill(parts)};
    ASSERT_TRUE(app.InitInstance({path}));
    CMainFrame &frame = *app.mainFrame();
    frame.resize(1280, 860);
    spin(100);
    // Null masks would mean that the side is not in use, and the pixel check below would then say
    // nothing about the plain ones.
    EXPECT_FALSE(environment.mediaMasks(0).card.isNull()) << "page 1 in use: side 0 has masks";
    WidgetShot::save(&frame, QStringLiteral("program_masks_eng"));
    const QImage view = WidgetShot::grab(workspace.view().viewport());
    const POINT origin = workspace.view().scrollOrigin();
    const int zoom = workspace.model().zoomPercent();
    // Still black at the middle of the rectangle, so drawing through the masks has not hidden the
    // object.
    EXPECT_EQ(view.pixel(origin.x + 250 * zoom / 100, origin.y + 200 * zoom / 100), qRgb(0, 0, 0));
    app.ExitInstance();
}

// End to end: Ctrl+P in the running program prints the open design on a simulated card
// printer, whose driver writes the page's panels.
TEST_F(ProgramViewTest, CtrlPPrintsTheDesignOnASimulatedPrinter)
{
    installTextsAndPacks();
    SimProgramFolder sim(SimProgramFolder::defaultPrinters());
    InstallSpoolerDevModeSeeder();
    DevChasmDriverSettings driver;
    const QString printer = QStringLiteral("Corvel VANTA-31 Card Printer");
    {
        DesignState &state = DesignState::current();
        // The driver's settings come first and the page fields are set on top of them. The other
        // way round, the assignment would overwrite the page fields.
        state.DocDevModeRecord = driver.driverSettings(printer).value_or(DocDevMode());
        state.DocDevModeRecord.setI32(DocDevMode::PC1Use, 1);
        // Side mode 0 uses the front only, so the rectangle on the front is all there is to print.
        state.DocDevModeRecord.setI32(DocDevMode::PC1Side, 0);
        state.LayerObjectLists[0][0].push_back(CreateCardObject(0, Panel::Black, 0, ObjectType::Rectangle,
                                                                RECT{100, 100, 400, 300}, LineSettings{255, 0},
                                                                FillSettings{1, 0, 0}));
        FakeDesignFileHost host;
        CDDoc doc(host);
        ASSERT_TRUE(doc.OnSaveDocument(program().file(QStringLiteral("print.vdz"))).ok());
        // The design is emptied after saving, so what is printed must have come from the opened
        // file.
        CDDoc::DeleteContents(state);
        state.DocDevModeRecord = DocDevMode();
    }
    // Unlike most tests here, this one uses the program's own printer lookup and driver exchange,
    // so the job takes the whole way to the simulated driver.
    PrtUtilsPrinterLookup printers;
    ProgramDeviceEnvironment environment;
    FrameLanguage language(program().path());
    ProgramDesignFileHost host{nullptr, nullptr};
    DesignWorkspace workspace{host, printers, driver, environment};
    FrameParts parts;
    parts.loadTextTables = [] { return Utils::LoadTextTables(); };
    parts.language = &language;
    parts.designView = &workspace.view();
    parts.projects = &workspace.lifeCycle();
    FrameStandIns standIns;
    CDApp app{standIns.fill(parts)};
    ASSERT_TRUE(app.InitInstance({program().file(QStringLiteral("print.vdz"))}));
    CMainFrame &frame = *app.mainFrame();
    frame.show();
    frame.activateWindow();
    workspace.view().setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    int dialogs = 0;
    // Answers the print dialog as if OK had been pressed, after checking that the design's printer
    // is the one chosen. The counter shows that Ctrl+P opened it exactly once.
    PrintDesignDialog::setRunner([&](CPrintDesignDlg &dialog) {
        ++dialogs;
        EXPECT_EQ(dialog.printerList()->currentText(), printer);
        return int(QDialog::Accepted);
    });
    QTest::keyClick(&workspace.view(), Qt::Key_P, Qt::ControlModifier);
    PrintDesignDialog::setRunner({});
    EXPECT_EQ(dialogs, 1);
    const QImage black(sim.file(QStringLiteral("printed/driver/job1/page1_r.png")));
    // A missing or unreadable file gives a null image, and the printer journal is then shown to
    // tell how far the job got.
    ASSERT_FALSE(black.isNull()) << sim.journal().toStdString();
    // The panel may be written at a multiple of the card's 1012 dots: a width of 1012 gives 1 and
    // 2024 gives 2. The same factor is used for both directions to find the middle of the
    // rectangle.
    const int factor = black.width() / 1012;
    EXPECT_EQ(black.pixel(250 * factor, 200 * factor), qRgb(0, 0, 0));
    app.ExitInstance();
}
