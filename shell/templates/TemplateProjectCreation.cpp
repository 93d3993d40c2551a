#include "TemplateProjectCreation.h"

#include "database/ProjectFileCopy.h"

#include "TemplateCatalogue.h"
#include "TemplatePrinterSetting.h"
#include "TemplateWizardRules.h"

#include "database/CVantaDB.h"
#include "database/NewDesignField.h"
#include "document/CGFld.h"
#include "document/DesignState.h"
#include "document/FieldList.h"
#include "document/designfile/MagTrackRecord.h"
#include "document/designfile/MagTracks.h"
#include "encoding/CPluginManager.h"
#include "encoding/EncInfo.h"
#include "printer/CDocDevManager.h"
#include "shell/project/ProjectOperations.h"
#include "view/DesignViewModel.h"
#include "view/PictureFileCommands.h"
#include "document/designfile/CDDoc.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/texts/BusyState.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr QStringView kTag = u"CTemplateFinishDlg::CreateProject";

// The ISO tracks' field names and the last cell of the whole track at its default
// cell count.
struct WholeTrack
{
    int isoTrack;
    const char16_t *fieldName;
    int lastCell;
};
constexpr WholeTrack kWholeTracks[] = {{1, u"MSTRACK1", 75}, {2, u"MSTRACK2", 36}, {3, u"MSTRACK3", 103}};

void error(const char *key)
{
    Prompts::show(PromptKind::Error, QString::fromLatin1(key));
}

// Replaces the target with a copy of the source; false when the source is missing or
// the copy cannot be made.
bool copyOver(const QString &source, const QString &target)
{
    if (!QFileInfo(source).isFile())
        return false;
    // The new project's own file: replaced in one step, never written through a link.
    return ProjectFileCopy::copyReplacing(source, target, QFileInfo(target).absolutePath());
}

} // namespace

namespace TemplateEncodingFields {

CGFld *addFieldUnlessPresent(DesignState &state, const QString &name)
{
    if (NewDesignField::exists(state, name))
        return nullptr;
    const std::int32_t id = state.MaxFieldId + 1;
    OwnedPtr<CGFld> field = createOwned<CGFld>(id, name);
    CGFld *raw = field.get();
    FieldList::add(state, std::move(field));
    state.MaxFieldId = id;
    return raw;
}

void bindWholeTrack(DesignState &state, int isoTrack, const CGFld &field)
{
    MagTrackRecord &track = MagTracks::track(state, isoTrack);
    const auto &spec = kWholeTracks[isoTrack - 1];
    // The group stays inside the track when its cell count is below the default.
    const int last = std::min(spec.lastCell, int(track.cells.size()) - 1);
    if (last < 0)
        return;
    track.GroupCells(0, last);
    const int length = track.cells[0].groupLength;
    for (int cell = 0; cell < length && cell < int(track.cells.size()); ++cell)
        track.cells[std::size_t(cell)].character = 0;
    track.cells[0].fieldId = field.id;
    track.SetGroupLeadChar(0, field.value);
    track.enabled = 1;
}

} // namespace TemplateEncodingFields

TemplateProjectCreation::TemplateProjectCreation(ProjectOperations &projects, CVantaDB &database,
                                                 CPluginManager &plugins, TemplatePrinterSetting &printer)
    : m_projects(projects), m_db(database), m_plugins(plugins), m_printer(printer)
{
}

bool TemplateProjectCreation::failShown(int shown)
{
    m_errorShown = shown != 0;
    return false;
}

bool TemplateProjectCreation::copyTemplate(const TemplateProjectRequest &request)
{
    const QString &name = request.templateName;
    const auto file = [&](const char16_t *suffix) {
        return TemplateCatalogue::templateFile(request.programFolder, name, QString::fromUtf16(suffix));
    };
    // The files are found by the template's name: a template whose name is not its
    // folder's, or not one path component, has none here.
    if (!TemplateCatalogue::isPlainComponent(name))
        return false;
    if (!m_db.CopyBindingFromProject(file(u"vdq")))
        return false;
    if (!copyOver(file(u"vdz"), m_db.m_vdz_path) || !copyOver(file(u"vdq"), m_db.m_projectFilePath))
        return false;
    m_db.cardDatabase().Close();
    if (!copyOver(file(u"db"), m_db.m_databasePath))
        return false;
    if (!CVantaDB::OpenDatabase(m_db.cardDatabase(), m_db.m_databasePath, m_db.m_tableName))
        return false;
    return m_db.cardDatabase().RenameTable(name + QStringLiteral("_tbl"), m_db.m_tableName);
}

bool TemplateProjectCreation::refreshFields()
{
    // The field check reports its own failure.
    return m_projects.parts().fields->RefreshFieldInfo();
}

bool TemplateProjectCreation::CreateProject(const TemplateProjectRequest &request)
{
    m_errorShown = false;
    m_projectStarted = false;
    BusyState::instance().begin();
    DesignViewModel &design = m_projects.design();

    if (g_docDevManager.m_open_state == CDocDevManager::Open) {
        // A run that went on while the wizard was up keeps its project open.
        if (m_projects.refusedWhilePrinting(u"CTemplateFinishDlg::CreateProject") || m_projects.SaveProject() == 0)
            return failShown(1);
        m_projects.CloseProject();
        BusyState::instance().begin();
    }
    g_docDevManager.m_open_state = CDocDevManager::Open;
    g_docDevManager.ProjectKind = CDocDevManager::Project;
    m_projectStarted = true;

    int shown = 0;
    if (!m_projects.CreateProjectFolder(request.name, request.location, &shown))
        return failShown(shown);

    if (request.templateName == TemplateNames::Empty) {
        if (!m_projects.CheckDBFile(&shown))
            return failShown(shown);
        if (!m_projects.saveDesign())
            return failShown(1);
    } else if (!copyTemplate(request)) {
        Utils::WriteLog(kTag, u"cannot copy the template %s", request.templateName);
        error("M0109");
        return failShown(1);
    }

    if (!m_db.OpenProjectFile(m_db.m_projectFilePath, 1, &shown)) {
        if (shown == 0)
            error("M0109");
        return failShown(1);
    }

    ProjectFrame *frame = m_projects.frame();
    if (frame)
        frame->ensureDatabaseView();
    m_db.m_cardType = request.cardType;
    if (frame)
        frame->addRecentFile(m_db.m_projectFilePath);

    Utils::WriteLog(u"CMainFrame::CheckVDZFile", u"m_vdz_path = %s", m_db.m_vdz_path);
    if (!QFileInfo::exists(m_db.m_vdz_path)) {
        error("M0055");
        return failShown(1);
    }
    if (!design.document().OnOpenDocument(m_db.m_vdz_path))
        return failShown(1);
    // The encoding fields go into the project's own design, loaded just now: added to
    // the design shown before, a copied template's design would lose them.
    AddEncodingFields(request);

    if (request.printerName.isEmpty())
        return refreshFields() || failShown(1);
    if (!m_printer.SetPrinterSetting(request.printerName, request.cardType, &shown))
        return failShown(shown);
    // Each step of the save reports its own failure.
    if (!m_projects.saveProjectFiles())
        return failShown(1);
    return true;
}

bool TemplateProjectCreation::AddEncodingFields(const TemplateProjectRequest &request)
{
    const TemplateWizard::EncodingFlags kinds = TemplateWizard::encodingFlags(request.encodingKind);
    if (kinds.contact)
        m_db.m_contactKind = 1;
    if (kinds.contactless)
        m_db.m_contactlessKind = 1;
    if (kinds.magnetic)
        m_db.m_magneticKind = 1;

    DesignViewModel &design = m_projects.design();
    DesignState &state = design.state();
    EncInfo info;
    int nextInput = 0;
    const auto writeChipProfile = [&](const char16_t *fieldName, int32_t kind) {
        if (CGFld *field = TemplateEncodingFields::addFieldUnlessPresent(state, QString::fromUtf16(fieldName)))
            info.inputs[std::size_t(nextInput++)].name = field->name;
        // The inputs stay uncounted: the encoding field dialog chooses them.
        info.inputCount = 0;
        info.kind = kind;
        if (kind == EncInfo::KindContact)
            info.icPowerSkip = 0;
        else
            info.rfPowerSkip = 0;
        m_plugins.WritePluginProfile(&info, false);
    };
    if (kinds.contact)
        writeChipProfile(u"ICFIELD1", EncInfo::KindContact);
    if (kinds.contactless)
        writeChipProfile(u"RFFIELD1", EncInfo::KindContactless);
    if (kinds.magnetic) {
        for (const WholeTrack &track : kWholeTracks) {
            if (CGFld *field = TemplateEncodingFields::addFieldUnlessPresent(state, QString::fromUtf16(track.fieldName)))
                TemplateEncodingFields::bindWholeTrack(state, track.isoTrack, *field);
        }
        PictureFileCommands::SaveDesignAndRefresh(design);
        DocDevMode record = state.DocDevModeRecord;
        m_db.m_documentDeviceType = g_docDevManager.m_documentDeviceType;
        m_db.SetMagSettingsToDocDev(state, record);
        g_docDevManager.SetDocDev(record);
    }
    return true;
}
