// The import report: its texts after clean, troubled and stopped runs, Detail opening
// and closing the problem list, and screenshots in English and Japanese.

#include "import/ui/CImportLoadingWnd.h"
#include "import/ui/CImportResultDlg.h"

#include "import/ImportErrors.h"

#include "foundation/texts/LanguagePack.h"
#include "foundation/texts/TextLookup.h"

#include "ProgramTexts.h"
#include "WidgetShot.h"
#include "TestPaths.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <QApplication>

#include <optional>
#include <thread>

namespace {

// Makes a log with one missing photo for each row from 1 up, so row 3 reports staff_3.jpg and its
// path. With 0 problems the log stays empty.
ImportErrorLog troubledRun(int problems)
{
    ImportErrorLog errors(QStringLiteral("CImportExcelDlg"));
    for (int row = 1; row <= problems; ++row)
        errors.AddImportError(row, QStringLiteral("Photo"), QStringLiteral("staff_%1.jpg").arg(row),
                              QStringLiteral("image_file_not_found"), QStringLiteral("/cards/staff_%1.jpg").arg(row));
    return errors;
}

TEST(ImportResultDlg, SummaryAndDetailFollowTheRun)
{
    ProgramTexts texts(0);
    ASSERT_TRUE(texts.loaded());
    // Taken from the loaded texts, so the expected summaries follow the program's own wording. An
    // empty text would make the comparison say little, hence the check after it.
    const QString done = Utils::GetMsgString(u"M0009");
    ASSERT_FALSE(done.isEmpty());
    struct Case
    {
        const char *name;
        int problems;
        bool succeeded;
        ImportCommitted kept;
        QString summary;
        bool detailEnabled;
    };
    // Detail depends on there being problems, not on how the run ended: the second case succeeded
    // and still has it enabled. In the third, {200, 214} are records kept and the last source row,
    // two numbers that need not agree.
    const Case cases[] = {
        {"clean", 0, true, {5, 5}, done + QStringLiteral("\r\nImage import issues: 0"), false},
        {"problems", 12, true, {12, 12}, done + QStringLiteral("\r\nImage import issues: 12"), true},
        {"stoppedWithKeptBatches", 3, false, {200, 214},
         QStringLiteral("The import stopped. 200 record(s) were kept, up to source row 214; import the rows after it "
                        "to finish.\r\nImage import issues: 3"),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportErrorLog errors = troubledRun(c.problems);
        // Stays without a value if no report is shown, which a plain false could not tell from a
        // disabled button.
        std::optional<bool> enabled;
        QString shownSummary;
        SetImportResultRunnerForTests([&](CImportResultDlg &dialog) {
            enabled = dialog.detailButton()->isEnabled();
            shownSummary = dialog.summaryLabel()->text();
        });
        ShowImportResult(nullptr, errors, c.succeeded, c.kept);
        // The runner refers to locals of this pass, and the ASSERT after it can leave the test
        // early, so it is cleared first.
        SetImportResultRunnerForTests({});
        ASSERT_TRUE(enabled.has_value()) << "the report was shown";
        EXPECT_EQ(*enabled, c.detailEnabled);
        // The program's texts break lines with "\r\n", while the label is expected to hold a plain
        // "\n".
        EXPECT_EQ(shownSummary, QString(c.summary).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
}

TEST(ImportResultDlg, DetailOpensAndClosesTheList)
{
    CImportResultDlg dialog;
    const ImportErrorLog errors = troubledRun(250);
    dialog.setTexts(errors.summaryText(QStringLiteral("Done.")), errors.detailText());
    dialog.show();
    const int collapsed = dialog.height();
    EXPECT_FALSE(dialog.detailEdit()->isVisible());
    dialog.detailButton()->click();
    EXPECT_TRUE(dialog.detailEdit()->isVisible());
    EXPECT_GT(dialog.height(), collapsed);
    EXPECT_EQ(dialog.detailButton()->text(), QStringLiteral("Hide"));
    const QStringList lines = dialog.detailEdit()->toPlainText().split(u'\n');
    // Of 250 problems the list shows 10 lines and a closing one that counts the rest: 250 - 10 =
    // 240.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.last(), QStringLiteral("... 240 more issue(s)."));
    dialog.detailButton()->click();
    EXPECT_FALSE(dialog.detailEdit()->isVisible());
    EXPECT_EQ(dialog.height(), collapsed);
    EXPECT_EQ(dialog.detailButton()->text(), QStringLiteral("Detail"));
}

// Shoots the report of a stopped run, folded and unfolded, in each language. The caption of Detail
// is checked first, so a picture in the wrong language does not pass unnoticed.
TEST(ImportResultDlg, Screenshots)
{
    const struct
    {
        const char *shot;
        int language;
        QString pack;
        QString detail;
    } languages[] = {
        {"import_result_eng", 0, QString(), QStringLiteral("Detail")},
        {"import_result_jpn", 9, TestPaths::japanesePack(), QStringLiteral("詳細")},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.shot);
        ProgramTexts texts(language.language);
        ASSERT_TRUE(texts.loaded());
        LanguagePack pack;
        // English comes with no pack, so its path is empty and nothing is loaded. The pack object
        // itself lives until the end of the pass, past both pictures.
        if (!language.pack.isEmpty()) {
            ASSERT_TRUE(pack.load(language.pack).ok());
        }
        const ImportErrorLog errors = troubledRun(14);
        CImportResultDlg dialog;
        dialog.setTexts(ImportResultSummary(errors, false, {300, 301}), errors.detailText());
        dialog.show();
        EXPECT_EQ(dialog.detailButton()->text(), language.detail);
        EXPECT_FALSE(WidgetShot::save(&dialog, QString::fromLatin1(language.shot) + QStringLiteral("_collapsed")).isNull());
        dialog.toggleDetail();
        EXPECT_FALSE(WidgetShot::save(&dialog, QString::fromLatin1(language.shot) + QStringLiteral("_expanded")).isNull());
    }
}

TEST(ImportLoadingWnd, DotsCycleAndTheReadRunsOffTheDialogThread)
{
    CImportLoadingWnd window;
    ASSERT_TRUE(window.CreatePopup(QRect(10, 10, CImportLoadingWnd::kWidth, CImportLoadingWnd::kHeight)));
    QStringList seen{window.text()};
    // The window starts with one dot, so four steps give two, three, one and two. That covers the
    // wrap from three back to one and a step beyond it.
    for (int i = 0; i < 4; ++i) {
        window.stepDots();
        seen.append(window.text());
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Loading."), QStringLiteral("Loading.."), QStringLiteral("Loading..."),
                                 QStringLiteral("Loading."), QStringLiteral("Loading..")}));
    EXPECT_FALSE(WidgetShot::save(&window, QStringLiteral("import_loading")).isNull());

    QWidget owner;
    owner.setGeometry(100, 100, 600, 400);
    const QRect rect = CalcLoadingWindowRect(&owner);
    EXPECT_EQ(rect.size(), QSize(150, 48));
    // Compared in bands of 10 pixels, which leaves room for rounding. The owner spans x from 100
    // to 699, so its centre is 399 and a window centre from 390 to 399 passes.
    EXPECT_EQ(rect.center().x() / 10, owner.frameGeometry().center().x() / 10);

    std::thread::id readThread;
    bool loadingShown = false;
    // The guard is a temporary, destroyed at the end of this statement, so its window should be
    // gone before the search below. The variables set in the callback are read without a lock
    // because run() returns after the read has ended.
    CImportLoadingGuard(&owner).run([&] {
        readThread = std::this_thread::get_id();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    // The window made at the start of the test is still alive, so it is left out of the search.
    for (QWidget *top : QApplication::topLevelWidgets())
        loadingShown = loadingShown || (top->objectName() == QStringLiteral("importLoading") && top != &window);
    EXPECT_NE(readThread, std::this_thread::get_id());
    EXPECT_FALSE(loadingShown) << "the guard's window is gone once the read has ended";
}

} // namespace
