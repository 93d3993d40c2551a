// The ribbon's tab switch and the database page, the printer library's fields of a lone
// design, the record and card previews, and the field commands that need a project.

#include "ProjectFixture.h"

#include "shell/project/ProgramProjectParts.h"
#include "shell/project/SdkDesignRefresh.h"
#include "tests/printer/SimProgramFolder.h"
#include "tests/common/TestCardDesign.h"

#include "foundation/sqlite/SQLiteWrapper.h"
#include "printer/EmptyDevice.h"
#include "printer/SdkDesignFields.h"
#include "shell/project/ProgramProjectParts.h"
#include "shell/ui/FrameCardPreview.h"
#include <QApplication>
#include "document/designfile/DesignFile.h"
#include "shell/workspace/PreviewFit.h"
#include "database/ui/CVantaDBPaneDlg.h"
#include "foundation/texts/LanguagePack.h"
#include "WidgetShot.h"

#include <QTabBar>
#include <QTest>
#include "shell/project/ProgramFieldProject.h"

#include "FakeDesignFileHost.h"
#include "TestPaths.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <QImage>

namespace {

using Kind = CDocDevManager::Kind;

} // namespace

TEST_F(ProjectFixture, TheTabSwitchSavesAndChoosesTheWorkspace)
{
    constexpr int kDatabaseTab = 2321;
    constexpr int kOtherDatabaseTab = 2356;
    constexpr int kHomeTab = 2341;
    struct Case
    {
        const char *what;
        QString open; // "", "lone", "project"
        int fromTab;
        int toTab;
        PromptButton answer;
        bool breakDesignPath;
        QStringList keys;
        int workspace;
        int remembered;
        int kindAfter;
        int newProjectRuns;
    };
    const QList<Case> cases{
        {"nothing open to the database", QString(), kHomeTab, kDatabaseTab, PromptButton::Ok, false, {}, 1,
         kDatabaseTab, Kind::Project, 1},
        {"lone design, M0116 OK", QStringLiteral("lone"), kHomeTab, kDatabaseTab, PromptButton::Ok, false,
         {QStringLiteral("M0116")}, 1, kDatabaseTab, Kind::Project, 0},
        {"lone design, M0116 Cancel", QStringLiteral("lone"), kHomeTab, kDatabaseTab, PromptButton::Cancel, false,
         {QStringLiteral("M0116")}, 1, kDatabaseTab, Kind::DesignOnly, 0},
        {"between the database tabs", QStringLiteral("project"), kDatabaseTab, kOtherDatabaseTab, PromptButton::Ok,
         false, {}, 1, kOtherDatabaseTab, Kind::Project, 0},
        {"project to the database", QStringLiteral("project"), kHomeTab, kDatabaseTab, PromptButton::Ok, false, {}, 1,
         kDatabaseTab, Kind::Project, 0},
        {"failed save stays", QStringLiteral("project"), kHomeTab, kDatabaseTab, PromptButton::Ok, true,
         {QStringLiteral("The design could not be saved")}, 2, kHomeTab, Kind::Project, 0},
        {"back to the design", QStringLiteral("project"), kDatabaseTab, 0, PromptButton::Ok, false, {}, 2, kHomeTab,
         Kind::Project, 0},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        TempFolder place;
        ops.CloseProject();
        if (row.open == u"lone") {
            ASSERT_EQ(ops.OpenProject(writeDesign(QStringLiteral("tab/Lone%1.vdz").arg(row.answer == PromptButton::Ok))), 1);
        } else if (row.open == u"project") {
            ASSERT_TRUE(ops.CreateProjectFolder(QStringLiteral("Tab"), place.path()));
            g_docDevManager.ProjectKind = Kind::Project;
            ASSERT_TRUE(ops.FinishNewProject(writeDesign(QStringLiteral("tab-source.vdz"))));
        }
        frame.workspace = row.toTab == 0 ? 1 : 2;
        frame.newProjectRuns = 0;
        frame.newProject = [this] {
            g_docDevManager.m_open_state = CDocDevManager::Open;
            g_docDevManager.ProjectKind = Kind::Project;
            return true;
        };
        theVantaDB.m_activeRibbonTab = row.fromTab;
        model.SetModifiedFlag(true);
        if (row.breakDesignPath) {
            // The design path is taken by a folder: the save cannot replace it.
            ASSERT_TRUE(QFile::remove(theVantaDB.m_vdz_path));
            ASSERT_TRUE(QDir().mkpath(theVantaDB.m_vdz_path + QStringLiteral("/x")));
        }
        prompt.clear();
        prompt.setAnswer(row.answer);
        ops.OnTabChanged(row.toTab);
        QStringList keys;
        // A box that carries the save's own report shows it as its text.
        for (const PromptRequest &request : prompt.requests())
            keys << (request.messageKey.isEmpty() ? request.arguments.value(0) : request.messageKey)
                        .section(QStringLiteral(" to "), 0, 0);
        EXPECT_EQ(keys, row.keys);
        EXPECT_FALSE(BusyState::instance().isBusy());
        EXPECT_EQ(frame.workspace, row.workspace);
        EXPECT_EQ(theVantaDB.m_activeRibbonTab, row.remembered);
        EXPECT_EQ(g_docDevManager.ProjectKind, row.kindAfter);
        EXPECT_EQ(frame.newProjectRuns, row.newProjectRuns);
        if (row.breakDesignPath) {
            EXPECT_EQ(theVantaDB.m_modified, 1) << "cleared although the save failed";
            QDir(theVantaDB.m_vdz_path).removeRecursively();
        }
    }
}

// The backstage database page shows only once a changed design is saved and the
// fields are read again; with nothing open it shows at once.
TEST_F(ProjectFixture, TheDatabasePageSavesAndReadsTheFieldsFirst)
{
    struct Case
    {
        const char *what;
        bool open;
        bool modified;
        bool breakDesignPath;
        bool check;
        bool refresh;
        bool shows;
        QStringList keys;
    };
    const QList<Case> cases{
        {"nothing open", false, true, false, false, false, true, {}},
        {"unchanged project", true, false, false, false, true, true, {}},
        {"changed project", true, true, false, true, true, true, {}},
        {"fields not read", true, false, false, true, false, false, {}},
        {"design fields not readable", true, true, false, false, true, false, {QStringLiteral("M0034")}},
        {"design not saved", true, true, true, true, true, false, {QStringLiteral("The design could not be saved")}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        TempFolder place;
        ops.CloseProject();
        g_docDevManager.m_open_state = CDocDevManager::NothingOpen;
        if (row.open) {
            ASSERT_TRUE(ops.CreateProjectFolder(QStringLiteral("Page"), place.path()));
            g_docDevManager.ProjectKind = Kind::Project;
            ASSERT_TRUE(ops.FinishNewProject(writeDesign(QStringLiteral("page-source.vdz"))));
        }
        model.SetModifiedFlag(row.modified);
        if (row.breakDesignPath) {
            ASSERT_TRUE(QFile::remove(theVantaDB.m_vdz_path));
            ASSERT_TRUE(QDir().mkpath(theVantaDB.m_vdz_path + QStringLiteral("/x")));
        }
        fields.check = row.check;
        fields.refresh = row.refresh;
        prompt.clear();
        EXPECT_EQ(ops.PrepareDatabasePage(), row.shows);
        QStringList keys;
        // A box that carries the save's own report shows it as its text.
        for (const PromptRequest &request : prompt.requests())
            keys << (request.messageKey.isEmpty() ? request.arguments.value(0) : request.messageKey)
                        .section(QStringLiteral(" to "), 0, 0);
        EXPECT_EQ(keys, row.keys);
        if (row.open && row.shows)
            EXPECT_FALSE(model.isModified()) << "the design was saved";
        if (row.breakDesignPath)
            QDir(theVantaDB.m_vdz_path).removeRecursively();
        fields.check = fields.refresh = true;
    }
}

namespace {

// The project life cycle over the loaded printer libraries: the design reloaded there
// and its fields read from there.
struct LibraryParts
{
    explicit LibraryParts(ProjectOperations &ops) : sdk(theVantaDB, *ops.parts().previews)
    {
        theVantaDB.setPreviewHooks(&sdk);
        theVantaDB.setDesignFieldSdk(&libraryFields);
        ProjectParts parts = ops.parts();
        parts.sdk = &sdk;
        parts.fields = &databaseFields;
        ops.setParts(parts);
    }
    SdkDesignRefresh sdk;
    SdkDesignFields libraryFields;
    DatabaseFieldChecks databaseFields{theVantaDB};
};

} // namespace

TEST_F(ProjectFixture, ALoneDesignsFieldsAreReadFromThePrinterLibrary)
{
    LibraryParts libraries(ops);
    const QString path = writeDesign(QStringLiteral("fields/Member.vdz"), true);
    {
        SimProgramFolder printers(SimProgramFolder::defaultPrinters());
        // Cancel to "M0095": the fields stay and are read.
        prompt.setAnswer(PromptButton::Cancel);
        ASSERT_EQ(ops.OpenProject(path), 1) << prompt.keys().join(u',').toStdString();
        QStringList names;
        for (const DesignFieldEntry &field : theVantaDB.m_designFields)
            names << field.name;
        EXPECT_EQ(names, QStringList{QStringLiteral("Name")});
        ops.CloseProject();
        CloseEmptyDevice();
    }
}

namespace {

QImage renderedFront(SdkDesignFields &library)
{
    QImage page;
    EXPECT_EQ(library.getPreviewBitmap(DesignFieldSdk::Library::VantaComm2, 0, page), 0);
    return page;
}

QPoint centreOf(const RECT &frame)
{
    return QPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
}

BindingEntry binding(const QString &design, const QString &column, short kind)
{
    BindingEntry entry;
    entry.designField = design;
    entry.tableField = column;
    entry.kind = entry.columnKind = kind;
    return entry;
}

// The test card design opened as a lone design in a folder of its own, with a card
// table "cards" (NAME, PHOTO) filled by the statement and bound to the design's fields.
// With two cards the second card shows NAME on its front and PHOTO on its back too.
void openTestCard(ProjectOperations &ops, const TempFolder &folder, const QString &name, const QString &insert,
                  const SqlValues &values, bool twoCards = false)
{
    const QString path = folder.file(name + QStringLiteral("/Member.vdz"));
    QDir().mkpath(QFileInfo(path).path());
    DesignState state;
    TestCardDesign::build(state);
    if (twoCards) {
        // Two cards are printed by the VANTA-60, whose library holds the record's values.
        state.DocDevModeRecord.setDeviceName(QStringLiteral("Corvel VANTA-60 Card Printer"));
        state.DocDevModeRecord.setI32(DocDevMode::PC2Use, 1);
        state.DocDevModeRecord.setI32(DocDevMode::PC2Side, 2);
        auto &text = static_cast<CGTxt &>(*TestCardDesign::addElement(state, 2, ObjectType::Text, TestCardDesign::NameFrame)->element());
        text.fieldId = 0;
        text.text.clear();
        text.fontSize = 24;
        text.faceName = QStringLiteral("Liberation Sans");
        auto &photo = static_cast<CGImg &>(*TestCardDesign::addElement(state, 3, ObjectType::Image, TestCardDesign::PhotoFrame)->element());
        photo.fieldId = 1;
        photo.zoomMethod = 2;
    }
    FakeDesignFileHost host;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(DesignFile::write(state, host)) > 0);
    file.close();
    ASSERT_EQ(ops.OpenProject(path), 1);
    theVantaDB.m_databasePath = folder.file(name + QStringLiteral("/cards.db"));
    theVantaDB.m_tableName = QStringLiteral("cards");
    ASSERT_TRUE(theVantaDB.OpenDatabase());
    ASSERT_TRUE(theVantaDB.CreateCardTable(QStringLiteral("NAME|PHOTO")));
    ASSERT_TRUE(theVantaDB.cardDatabase().PrepareQuery(insert, values));
    theVantaDB.m_bindings = {binding(QStringLiteral("NAME"), QStringLiteral("NAME"), 10),
                             binding(QStringLiteral("PHOTO"), QStringLiteral("PHOTO"), 11)};
}

} // namespace

TEST_F(ProjectFixture, TheRecordPreviewShowsARecordsValuesOnTheLibrarysDesign)
{
    LibraryParts libraries(ops);
    SdkDesignFields &libraryFields = libraries.libraryFields;
    const QString photo = folder.file(QStringLiteral("photo.png"));
    ASSERT_TRUE(TestCardDesign::writePicture(photo, QColor(0, 0, 255)));
    SimProgramFolder printers(SimProgramFolder::defaultPrinters());
    prompt.setAnswer(PromptButton::Cancel);
    openTestCard(ops, folder, QStringLiteral("preview"),
                 QStringLiteral("INSERT INTO cards (INDEX_, NAME, PHOTO) VALUES (1, '=SEQ(\"No.%04d\", 7, 100, 1)', NULL), "
                                "(2, 'No.0007', NULL), (3, 'WWWW WWWW', ?)"),
                 {bytes(photo)});
    ASSERT_FALSE(HasFatalFailure()) << prompt.keys().join(u',').toStdString();

    ASSERT_EQ(theVantaDB.ApplyRecordToDesign(2, 0), 1);
    const QImage empty = renderedFront(libraryFields);
    ASSERT_FALSE(empty.isNull());
    ASSERT_EQ(theVantaDB.ApplyRecordToDesign(2, 1), 1);
    const QImage sequence = renderedFront(libraryFields);
    ASSERT_EQ(theVantaDB.ApplyRecordToDesign(3, 2), 1);
    const QImage plain = renderedFront(libraryFields);
    ASSERT_EQ(theVantaDB.ApplyRecordToDesign(4, 3), 1);
    const QImage other = renderedFront(libraryFields);
    EXPECT_NE(plain, empty) << "the value did not reach the design";
    EXPECT_EQ(sequence, plain) << "a sequence formula shows its first value";
    EXPECT_EQ(other.pixel(centreOf(TestCardDesign::PhotoFrame)), qRgb(0, 0, 255)) << "the record's picture";
    EXPECT_NE(plain.pixel(centreOf(TestCardDesign::PhotoFrame)), qRgb(0, 0, 255));
    const QDir pictures(theVantaDB.m_projectFolder + QStringLiteral("ImageTmp"));
    EXPECT_TRUE(pictures.isEmpty()) << "temporary pictures are removed";

    // Saving previews renders each record anew and writes the pages the library has.
    const QString preview = theVantaDB.m_projectFolder + QStringLiteral("Preview/");
    EXPECT_EQ(theVantaDB.SavePreviewBitmaps({3, 2}, {5, 6}), 1);
    EXPECT_TRUE(bytes(preview + QStringLiteral("index_4_p1front.bmp")).startsWith("BM"));
    EXPECT_TRUE(QFile::exists(preview + QStringLiteral("index_5_p1back.bmp")));
    EXPECT_FALSE(QFile::exists(preview + QStringLiteral("index_4_p2front.bmp"))) << "one card only";
    EXPECT_EQ(renderedFront(libraryFields), plain) << "the last saved record stays on the design";
    EXPECT_TRUE(pictures.isEmpty());

    // An image field the library does not know ends the preview, leaving no picture.
    theVantaDB.m_bindings.append(binding(QStringLiteral("GONE"), QStringLiteral("PHOTO"), 11));
    EXPECT_EQ(theVantaDB.ApplyRecordToDesign(4, 3), 0);
    EXPECT_TRUE(pictures.isEmpty());
    ops.CloseProject();
    CloseEmptyDevice();
}

// The "Preview / Fields" pane shown with the frame's card previews, which the library's
// design reload fills.
struct ShownPreviews
{
    explicit ShownPreviews(SdkDesignRefresh &sdk) : m_sdk(sdk), m_before(sdk.previews())
    {
        previews.setPane(&pane);
        pane.setPreviewRenderer(&FrameCardPreview::render);
        sdk.setPreviews(previews);
        pane.resize(320, 640);
        pane.show();
    }
    ~ShownPreviews() { m_sdk.setPreviews(m_before); }
    // The colour a preview (0 front, 1 back) shows at the centre of a frame of the page.
    QColor colourAt(int side, int page, const RECT &frame) const
    {
        const QImage shown = pane.shownPreview(side);
        const QImage &picture = previews.page(page);
        const QRect target = PreviewFit::place(PreviewFit::cardArea(shown.size()), picture.size()).target;
        const QPoint centre = centreOf(frame);
        return QColor(shown.pixel(target.left() + centre.x() * target.width() / picture.width(),
                                  target.top() + centre.y() * target.height() / picture.height()));
    }

    CVantaDBPaneDlg pane{theVantaDB, nullptr};
    FrameCardPreview previews{theVantaDB};

private:
    SdkDesignRefresh &m_sdk;
    PreviewImages &m_before;
};

// The "Preview / Fields" pane shows the pages the simulated printer library renders of
// the open design with the record's values, fitted into its front and back previews;
// the second card's pages of a one-card design stay white, and a library without its
// device leaves no older page behind.
TEST_F(ProjectFixture, TheCardPreviewShowsTheRecordAsTheLibraryRendersIt)
{
    LibraryParts libraries(ops);
    const QString photo = folder.file(QStringLiteral("photo.png"));
    ASSERT_TRUE(TestCardDesign::writePicture(photo, QColor(0, 0, 255)));
    SimProgramFolder printers(SimProgramFolder::defaultPrinters());
    prompt.setAnswer(PromptButton::Cancel);
    openTestCard(ops, folder, QStringLiteral("cardpreview"),
                 QStringLiteral("INSERT INTO cards (INDEX_, NAME, PHOTO) VALUES (1, 'Mina Arden', ?)"), {bytes(photo)});
    ASSERT_FALSE(HasFatalFailure()) << prompt.keys().join(u',').toStdString();

    ShownPreviews shown(libraries.sdk);
    CVantaDBPaneDlg &pane = shown.pane;
    FrameCardPreview &previews = shown.previews;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));

    ASSERT_EQ(theVantaDB.ApplyRecordToDesign(2, 1), 1);
    ASSERT_FALSE(previews.page(1).isNull());
    ASSERT_FALSE(previews.page(2).isNull());
    for (int page : {3, 4}) {
        EXPECT_TRUE(previews.LoadPreviewImage(page));
        EXPECT_TRUE(previews.page(page).isNull()) << "a one-card design has no page " << page;
    }
    // The record's picture where the design's photo frame lies, as the preview fits the page.
    EXPECT_EQ(shown.colourAt(0, 1, TestCardDesign::PhotoFrame), QColor(0, 0, 255));
    EXPECT_EQ(shown.colourAt(1, 2, TestCardDesign::BackPhotoFrame), QColor(0, 0, 255));

    const struct {
        const char *shot;
        QString pack;
    } languages[] = {{"card_preview_pane_eng", QString()}, {"card_preview_pane_jpn", TestPaths::japanesePack()}};
    for (const auto &language : languages) {
        LanguagePack pack;
        if (!language.pack.isEmpty())
            ASSERT_TRUE(pack.load(language.pack).ok());
        CVantaDBPaneDlg translated(theVantaDB, nullptr);
        translated.setPreviewRenderer(&FrameCardPreview::render);
        translated.resize(320, 640);
        translated.show();
        translated.setPreviewImage(0, previews.page(1));
        translated.setPreviewImage(1, previews.page(2));
        WidgetShot::save(&translated, QString::fromLatin1(language.shot));
    }

    // The second card's tab: its white pages, as the operator sees them.
    pane.cardTab()->setCurrentIndex(1);
    EXPECT_EQ(theVantaDB.m_previewCard, 1);
    EXPECT_EQ(QColor(pane.shownPreview(0).pixel(150, 90)), QColor(Qt::white));
    WidgetShot::save(&pane, QStringLiteral("card_preview_pane_page2"));
    pane.cardTab()->setCurrentIndex(0);

    // Without the library's device no page is fetched and none of the old ones stays.
    ops.CloseProject();
    CloseEmptyDevice();
    EXPECT_TRUE(previews.LoadPreviewImage(1));
    EXPECT_TRUE(previews.page(1).isNull());
    EXPECT_EQ(QColor(pane.shownPreview(0).pixel(150, 90)), QColor(Qt::white));
}

namespace {

// The printer library's renders of the card's pages, counted by side.
class CountedLibraryFields : public SdkDesignFields
{
public:
    int getPreviewBitmap(Library library, int side, QImage &page) override
    {
        if (side >= 0 && side < 4)
            ++renders[std::size_t(side)];
        return SdkDesignFields::getPreviewBitmap(library, side, page);
    }
    std::array<int, 4> renders{};
};

} // namespace

// An open puts the design into the printer library more than once (for its fields, then
// with the records) and applies the first record before the card shows: each of the
// card's pages is rendered once, at the end, not at every step.
TEST_F(ProjectFixture, AnOpenRendersEachPageOfTheCardOnce)
{
    // The test card, whose two sides are in use, as the project's design and a lone one.
    const QString project = makeProject();
    const QString projectDesign = QFileInfo(project).path() + QStringLiteral("/Staff.vdz");
    ASSERT_TRUE(QFileInfo::exists(projectDesign));
    ASSERT_TRUE(TestCardDesign::write(projectDesign));
    const QString lone = folder.file(QStringLiteral("lone/Member.vdz"));
    QDir().mkpath(QFileInfo(lone).path());
    ASSERT_TRUE(TestCardDesign::write(lone));
    LibraryParts libraries(ops);
    CountedLibraryFields counted;
    theVantaDB.setDesignFieldSdk(&counted);
    ShownPreviews shown(libraries.sdk);
    const ProjectParts before = ops.parts();
    ProjectParts parts = before;
    parts.previews = &shown.previews;
    ops.setParts(parts);
    SimProgramFolder printers(SimProgramFolder::defaultPrinters());
    prompt.setAnswer(PromptButton::Cancel);
    const struct
    {
        const char *what;
        QString path;
    } opens[] = {{"a project", project}, {"a lone design", lone}};
    for (const auto &open : opens) {
        SCOPED_TRACE(open.what);
        counted.renders = {};
        ASSERT_EQ(ops.OpenProject(open.path), 1) << prompt.keys().join(u',').toStdString();
        EXPECT_EQ(counted.renders[0], 1) << "the front";
        EXPECT_EQ(counted.renders[1], 1) << "the back";
        for (int side = 2; side < 4; ++side)
            EXPECT_EQ(counted.renders[std::size_t(side)], 0) << "a one-card design has no side " << side;
        EXPECT_FALSE(shown.previews.page(1).isNull()) << "the front shows";
        ops.CloseProject();
    }
    CloseEmptyDevice();
    ops.setParts(before);
    theVantaDB.setDesignFieldSdk(&libraries.libraryFields);
}

// A design of two cards in the pane: each card tab shows its own front and back with the
// record's values, as the printer library of the two-card printer renders them.
TEST_F(ProjectFixture, BothCardsOfATwoCardDesignShowTheRecord)
{
    LibraryParts libraries(ops);
    const QString photo = folder.file(QStringLiteral("photo.png"));
    ASSERT_TRUE(TestCardDesign::writePicture(photo, QColor(0, 160, 0)));
    SimProgramFolder printers(SimProgramFolder::defaultPrinters());
    prompt.setAnswer(PromptButton::Cancel);
    openTestCard(ops, folder, QStringLiteral("twocards"),
                 QStringLiteral("INSERT INTO cards (INDEX_, NAME, PHOTO) VALUES (1, 'Jun Okada', ?)"), {bytes(photo)}, true);
    ASSERT_FALSE(HasFatalFailure()) << prompt.keys().join(u',').toStdString();
    ASSERT_EQ(DesignState::current().SideInUse, (std::array<int, 4>{1, 1, 1, 1}));
    // The design's printer, as the design view makes it the document's when it loads.
    theVantaDB.m_documentPrinterName = QStringLiteral("Corvel VANTA-60 Card Printer");

    ShownPreviews shown(libraries.sdk);
    CVantaDBPaneDlg &pane = shown.pane;
    FrameCardPreview &previews = shown.previews;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    ASSERT_EQ(theVantaDB.ApplyRecordToDesign(2, 1), 1);
    for (int page = 1; page <= 4; ++page)
        previews.LoadPreviewImage(page);
    for (int page = 1; page <= 4; ++page)
        EXPECT_FALSE(previews.page(page).isNull()) << page;
    WidgetShot::save(&pane, QStringLiteral("card_preview_two_cards_page1"));
    const QImage cardOneBack = pane.shownPreview(1);
    theVantaDB.m_currentRow = 2; // the record's row is current: its values stay on the design
    pane.cardTab()->setCurrentIndex(1);
    QApplication::processEvents();
    WidgetShot::save(&pane, QStringLiteral("card_preview_two_cards_page2"));
    EXPECT_NE(pane.shownPreview(1), cardOneBack) << "the back preview shows card 2's back";
    // Card 2's back holds the photo where card 1's front has it.
    EXPECT_EQ(shown.colourAt(1, 4, TestCardDesign::PhotoFrame), QColor(0, 160, 0));
    ops.CloseProject();
    CloseEmptyDevice();
}

// The design view's field commands need a project: none open asks for one, a lone
// design becomes one (and the command ends there), a project lets the command go on.
TEST_F(ProjectFixture, FieldCommandsAskForAProjectFirst)
{
    struct Case
    {
        const char *what;
        QString open; // "", "lone", "project"
        bool noProjectOnly;
        PromptButton answer;
        bool goesOn;
        QStringList keys;
        int newProjectRuns;
        int kindAfter;
    };
    const QList<Case> cases{
        {"nothing open", QString(), false, PromptButton::Ok, false, {QStringLiteral("M0098")}, 1, Kind::DesignOnly},
        {"nothing open, menu connect", QString(), true, PromptButton::Ok, false, {QStringLiteral("M0098")}, 1,
         Kind::DesignOnly},
        {"lone design made a project", QStringLiteral("lone"), false, PromptButton::Ok, false,
         {QStringLiteral("M0116")}, 0, Kind::Project},
        {"lone design, M0116 Cancel", QStringLiteral("lone"), false, PromptButton::Cancel, false,
         {QStringLiteral("M0116")}, 0, Kind::DesignOnly},
        {"lone design, no-project case only", QStringLiteral("lone"), true, PromptButton::Ok, true, {}, 0,
         Kind::DesignOnly},
        {"project", QStringLiteral("project"), false, PromptButton::Ok, true, {}, 0, Kind::Project},
    };
    ProgramFieldProject check(ops);
    int n = 0;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        TempFolder place;
        ops.CloseProject();
        g_docDevManager.ProjectKind = Kind::DesignOnly;
        if (row.open == u"lone") {
            ASSERT_EQ(ops.OpenProject(writeDesign(QStringLiteral("field/Lone%1.vdz").arg(++n))), 1);
        } else if (row.open == u"project") {
            ASSERT_TRUE(ops.CreateProjectFolder(QStringLiteral("Fields"), place.path()));
            g_docDevManager.ProjectKind = Kind::Project;
            ASSERT_TRUE(ops.FinishNewProject(writeDesign(QStringLiteral("field-source.vdz"))));
        }
        frame.newProjectRuns = 0;
        prompt.clear();
        prompt.setAnswer(row.answer);
        EXPECT_EQ(check.checkProject(row.noProjectOnly), row.goesOn);
        EXPECT_EQ(prompt.keys(), row.keys);
        EXPECT_EQ(frame.newProjectRuns, row.newProjectRuns);
        EXPECT_EQ(g_docDevManager.ProjectKind, row.kindAfter);
    }
}
