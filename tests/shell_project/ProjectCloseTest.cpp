// Closing a project: refused while a run has a card or an unsaved drawing finds no
// project, a dismissed question that changes nothing, and the ImageTmp folder emptied.

#include "ProjectFixture.h"

#include <QDir>
#include <QFileInfo>

namespace {

class ScriptedPrinting : public PrintingJobs
{
public:
    bool hasPrintingJob() const override { return printing; }
    bool hasCardInRun() const override { return printing || queued; }
    void projectClosing() override { ++closings; }
    bool printing = false;
    bool queued = false;
    int closings = 0;
};

} // namespace

TEST_F(ProjectFixture, ClosingIsRefusedWhileARunHasACardOrWhenAnUnsavedDesignFindsNoProject)
{
    ScriptedPrinting printing;
    ProjectParts parts = ops.parts();
    parts.printing = &printing;
    ops.setParts(parts);
    struct Case
    {
        const char *what;
        bool printingJob;
        bool cardInRun; // sent to the printer or queued, none printing
        bool modified;
        PromptButton answer;
        bool newProjectMade;
        bool closes;
        QStringList keys;
    };
    const QList<Case> cases{
        {"a card printing", true, false, false, PromptButton::Ok, false, false, {QStringLiteral("M0046")}},
        {"a card sent, none printing", false, true, false, PromptButton::Ok, false, false, {QStringLiteral("M0046")}},
        {"a card sent, unsaved design: asked first", false, true, true, PromptButton::Ok, true, false,
         {QStringLiteral("M0046")}},
        {"no job printing", false, false, false, PromptButton::Ok, false, true, {}},
        // The new project holds the design: no second question.
        {"unsaved design, project made", false, false, true, PromptButton::Ok, true, true, {QStringLiteral("M0045")}},
        {"unsaved design, New Project cancelled", false, false, true, PromptButton::Ok, false, false,
         {QStringLiteral("M0045")}},
        {"unsaved design dropped", false, false, true, PromptButton::Cancel, false, true, {QStringLiteral("M0045")}},
        {"the question closed by Escape", false, false, true, PromptButton::Dismissed, false, false,
         {QStringLiteral("M0045")}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        ops.CloseProject();
        printing.printing = row.printingJob;
        printing.queued = row.cardInRun;
        model.SetModifiedFlag(row.modified);
        frame.newProject = [this, &row] {
            if (!row.newProjectMade)
                return false;
            // As a finished New Project leaves it: open, flagged as just opened.
            model.SetModifiedFlag(false);
            g_docDevManager.m_open_state = CDocDevManager::Open;
            theVantaDB.m_modified = 1;
            return true;
        };
        prompt.clear();
        prompt.setAnswer(row.answer);
        EXPECT_EQ(ops.prepareClose(), row.closes);
        EXPECT_EQ(prompt.keys(), row.keys);
    }
}

// The save question closed by Escape or its close button: nothing is saved, nothing
// restored, and what asked (close, open, new project) stops; a project and a lone
// design alike.
TEST_F(ProjectFixture, ADismissedSaveQuestionChangesNothing)
{
    for (const bool lone : {false, true}) {
        SCOPED_TRACE(lone ? "a lone design" : "a project");
        ops.CloseProject();
        const QString path = lone ? writeDesign(QStringLiteral("still/Tag.vdz")) : makeProject(QStringLiteral("Still"));
        ASSERT_EQ(ops.OpenProject(path), 1);
        addRectangle();
        model.SetModifiedFlag(true);
        const QByteArray before = bytes(theVantaDB.m_vdz_path);
        prompt.clear();
        prompt.setAnswer(PromptButton::Dismissed);
        EXPECT_EQ(ops.SaveProject(), 0);
        EXPECT_FALSE(ops.prepareClose());
        const QString other = writeDesign(QStringLiteral("other/Else.vdz"));
        EXPECT_EQ(ops.OpenProject(other), 0);
        EXPECT_EQ(prompt.keys(), QStringList(3, QStringLiteral("M0045")));
        EXPECT_EQ(rectangles(), 2) << "the drawing was restored";
        EXPECT_TRUE(model.isModified());
        EXPECT_EQ(bytes(theVantaDB.m_vdz_path), before) << "the design was saved";
        EXPECT_EQ(theVantaDB.m_vdz_path, lone ? path : ProjectOperations::designPathOf(path));
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        EXPECT_FALSE(BusyState::instance().isBusy());
    }
}

// A print run with a card to go (queued, sent or printing) keeps the project open: an
// open is refused with M0046 before anything is asked or read, and a discard is refused
// after its question; a save goes on. A close records the run's results into the
// closing project first.
TEST_F(ProjectFixture, APrintRunRefusesAnOpenAndADiscard)
{
    ScriptedPrinting printing;
    ProjectParts parts = ops.parts();
    parts.printing = &printing;
    ops.setParts(parts);
    const QString vdq = makeProject(QStringLiteral("Running"));
    ASSERT_EQ(ops.OpenProject(vdq), 1);
    const QString other = writeDesign(QStringLiteral("other/Else.vdz"));
    for (const bool sent : {true, false}) {
        SCOPED_TRACE(sent ? "a card at the printer" : "a card queued");
        printing.printing = sent;
        printing.queued = !sent;
        model.SetModifiedFlag(true);
        prompt.clear();
        prompt.setAnswer(PromptButton::Ok);
        EXPECT_EQ(ops.OpenProject(other), 0);
        EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0046")});
        EXPECT_EQ(theVantaDB.m_projectFilePath, vdq);
        prompt.clear();
        prompt.setAnswer(PromptButton::Cancel);
        EXPECT_EQ(ops.SaveProject(), 0);
        EXPECT_EQ(prompt.keys(), (QStringList{QStringLiteral("M0045"), QStringLiteral("M0046")}));
        EXPECT_TRUE(model.isModified()) << "the refused discard restored the design";
        EXPECT_FALSE(BusyState::instance().isBusy());
    }
    prompt.clear();
    prompt.setAnswer(PromptButton::Ok);
    EXPECT_EQ(ops.SaveProject(), 1) << "a save goes on while a card prints";
    printing.printing = printing.queued = false;
    const int closings = printing.closings;
    ops.CloseProject();
    EXPECT_EQ(printing.closings, closings + 1);
}

TEST_F(ProjectFixture, ClosingAProjectEmptiesItsImageTmpButNotWhatLinksPointAt)
{
    const QString vdq = makeProject();
    ASSERT_EQ(ops.OpenProject(vdq), 1);
    const QString imageTmp = theVantaDB.m_projectFolder + QStringLiteral("ImageTmp");
    const QString outside = folder.write(QStringLiteral("keep/photo.png"), QByteArray("picture"));
    folder.write(QStringLiteral("Staff/ImageTmp/tmp1.png"), QByteArray("t"));
    ASSERT_TRUE(QFile::link(outside, imageTmp + QStringLiteral("/link.png")));
    prompt.setAnswer(PromptButton::Ok);
    EXPECT_TRUE(ops.prepareClose());
    EXPECT_FALSE(QFileInfo::exists(imageTmp));
    EXPECT_EQ(bytes(outside), QByteArray("picture"));

    // A folder inside ImageTmp cannot be removed as a file: logged, the close goes on.
    ops.CloseProject();
    ASSERT_EQ(ops.OpenProject(vdq), 1);
    ASSERT_TRUE(QDir().mkpath(imageTmp + QStringLiteral("/sub")));
    EXPECT_TRUE(ops.prepareClose());
    EXPECT_TRUE(QFileInfo::exists(imageTmp + QStringLiteral("/sub")));
}
