#pragma once

// The wizard's last step: a new, open project from a template. The project folder is
// made and checked by the life cycle; "Empty" makes the current design the project's
// design, any other template has its design, project file and card database copied
// (its table renamed to the project's). Then the encoding kinds get their default
// fields and chip profiles, and a chosen printer is applied, saved and backed up.
// Files already made stay on disk after a failure; the flags tell the wizard whether
// the failure was reported and whether a project was marked open.

#include <QString>

class CGFld;
class CPluginManager;
class CVantaDB;
class DesignState;
class ProjectOperations;
class TemplatePrinterSetting;

struct TemplateProjectRequest
{
    QString name;
    QString location;
    QString printerName; // empty: no printer chosen
    int cardType = 1;
    int encodingKind = 1;
    QString templateName;
    QString programFolder; // holds the Templates folder
};

class TemplateProjectCreation
{
public:
    TemplateProjectCreation(ProjectOperations &projects, CVantaDB &database, CPluginManager &plugins,
                            TemplatePrinterSetting &printer);

    bool CreateProject(const TemplateProjectRequest &request);
    // The default encoding fields of the request's encoding kind; always true.
    bool AddEncodingFields(const TemplateProjectRequest &request);

    bool errorShown() const { return m_errorShown; }
    bool projectStarted() const { return m_projectStarted; }

private:
    bool copyTemplate(const TemplateProjectRequest &request);
    bool failShown(int shown);
    bool refreshFields();

    ProjectOperations &m_projects;
    CVantaDB &m_db;
    CPluginManager &m_plugins;
    TemplatePrinterSetting &m_printer;
    bool m_errorShown = false;
    bool m_projectStarted = false;
};

namespace TemplateEncodingFields {
// Adds a field of the name unless the design has one (names compared without case);
// the new field's id is MaxFieldId + 1. nullptr when the field existed.
CGFld *addFieldUnlessPresent(DesignState &state, const QString &name);
// Binds the whole ISO track (1-3) as one group to the field and enables the track; the
// group ends at the track's last cell.
void bindWholeTrack(DesignState &state, int isoTrack, const CGFld &field);
} // namespace TemplateEncodingFields
