// Printing a laser design: saved first (with its project, or under a name when it has
// no file and is modified), then handed to the print queue's Print & Continue on the
// laser printer; a refused save stops before the print queue.

#include "EditFixture.h"

#include "view/printing/LaserPrintCommand.h"

#include "printer/CDocDevManager.h"
#include "foundation/controls/FileDialogService.h"

#include "RecordingPrompt.h"
#include "TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Stands in for the print queue: it always finds the printer named here and notes the names handed
// over instead of printing.
class FakeLaserQueue : public LaserPrintPort
{
public:
    QString FindLaserPrinter() override { return printer; }
    void runPrintAndContinue(const QString &name) override { runs.append(name); }
    QString printer = QStringLiteral("Corvel VANTA-60 Laser 95");
    QStringList runs;
};

// Answers the Save As dialog with one path, where empty means refused, and counts how often it was
// asked. The count shows whether a design was saved without asking.
class OneSave : public FileDialogService
{
public:
    QString openFile(QWidget *, const FileOpenRequest &) override { return QString(); }
    QString pickFolder(QWidget *, const QString &) override { return QString(); }
    QString saveFile(QWidget *, const FileOpenRequest &) override
    {
        ++asked;
        return answer;
    }
    QString answer;
    int asked = 0;
};

} // namespace

class LaserPrintTest : public EditFixture
{
protected:
    LaserPrintTest() { LaserPrintCommand::install(&queue); }
    // The body runs before the queue member is destroyed, so no pointer to it stays installed. The
    // dialogs object belongs to the test body and has already ended by then, so its registration
    // is cleared here too.
    ~LaserPrintTest() override
    {
        LaserPrintCommand::install(nullptr);
        FileDialogs::install(nullptr);
        g_docDevManager.reset();
    }
    FakeLaserQueue queue;
};

TEST_F(LaserPrintTest, SavedFirstThenHandedToThePrintQueue)
{
    TempFolder folder;
    OneSave dialogs;
    FileDialogs::install(&dialogs);
    RecordingPrompt prompt;
    Prompts::ScopedService prompts(&prompt);
    const struct
    {
        const char *name;
        bool project;
        // What the frame reports for saving the project: 1 lets the printing go on, 0 stops it.
        int projectSaved;
        bool modified;
        QString answer;
        bool handed;
        int asked;
        // The default lets the cases of a design without a file leave the path out.
        QString path = QString();
    } cases[] = {
        {"project saved", true, 1, true, QString(), true, 0},
        {"project not saved", true, 0, true, QString(), false, 0},
        {"unnamed, modified, Save As refused", false, 1, true, QString(), false, 1},
        {"unnamed, modified, saved under a name", false, 1, true, folder.file(QStringLiteral("laser.vdz")), true, 1},
        {"unnamed, unchanged", false, 1, false, QString(), true, 0},
        // The module engraves the file: the changes on screen must be in it.
        {"named, modified, saved to its own file", false, 1, true, QString(), true, 0,
         folder.file(QStringLiteral("named.vdz"))},
        {"named, modified, its folder gone", false, 1, true, QString(), false, 0,
         folder.file(QStringLiteral("gone/named.vdz"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        queue.runs.clear();
        dialogs.asked = 0;
        dialogs.answer = c.answer;
        frame.projectSaveResult = c.projectSaved;
        // An open project decides the way of saving: with one, the frame's result counts and the
        // Save As dialog is not asked, even though the design is modified and has no name.
        g_docDevManager.m_open_state = c.project ? CDocDevManager::Open : CDocDevManager::NothingOpen;
        g_docDevManager.ProjectKind = CDocDevManager::Project;
        model().document().setPathName(c.path);
        model().SetModifiedFlag(c.modified);
        EXPECT_EQ(LaserPrintCommand::run(model(), &frame, nullptr), c.handed);
        // The queue gets the name that FindLaserPrinter returned, once, or nothing at all when the
        // save failed.
        EXPECT_EQ(queue.runs, c.handed ? QStringList{queue.printer} : QStringList{});
        EXPECT_EQ(dialogs.asked, c.asked);
        // The file a save should have written: the name from the dialog if there is one, otherwise
        // the design's own path. It is empty for project, refused and unchanged cases, which have
        // no file to look for.
        const QString saved = c.answer.isEmpty() ? c.path : c.answer;
        if (!saved.isEmpty()) {
            // In the case with the missing folder no file appears, the design stays modified and
            // one message is shown; after a successful save all three are the other way round.
            EXPECT_EQ(QFile::exists(saved), c.handed);
            EXPECT_EQ(model().isModified(), !c.handed);
            EXPECT_EQ(prompt.keys().size(), c.handed ? 0 : 1) << "a failed save is told";
        }
    }
    // Without a print queue nothing is handed on.
    LaserPrintCommand::install(nullptr);
    g_docDevManager.m_open_state = CDocDevManager::NothingOpen;
    // With no project open and nothing modified there is nothing to save, so the refusal below can
    // be put down to the missing queue.
    model().SetModifiedFlag(false);
    EXPECT_FALSE(LaserPrintCommand::run(model(), &frame, nullptr));
}
