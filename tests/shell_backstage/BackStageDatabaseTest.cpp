// The backstage database page: its two modes, the preconditions of its buttons, the
// project's own database refused as a source, and screenshots in English and Japanese.

#include "shell/backstage/ui/CBackStageDatabase.h"

#include "foundation/controls/FileDialogService.h"
#include "foundation/texts/LanguagePack.h"

#include "ProgramTexts.h"
#include "RecordingPrompt.h"
#include "WidgetShot.h"
#include "TestPaths.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Records what the page asks of the program.
class FakeActions : public DatabasePageActions
{
public:
    bool preparePage() override { return true; }
    bool cardTableLoaded() const override { return loaded; }
    bool hasRecords() const override { return records; }
    // Plain text comparison, so a test reaches the own-database branch by giving files.path the
    // same string as ownPath.
    bool isOwnCardDatabase(const QString &path) const override { return path == ownPath; }
    // Each action is stored as a prefix plus its argument, so one string shows both which action
    // ran and with what: "db:/elsewhere/other.db".
    void importDatabase(const QString &path) override { calls.append(QStringLiteral("db:") + path); }
    void importText(const QString &path) override { calls.append(QStringLiteral("text:") + path); }
    bool canImportWorkbook() const override { return workbook; }
    void importWorkbook(const QString &path) override { calls.append(QStringLiteral("xlsx:") + path); }
    void exportRecords(int kind) override { calls.append(QStringLiteral("export:%1").arg(kind)); }

    // The defaults describe a loaded card table with records but no workbook import. Tests that
    // leave them alone depend on this.
    bool loaded = true;
    bool records = true;
    bool workbook = false;
    QString ownPath = QStringLiteral("/projects/staff/staff.db");
    QStringList calls;
};

// Answers every open dialog with one path.
class FixedOpenPath : public FileDialogService
{
public:
    // An empty path stands for a cancelled dialog. The parent and the request are ignored, so
    // these tests do not check what the page asks the dialog for.
    QString openFile(QWidget *, const FileOpenRequest &) override { return path; }
    QString pickFolder(QWidget *, const QString &) override { return QString(); }
    QString path;
};

// Looks a button up by its object name, the id in decimal. The id must belong to a button of the
// page: findChild returns null otherwise, and callers dereference the result at once.
QPushButton *button(CBackStageDatabase &page, int id)
{
    return page.findChild<QPushButton *>(QString::number(id));
}


struct PageTest : ::testing::Test
{
    PageTest() : scoped(&prompt) { FileDialogs::install(&files); }
    // Runs before the members are destroyed, so the file dialog service is uninstalled while files
    // still exists.
    ~PageTest() override { FileDialogs::install(nullptr); }

    // Must stay declared before scoped, which takes its address: members are built in this order
    // and destroyed in reverse.
    RecordingPrompt prompt;
    Prompts::ScopedService scoped;
    FixedOpenPath files;
    FakeActions actions;
};

} // namespace

TEST_F(PageTest, ExportOffersNoTextFile)
{
    ProgramTexts texts(0);
    ASSERT_TRUE(texts.loaded());
    CBackStageDatabase page(actions);
    // isVisible() is false for a child of a hidden page, so the visibility checks need the page
    // shown first.
    page.show();
    auto *description = page.findChild<QLabel *>(QStringLiteral("1972"));
    EXPECT_TRUE(button(page, CBackStageDatabase::TextId)->isVisible());
    EXPECT_TRUE(description->text().startsWith(QStringLiteral("Import")));

    // A real click, so the mode button's connection is tested too, not just setMode().
    button(page, CBackStageDatabase::ExportModeId)->click();
    EXPECT_EQ(page.mode(), CBackStageDatabase::Export);
    EXPECT_FALSE(button(page, CBackStageDatabase::TextId)->isVisible());
    EXPECT_FALSE(page.findChild<QLabel *>(QStringLiteral("1974"))->isVisible());
    EXPECT_TRUE(description->text().startsWith(QStringLiteral("Export")));
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("2103"))->text(), QStringLiteral("Export To"));
    // The workbook export is there even where the program has no workbook import.
    EXPECT_TRUE(button(page, CBackStageDatabase::WorkbookId)->isEnabled());

    button(page, CBackStageDatabase::ImportModeId)->click();
    EXPECT_TRUE(button(page, CBackStageDatabase::TextId)->isVisible());
    EXPECT_FALSE(button(page, CBackStageDatabase::WorkbookId)->isEnabled());
}

TEST_F(PageTest, ButtonsNeedALoadedCardTable)
{
    struct Case
    {
        const char *name;
        bool loaded;
        bool records;
        CBackStageDatabase::Mode mode;
        int button;
        // Both lists are compared whole: a refused button must also start no action, and an
        // accepted one must raise no prompt.
        QStringList prompts;
        QStringList calls;
    };
    // Differs from actions.ownPath, so the refusal of the project's own database cannot affect
    // these cases.
    files.path = QStringLiteral("/elsewhere/other.db");
    // Importing needs only a loaded card table, while exporting needs records as well: with loaded
    // true and records false, export ends in M0059 but the database import goes ahead.
    const QList<Case> cases{
        {"no project, import DB", false, false, CBackStageDatabase::Import, CBackStageDatabase::DatabaseId,
         {QStringLiteral("M0059")}, {}},
        {"no project, import text", false, false, CBackStageDatabase::Import, CBackStageDatabase::TextId,
         {QStringLiteral("M0059")}, {}},
        {"no records, export DB", true, false, CBackStageDatabase::Export, CBackStageDatabase::DatabaseId,
         {QStringLiteral("M0059")}, {}},
        {"no records, import DB", true, false, CBackStageDatabase::Import, CBackStageDatabase::DatabaseId, {},
         {QStringLiteral("db:/elsewhere/other.db")}},
        {"export DB", true, true, CBackStageDatabase::Export, CBackStageDatabase::DatabaseId, {},
         {QStringLiteral("export:0")}},
        {"export workbook", true, true, CBackStageDatabase::Export, CBackStageDatabase::WorkbookId, {},
         {QStringLiteral("export:1")}},
        {"import text", true, true, CBackStageDatabase::Import, CBackStageDatabase::TextId, {},
         {QStringLiteral("text:/elsewhere/other.db")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The prompt and the actions outlive each case, so what the previous one recorded is
        // cleared first.
        prompt.clear();
        actions.calls.clear();
        actions.loaded = c.loaded;
        actions.records = c.records;
        CBackStageDatabase page(actions);
        page.setMode(c.mode);
        // The handlers are called directly because a click on a disabled button would do nothing.
        // The preconditions are thus checked in the handlers themselves.
        switch (c.button) {
        case CBackStageDatabase::DatabaseId: page.OnDatabase(); break;
        case CBackStageDatabase::WorkbookId: page.OnWorkbook(); break;
        default: page.OnText(); break;
        }
        EXPECT_EQ(prompt.keys(), c.prompts);
        EXPECT_EQ(actions.calls, c.calls);
    }
}

TEST_F(PageTest, OwnDatabaseIsNoSourceAndCancelDoesNothing)
{
    CBackStageDatabase page(actions);
    files.path = actions.ownPath;
    page.OnDatabase();
    EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0060")});
    files.path.clear();
    page.OnDatabase();
    page.OnText();
    EXPECT_TRUE(actions.calls.isEmpty());
    // Still only the M0060 from the first call: the two cancelled dialogs added no prompt.
    EXPECT_EQ(prompt.requests().size(), 1);
}

TEST_F(PageTest, Screenshots)
{
    ForEachShotLanguage(TestPaths::japanesePack(), [&](const QString &suffix) {
        const QString exportCaption = suffix == u"eng" ? QStringLiteral("Export To") : QStringLiteral("エクスポート先");
        // Made anew inside the callback, so each language gets a page built while its own texts
        // are in use.
        CBackStageDatabase page(actions);
        // At least 760 by 420, and larger where the layout asks for it: a hint of 900 by 300 gives
        // 900 by 420.
        page.resize(page.sizeHint().expandedTo(QSize(760, 420)));
        page.show();
        EXPECT_EQ(button(page, CBackStageDatabase::ExportModeId)->text(), exportCaption);
        EXPECT_FALSE(WidgetShot::save(&page, QStringLiteral("backstage_database_import_") + suffix).isNull());
        page.setMode(CBackStageDatabase::Export);
        EXPECT_FALSE(WidgetShot::save(&page, QStringLiteral("backstage_database_export_") + suffix).isNull());
    });
}
