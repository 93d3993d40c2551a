// An export to Excel that cannot write its workbook names the file and the system's
// reason, in the chosen language; another program holding the file is named only when
// that is the reason. The place refuses by what is there (a folder in the workbook's
// place, a file where a folder should be), which holds for root as well.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "RecordingPrompt.h"
#include "WidgetShot.h"

#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/SystemReason.h"
#include "foundation/texts/TextLookup.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"
#include "import/ui/CExpRecordsDlg.h"
#include "platform/ui/RibbonBar.h"
#include "shell/backstage/ui/CBackStageDatabase.h"
#include "shell/ui/CMainFrame.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using namespace Qt::StringLiterals;

constexpr int kDatabaseTab = 2356, kDatabasePage = 1050, kLanguage = 1315, kJapanese = 1234;

// File → Database → Export → EXCEL: the records' dialog, Export, OK, the file chosen.
bool exportToWorkbook(AssembledProgram &run, const QString &path)
{
    if (!Hands::clickBackstage(run.ribbon(), kDatabasePage))
        return false;
    QWidget *page = run.ribbon().backstage()->page(kDatabasePage);
    if (!page || !Hands::clickId(*page, CBackStageDatabase::ExportModeId))
        return false;
    run.files.files << path;
    bool exported = false;
    Hands::whenModal<CExpRecordsDlg>([&](CExpRecordsDlg &dialog) { exported = Hands::clickId(dialog, CExpRecordsDlg::ExportId); });
    const bool clicked = Hands::clickId(*page, CBackStageDatabase::WorkbookId);
    QTest::keyClick(run.ribbon().backstage(), Qt::Key_Escape);
    return clicked && exported;
}

} // namespace

TEST(RefusedExportJourney, AWorkbookThatCannotBeWrittenIsNamedWithItsReason)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Export"_s, "NAME\nAnn\nBen\n"), nullptr);
    const QString folderInPlace = run.documents.path() + u"/Cards.xlsx"_s;
    ASSERT_TRUE(QDir().mkpath(folderInPlace));
    const QString fileAsFolder = run.documents.write(u"Staff"_s, "a file, not a folder");

    const struct {
        const char *what;
        QString path;
        int error;
    } places[] = {
        {"a folder in the workbook's place", folderInPlace, EISDIR},
        {"a file where its folder should be", fileAsFolder + u"/Cards.xlsx"_s, ENOTDIR},
    };
    for (const bool japanese : {false, true}) {
        SCOPED_TRACE(japanese ? "jpn" : "eng");
        const QString language = japanese ? u"jpn"_s : u"eng"_s;
        if (japanese) {
            ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kJapanese));
            ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
        }
        for (const auto &place : places) {
            SCOPED_TRACE(place.what);
            run.prompt.clear();
            run.prompt.setAnswer(PromptButton::Ok);
            ASSERT_TRUE(exportToWorkbook(run, place.path));
            ASSERT_EQ(run.prompt.keys(), (QStringList{u"M0065"_s, u"EXPORT_WORKBOOK_NOT_WRITTEN"_s}));
            const QString text = Utils::PromptText(run.prompt.requests().last());
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(place.path))) << text.toStdString();
            EXPECT_TRUE(text.contains(Utils::SystemReason(place.error))) << text.toStdString();
            EXPECT_FALSE(text.contains(Utils::SystemReason(EBUSY))) << "another program is blamed: " << text.toStdString();
            EXPECT_TRUE(QFileInfo(folderInPlace).isDir()) << "the folder in the way was replaced";
            if (place.error == EISDIR) {
                const std::unique_ptr<QMessageBox> box = MessageBoxPrompt::createBox(PromptKind::Error, text);
                box->show();
                QApplication::processEvents();
                WidgetShot::save(box.get(), u"export_workbook_not_written_"_s + language);
            }
        }
    }
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}
