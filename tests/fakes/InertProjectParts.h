#pragma once

// Project parts that answer as a quiet program would and change nothing: the fields
// check out, nothing prints, no laser printer is found, the wizard is cancelled. Tests of
// the project life cycle that watch something else fill the parts they do not script
// with these.

#include "FakeDesignFileHost.h"
#include "FakeDesignPrinters.h"

#include "shell/project/ProjectOperations.h"
#include "shell/project/ProjectParts.h"

#include "database/CVantaDB.h"
#include "view/DesignViewModel.h"

#include "document/designfile/CDDoc.h"
#include "document/editing/CUndo.h"

#include <type_traits>

// Points a part left out at its stand-in.
template <typename Part>
void fillIfMissing(Part *&part, std::type_identity_t<Part> *standIn)
{
    if (!part)
        part = standIn;
}

class InertProjectParts : public DesignFieldChecks,
                          public PrintingJobs,
                          public PluginHost,
                          public PreviewImages,
                          public DatabaseViewSelection,
                          public DesignDeviceEnvironment,
                          public TemplateWizardLauncher,
                          public DesignInSdk
{
public:
    // The parts given, each one left out taken from here.
    ProjectParts fill(ProjectParts parts)
    {
        fillIfMissing(parts.fields, this);
        fillIfMissing(parts.printing, this);
        fillIfMissing(parts.plugins, this);
        fillIfMissing(parts.previews, this);
        fillIfMissing(parts.databaseView, this);
        fillIfMissing(parts.device, this);
        fillIfMissing(parts.templates, this);
        fillIfMissing(parts.sdk, this);
        return parts;
    }

    bool CheckVDZFieldInfo() override { return true; }
    bool SaveBindingInfo() override { return true; }
    bool RefreshFieldInfo() override { return true; }
    bool hasPrintingJob() const override { return false; }
    void RefreshPluginMenus() override {}
    bool LoadPreviewImage(int) override { return true; }
    void DrawPreviewImage(int) override {}
    void SaveSelection() override {}
    void RestoreSelection() override {}
    void ClearGrid() override {}
    void ReCreateMask() override {}
    bool SetLaserMode() override { return false; }
    bool runTemplateWizard(QWidget *) override { return false; }
    bool RefreshVDZ(const QString &) override { return true; }
};

// Project operations over the program's card database and a design of their own, with
// inert parts and printer pieces that find no printer: for tests of a part that needs
// the operations but does not look at them.
class QuietProjectOperations
{
public:
    QuietProjectOperations() { operations.setParts(inert.fill({})); }

    FakeDesignFileHost host;
    CDDoc document{host};
    FakeDesignPrinters printers;
    FakeDeviceEnvironment environment;
    DesignViewModel model{document, CUndo::global(), printers, printers, environment};
    InertProjectParts inert;
    ProjectOperations operations{theVantaDB, model, host};
};
