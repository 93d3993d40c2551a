// The problem list of a run and the report built from it, and the worker frame.

#include "ImportFixture.h"

#include "import/ImportErrors.h"
#include "import/ImportWorker.h"

#include <stdexcept>

namespace {

TEST_F(ImportTest, ManyProblemsAreCountedKeptShortenedAndSummed)
{
    ImportErrorLog errors(QStringLiteral("CImportExcelDlg"));
    // Kept texts are cut to 120 characters: of these 130 the first 117 stay and three dots follow.
    const QString longInput = QString(130, QLatin1Char('x'));
    for (int row = 1; row <= 250; ++row)
        errors.AddImportError(row, QStringLiteral("Photo"), row == 1 ? longInput : QStringLiteral("a\r\nb.png"),
                              QStringLiteral("image_file_not_found"),
                              row == 1 ? longInput : QStringLiteral("/pics/a.png"));

    // The count goes on to 250 while the list stops at its first 100 entries, so index 99 holds
    // row 100.
    EXPECT_EQ(errors.count(), 250);
    ASSERT_EQ(errors.entries().size(), 100u);
    EXPECT_EQ(errors.entries()[0].input, QString(117, QLatin1Char('x')) + QStringLiteral("..."));
    EXPECT_EQ(errors.entries()[0].detail, errors.entries()[0].input);
    EXPECT_EQ(errors.entries()[1].input, QStringLiteral("a  b.png")) << "line breaks become blanks";
    EXPECT_EQ(errors.entries()[99].row, 100);
    EXPECT_EQ(log().count(QStringLiteral("[CImportExcelDlg::AddImportError] Import error row=")), 250);
    EXPECT_TRUE(log().contains(QStringLiteral("row=1 field=Photo reason=image_file_not_found detail=") + longInput))
        << "the log keeps the texts whole";

    EXPECT_EQ(errors.summaryText(QStringLiteral("Done.")), QStringLiteral("Done.\r\nImage import issues: 250"));
    const QStringList lines = errors.detailText().split(QStringLiteral("\r\n"));
    // The text starts with a line break, so lines[0] is empty, lines[1] to lines[10] are rows 1 to
    // 10, and lines[11] counts the other 250 - 10 = 240.
    ASSERT_EQ(lines.size(), 12) << "a leading break, ten problems and the remainder";
    EXPECT_EQ(lines[2], QStringLiteral("row=2 field=Photo input=a  b.png reason=image_file_not_found"));
    EXPECT_EQ(lines[11], QStringLiteral("... 240 more issue(s)."));
}

TEST_F(ImportTest, CleanRunHasEmptyDetails)
{
    ImportErrorLog errors;
    EXPECT_EQ(errors.summaryText(QStringLiteral("Done.")), QStringLiteral("Done.\r\nImage import issues: 0"));
    EXPECT_TRUE(errors.detailText().isEmpty());
    errors.AddImportError(3, QString(), QString(), QStringLiteral("db_insert_failed"), QStringLiteral("x"));
    // Empty field and input keep their labels, and the detail "x" is left out of the report.
    EXPECT_EQ(errors.detailText(), QStringLiteral("\r\nrow=3 field= input= reason=db_insert_failed"))
        << "no remainder line when every problem is shown";
    errors.clear();
    EXPECT_EQ(errors.count(), 0);
    EXPECT_TRUE(errors.entries().empty());
}

TEST_F(ImportTest, WorkerFrameKeepsResultAndCatchesExceptions)
{
    struct Case
    {
        const char *name;
        std::function<bool()> function;
        int exitCode;
        int result;
    };
    const Case cases[] = {
        {"success", [] { return true; }, 0, 1},
        {"failure", [] { return false; }, 1, 0},
        {"exception", []() -> bool { throw std::runtime_error("broken row"); }, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImportWorkerJob job;
        job.logTag = QStringLiteral("CImportTextDlg");
        // Neither 0 nor 1, so a match below proves that the worker stored a result in this run,
        // also after an exception.
        job.result.store(7);
        job.importFunction = c.function;
        // The exit code is the reverse of the result: success gives 0 and 1, while false and an
        // exception both give 1 and 0.
        EXPECT_EQ(ImportWorkerProc(&job), c.exitCode);
        EXPECT_EQ(job.result.load(), c.result);
    }
    // One line for three runs: an import that just returns false is not logged as an exception.
    EXPECT_EQ(log().count(QStringLiteral("[CImportTextDlg::ImportWorkerProc] Unhandled import worker exception")), 1);
    // Without a job there is nowhere to store a result, so the exit code alone reports the
    // failure.
    EXPECT_EQ(ImportWorkerProc(nullptr), 1);
}

} // namespace
