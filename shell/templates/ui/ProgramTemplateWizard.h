#pragma once

// The template wizard as the program runs it: the catalogue through the loaded
// printer library, the maker's printers from the spooler, the creation over the life
// cycle, the database manager and the plug-in manager. An open project's design is
// loaded into the printer library again once the catalogue has used it.

#include "TemplateWizardParts.h"

#include "shell/project/ProjectParts.h"
#include "shell/templates/SdkTemplateDesignSource.h"
#include "shell/templates/TemplateProjectCreation.h"

class ProgramTemplateWizard : public TemplateWizardLauncher
{
public:
    ProgramTemplateWizard(ProjectOperations &projects, TemplatePrinterSetting &printer);

    bool runTemplateWizard(QWidget *owner) override;

private:
    SdkTemplateDesignSource m_source;
    TemplateProjectCreation m_creation;
    TemplateWizardParts m_parts;
};
