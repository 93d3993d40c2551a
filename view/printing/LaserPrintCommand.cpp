/*
 * Hands a laser design to the print queue through an installed port, after storing what is on
 * screen. An open project is saved through the frame whether or not the design is modified;
 * without one, a modified design is saved to its file or to a name the operator picks. A failed or
 * cancelled save stops the command before the port is used.
 */
#include "LaserPrintCommand.h"

#include "view/DesignViewModel.h"
#include "view/FrameServices.h"
#include "view/PictureFileCommands.h"

#include "document/designfile/CDDoc.h"
#include "printer/CDocDevManager.h"

#include "foundation/ProgramLog.h"
#include "foundation/controls/FileDialogService.h"

#include <QString>

namespace LaserPrintCommand {

namespace {

// Returns a reference to the pointer itself, so that install can assign through it and run reads
// the same one. It starts as nullptr.
LaserPrintPort *&port()
{
    static LaserPrintPort *installed = nullptr;
    return installed;
}

// A modified design without a file is saved under a name first: printing must not
// discard it, nor print an empty one.
bool saveUnnamedDesign(DesignViewModel &model, QWidget *owner)
{
    FileOpenRequest request;
    request.defaultExtension = QStringLiteral("vdz");
    request.initialPath = QStringLiteral("*.vdz");
    request.filter = QStringLiteral("Vanta Design Files (*.vdz)");
    const QString path = FileDialogs::saveFile(owner, request);
    if (path.isEmpty() || !model.document().OnSaveDocument(path).ok())
        return false;
    model.SetModifiedFlag(false);
    return true;
}

} // namespace

void install(LaserPrintPort *installed)
{
    port() = installed;
}

bool run(DesignViewModel &model, FrameServices *frame, QWidget *owner)
{
    constexpr QStringView tag = u"CDView::OnPrintDesign";
    const bool projectOpen = g_docDevManager.m_open_state == CDocDevManager::Open &&
                             g_docDevManager.ProjectKind == CDocDevManager::Project;
    if (projectOpen) {
        if (!frame || frame->saveProject() == 0)
            return false;
    } else if (model.isModified()) {
        // The module engraves the file: the design on screen goes there first.
        const bool named = !model.document().pathName().isEmpty();
        // Exactly one of the two saves runs: with a path the file is rewritten, without one the
        // dialog opens, and Cancel there gives false.
        if (named ? !PictureFileCommands::SaveDesign(model) : !saveUnnamedDesign(model, owner))
            return false;
        model.SetModifiedFlag(false);
    }
    // Tested after the save, so the design is stored even when there is no queue to print it.
    if (!port()) {
        Utils::WriteLog(tag, u"laser mode: no print queue (the print manager is not made)");
        return false;
    }
    const QString printer = port()->FindLaserPrinter();
    if (printer.isEmpty())
        return false;
    port()->runPrintAndContinue(printer);
    return true;
}

} // namespace LaserPrintCommand
