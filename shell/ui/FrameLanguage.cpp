/*
 * Carries a language switch out on the main frame by answering the callbacks of m_switch.
 * setLanguage lends the frame to those callbacks through m_frame and takes it back afterwards, so
 * they are valid only during that call.
 */
#include "FrameLanguage.h"

#include "properties/ui/CObjPropertiesPane.h"

#include "CMainFrame.h"

#include "foundation/texts/TextLookup.h"
#include "platform/ui/RibbonBar.h"
#include "shell/ribbon/ui/ProgramRibbon.h"
#include "shell/ribbon/ui/WorkspacePanes.h"

FrameLanguage::FrameLanguage(const QString &programFolder) : m_switch(*this, programFolder) {}

bool FrameLanguage::setLanguage(CMainFrame &frame, int command)
{
    m_frame = &frame;
    const bool loaded = m_switch.setLanguage(command);
    m_frame = nullptr;
    return loaded;
}

void FrameLanguage::releaseLanguage()
{
    // No frame is set here, so the release must not depend on the host callbacks.
    m_switch.release();
}

int FrameLanguage::languageId() const
{
    return m_frame->languageId();
}

void FrameLanguage::setLanguageId(int command)
{
    m_frame->setLanguageId(command);
}

bool FrameLanguage::hasCommandBars() const
{
    return m_frame->ribbonBar() != nullptr;
}

void FrameLanguage::setPaintingLocked(bool locked)
{
    // Each lock needs a matching unlock, or the frame stops repainting; enabling updates again
    // makes Qt repaint it.
    m_frame->setUpdatesEnabled(!locked);
}

void FrameLanguage::setRightToLeft(bool rightToLeft)
{
    m_frame->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // Needs a ribbon bar, which hasCommandBars() reports; the workspace panes may be absent.
    m_frame->ribbonBar()->setRightToLeft(rightToLeft);
    if (WorkspacePanes *panes = m_frame->workspaces())
        panes->setRightToLeft(rightToLeft);
}

void FrameLanguage::refreshTexts()
{
    if (ProgramRibbon *ribbon = m_frame->programRibbon()) {
        ribbon->refreshRibbonTexts();
        ribbon->buildBackstage();
        ribbon->refreshPopupTexts();
        // Reads the id kept by the frame, so setLanguageId must have run before for the popup to
        // reflect the new language.
        ribbon->refreshLanguagePopup(m_frame->languageId());
    }
    if (WorkspacePanes *panes = m_frame->workspaces())
        panes->refreshTitles();
    // The database view's filter captions and its direction (Persian lays it out right
    // to left).
    if (RecordPane *records = m_frame->records())
        records->refreshTexts();
    if (PrintManagerHost *printing = m_frame->printManager())
        printing->updateLanguage(Utils::GetUiLanguageIndex());
}

void FrameLanguage::reopenFieldManager()
{
    if (DesignViewPort *view = m_frame->designView())
        view->reopenFieldManager();
    // The frame takes the focus last, whether or not there is a design view.
    m_frame->setFocus();
}

void FrameLanguage::refreshPropertyPane()
{
    // The captions are the new language's: both categories are built again.
    if (CObjPropertiesPane *pane = m_frame->propertiesPane())
        pane->RefreshFromSelection(1);
}

void FrameLanguage::writeRegistryOptions()
{
    m_frame->WriteRegistryOptions();
}
