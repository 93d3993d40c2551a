/*
 * Runs new, open and close for a design edited on its own. Opening and closing both pass through
 * saveModified(), whose false result means stop and keep the current design; newDesign() does not
 * ask.
 */
#include "DesignOnlyLifeCycle.h"

#include "CDView.h"

#include "view/DesignViewModel.h"

#include "document/designfile/CDDoc.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"

#include <QFileDialog>
#include <QFileInfo>

void DesignOnlyLifeCycle::newDesign()
{
    DesignViewModel &model = m_view.model();
    model.document().OnNewDocument();
    // The view is set up after the document has been reset, so it starts from the new design.
    m_view.OnInitialUpdate();
}

bool DesignOnlyLifeCycle::openProject(const QString &path)
{
    constexpr QStringView tag = u"DesignOnlyLifeCycle::openProject";
    if (path.isEmpty())
        return false;
    // The suffix is checked before the save question, so a wrong file type never prompts about
    // changes. Case is ignored: CARD.VDZ passes.
    if (QFileInfo(path).suffix().compare(u"vdz", Qt::CaseInsensitive) != 0) {
        Utils::WriteLog(tag, u"a design alone opens no project: %s not opened", path);
        Prompts::show(PromptKind::Error, QStringLiteral("1269"), {path});
        return false;
    }
    if (!saveModified())
        return false;
    // A damaged file leaves the open design as it was; the document has said why.
    return m_view.model().document().OnOpenDocument(path);
}

bool DesignOnlyLifeCycle::prepareClose()
{
    return saveModified();
}

bool DesignOnlyLifeCycle::saveModified()
{
    DesignViewModel &model = m_view.model();
    if (!model.isModified())
        return true;
    // Cancel goes on without saving; OK saves, and a failed save stops; Escape or the
    // box's close button stop with nothing changed.
    const PromptButton answer = Prompts::show(PromptKind::SaveQuestion, QStringLiteral("M0045"));
    if (answer == PromptButton::Dismissed)
        return false;
    if (answer != PromptButton::Ok) {
        Utils::WriteLog(u"DesignOnlyLifeCycle", u"DO NOT SAVE DESIGN");
        // With the flag cleared, a later call does not ask again about the same changes.
        model.SetModifiedFlag(false);
        return true;
    }
    QString path = model.document().pathName();
    // A design without a path needs one first; an empty answer counts as a cancel and stops the
    // caller.
    if (path.isEmpty()) {
        path = m_askSavePath ? m_askSavePath()
                             : QFileDialog::getSaveFileName(&m_view, QString(), QString(), QStringLiteral("*.vdz"));
        if (path.isEmpty())
            return false;
    }
    const Status saved = model.document().OnSaveDocument(path);
    if (!saved) {
        Utils::ErrorBox(saved.message());
        return false;
    }
    // Reached only after a successful save, so a failed one leaves the design marked as modified.
    model.SetModifiedFlag(false);
    return true;
}
