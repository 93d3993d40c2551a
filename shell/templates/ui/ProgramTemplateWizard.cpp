/*
 * Connects the wizard to the running program. The constructor fills a set of parts with pointers
 * to its own members and callbacks into the printer code; each run copies that set, adds the
 * folder and shows a modal dialog.
 */
#include "ProgramTemplateWizard.h"

#include "CTemplateDlg.h"

#include "shell/project/ProjectOperations.h"
#include "shell/templates/TemplateCatalogue.h"

#include "database/CVantaDB.h"
#include "encoding/CPluginManager.h"
#include "printer/CDocDevManager.h"
#include "printer/PrtUtils.h"

ProgramTemplateWizard::ProgramTemplateWizard(ProjectOperations &projects, TemplatePrinterSetting &printer)
    : m_creation(projects, theVantaDB, thePluginManager, printer)
{
    m_parts.designSource = &m_source;
    m_parts.listPrinters = [] { return PrtUtils().FindPrinter(); };
    m_parts.printerAttributes = [](const QString &name) -> std::optional<uint32_t> {
        const std::optional<PrinterInfo2> info = PrtUtils::GetPrinterInfo2(name);
        return info ? std::optional<uint32_t>(info->attributes) : std::nullopt;
    };
    m_parts.creation = &m_creation;
    m_parts.projects = &projects;
    // The open design again in the printer libraries, after the catalogue's previews.
    m_parts.afterCatalogue = [&projects] {
        // Only an open project with a design path needs reloading. The callback holds projects by
        // reference, so that object has to outlive it.
        if (g_docDevManager.m_open_state == CDocDevManager::Open && !theVantaDB.m_vdz_path.isEmpty())
            projects.parts().sdk->RefreshVDZ(theVantaDB.m_vdz_path);
    };
}

bool ProgramTemplateWizard::runTemplateWizard(QWidget *owner)
{
    // A copy, so the folder is looked up afresh for each run and m_parts stays as constructed.
    TemplateWizardParts parts = m_parts;
    parts.programFolder = TemplateCatalogue::wizardFolder();
    CTemplateDlg wizard(parts, owner);
    return wizard.exec() == QDialog::Accepted;
}
