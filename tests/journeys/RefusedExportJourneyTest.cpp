// An export to Excel that cannot write its workbook names the file and the system's
// reason, in the chosen language; another program holding the file is named only when
// that is the reason. The place refuses by what is there (a folder in the workbook's
// place, a file where a folder should be), which holds for root as well. On a full disk
// the export said it was complete and left an empty workbook in place of the one there.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "FullDisk.h"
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
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using namespace Qt::StringLiterals;

constexpr int kDatabaseTab = 2356, kDatabasePage = 1050, kLanguage = 1315, kJapanese = 1234;

// File → Database → Export → EXCEL or DB: the records' dialog, Export, OK, the file chosen.
bool exportTo(AssembledProgram &run, int button, const QString &path)
{
    if (!Hands::clickBackstage(run.ribbon(), kDatabasePage))
        return false;
    QWidget *page = run.ribbon().backstage()->page(kDatabasePage);
    if (!page || !Hands::clickId(*page, CBackStageDatabase::ExportModeId))
        return false;
    run.files.files << path;
    bool exported = false;
    Hands::whenModal<CExpRecordsDlg>([&](CExpRecordsDlg &dialog) { exported = Hands::clickId(dialog, CExpRecordsDlg::ExportId); });
    const bool clicked = Hands::clickId(*page, button);
    QTest::keyClick(run.ribbon().backstage(), Qt::Key_Escape);
    return clicked && exported;
}

bool exportToWorkbook(AssembledProgram &run, const QString &path)
{
    return exportTo(run, CBackStageDatabase::WorkbookId, path);
}

// Every entry below the folder (hidden ones too) with its bytes.
QMap<QString, QByteArray> folderHolds(const QString &folder)
{
    QMap<QString, QByteArray> held;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        QFile file(entry.absoluteFilePath());
        held.insert(QDir(folder).relativeFilePath(entry.absoluteFilePath()),
                    entry.isFile() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(folder)"));
    }
    return held;
}

} // namespace

// Five records exported to a workbook and to a database copy on a full disk, over an
// earlier file and where there was none: the box names the file and the disk's reason,
// and the folder holds what it held, byte for byte.
TEST(RefusedExportJourney, AFullDiskLeavesTheFolderAsItWas)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Full"_s, Steps::peopleCsv(5)), nullptr);
    FullDisk disk(run.documents.file(u"Disk"_s));
    const QString folder = run.documents.file(u"Disk/out"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray earlier(150, 'e');
    {
        QFile file(folder + u"/earlier.xlsx"_s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
    }
    {
        QFile file(folder + u"/earlier.db"_s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
    }
    const QMap<QString, QByteArray> before = folderHolds(folder);
    ASSERT_TRUE(disk.fill());

    const struct {
        const char *what;
        int button;
        QString file;
        QString box;
    } exports[] = {
        {"workbook over an earlier one", CBackStageDatabase::WorkbookId, u"earlier.xlsx"_s, u"EXPORT_WORKBOOK_NOT_WRITTEN"_s},
        {"new workbook", CBackStageDatabase::WorkbookId, u"new.xlsx"_s, u"EXPORT_WORKBOOK_NOT_WRITTEN"_s},
        {"database copy over an earlier one", CBackStageDatabase::DatabaseId, u"earlier.db"_s, u"EXPORT_DB_NOT_WRITTEN"_s},
        {"new database copy", CBackStageDatabase::DatabaseId, u"new.db"_s, u"EXPORT_DB_NOT_WRITTEN"_s},
    };
    for (const auto &target : exports) {
        SCOPED_TRACE(target.what);
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        const QString path = folder + u'/' + target.file;
        ASSERT_TRUE(exportTo(run, target.button, path));
        ASSERT_EQ(run.prompt.keys(), (QStringList{u"M0065"_s, target.box}));
        const QString text = Utils::PromptText(run.prompt.requests().last());
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << text.toStdString();
        EXPECT_TRUE(text.contains(Utils::SystemReason(disk.error()))) << text.toStdString();
        EXPECT_EQ(folderHolds(folder), before) << "the folder changed";
    }
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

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
