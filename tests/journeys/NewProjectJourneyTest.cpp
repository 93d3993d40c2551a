// New Project after a refused name: the dialog hid itself for the creation and, shown
// again after the refusal, had already ended its modal run, so it vanished and the main
// window then ignored the mouse. Here it comes back with what was typed, the corrected
// name makes the project, and the ribbon answers a click on a tab.

#include "AssembledProgram.h"
#include "OperatorHands.h"

#include "database/CVantaDB.h"
#include "platform/ui/RibbonBar.h"
#include "printer/CDocDevManager.h"
#include "shell/project/ui/CNewProjectDlg.h"
#include "shell/ribbon/RibbonIds.h"
#include "shell/ui/CMainFrame.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kNew = 1177, kNameEdit = 1825, kLocationEdit = 1824, kOk = 1559;

} // namespace

TEST(NewProjectJourney, ARefusedNameBringsTheDialogBackAndTheWindowAnswersAfter)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    run.prompt.setAnswer(PromptButton::Ok);
    bool filled = false, shownAgain = false;
    QString nameAgain, locationAgain;
    Hands::whenModal<CNewProjectDlg>([&](CNewProjectDlg &dialog) {
        filled = Hands::typeInto(dialog, kNameEdit, u"bad name"_s)
                 && Hands::typeInto(dialog, kLocationEdit, run.documents.path());
        if (!filled || !Hands::clickId(dialog, kOk)) {
            dialog.reject();
            return;
        }
        // After the refusal: the dialog as the operator finds it next.
        Hands::whenModal<CNewProjectDlg>([&](CNewProjectDlg &again) {
            shownAgain = again.isVisible();
            nameAgain = again.findChild<QLineEdit *>(QString::number(kNameEdit))->text();
            locationAgain = again.findChild<QLineEdit *>(QString::number(kLocationEdit))->text();
            if (!Hands::typeInto(again, kNameEdit, u"Corrected"_s) || !Hands::clickId(again, kOk))
                again.reject();
        });
    });
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kNew));
    ASSERT_TRUE(filled);
    EXPECT_EQ(run.prompt.keys(), QStringList{u"M0030"_s});
    EXPECT_TRUE(shownAgain) << "the dialog did not come back after the refusal";
    EXPECT_EQ(nameAgain, u"bad name"_s);
    EXPECT_EQ(locationAgain, run.documents.path());
    ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
    EXPECT_EQ(theVantaDB.m_projectName, u"Corrected"_s);

    // The window answers the mouse: a click on the Database tab shows its workspace.
    ASSERT_TRUE(Hands::showTab(run.ribbon(), RibbonIds::DatabaseTab));
    EXPECT_EQ(run.frame().workspace(), RibbonIds::DatabaseWorkspace);
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}
