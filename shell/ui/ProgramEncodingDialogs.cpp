/*
 * Builds the magnetic setup and encoding field dialogs from the current design, the card database
 * and the frame, and runs them through one function that a test can replace. The magnetic dialog
 * gets its data and two callbacks in a setup structure, while the field dialog calls back into
 * this object as its host. The frame is looked up at the moment of each use, so it may be null.
 */
#include "ProgramEncodingDialogs.h"

#include "CMainFrame.h"
#include "FramePluginMenus.h"

#include "database/CVantaDB.h"
#include "document/CGFld.h"
#include "document/DesignState.h"
#include "document/FieldList.h"
#include "encoding/CPluginManager.h"
#include "encoding/VantaDBPluginProject.h"
#include "encoding/ui/CDlgMagEdit.h"
#include "encoding/ui/CEncodingFieldDlg.h"
#include "printer/CDocDevManager.h"
#include "view/printing/MagEncodingCommand.h"

#include "foundation/ProgramLog.h"
#include "foundation/sqlite/SqlText.h"

namespace {

// The suffix test is case-sensitive: of two columns of kind 10, PHOTO passes and PHOTO_CONFIG is
// left out.
bool isEncodableColumn(const TableFieldEntry &field)
{
    // The table's own columns and the pictures' settings are never chip data.
    return field.kind == 10 && field.name != QLatin1String("INDEX_") && field.name != QLatin1String("PRTMARK")
        && field.name != QLatin1String("PRTINFO") && !field.name.endsWith(QLatin1String("_CONFIG"));
}

} // namespace

int ProgramEncodingDialogs::run(QDialog &dialog)
{
    return m_runner ? m_runner(dialog) : dialog.exec();
}

bool ProgramEncodingDialogs::runMagneticSetup(QWidget *owner)
{
    DesignState &design = DesignState::current();
    // The setup keeps a pointer to this local, so it has to outlive the dialog run below.
    VantaDBPluginProject project(m_db);
    CDlgMagEdit::Setup setup;
    setup.deviceType = g_docDevManager.m_documentDeviceType;
    setup.printerName = g_docDevManager.m_globalDocDevMode.deviceName();
    setup.project = &project;
    // Cells may be bound to the design's text and barcode fields, not to its pictures.
    for (const auto &field : design.FieldList)
        if (field && FieldList::GetFieldUsage(design, field->id) != FieldUsage::Image)
            setup.bindableFields.append(field->id);
    setup.encodeNow = [this] {
        // The design view encodes from the database workspace too: its command is run
        // directly, not through the chain of the workspace shown.
        const CommandMap *commands = m_frame ? m_frame->designCommands() : nullptr;
        // Two things can be absent: the command's entry, which gives a null pointer, and the
        // function in it, which may be empty. Both are tested before the call.
        const CommandMap::Run *encode = commands ? commands->runOf(MagEncodingCommand::CommandId) : nullptr;
        if (encode && *encode)
            (*encode)();
        else
            Utils::WriteLog(u"CDlgMagEdit::OnBnClickedEncoding", u"no design view: the stripe is not encoded");
    };
    // A field's values: its value in the design, then those of the card table's column
    // bound to it.
    setup.valueSearch = [this, &design](int fieldId, const std::function<bool(const QString &)> &refused) {
        // The search returns the first value for which the callback answers true, and an empty
        // string when the field is unknown or no value is refused.
        const CGFld *field = FieldList::find(design, fieldId);
        if (!field)
            return QString();
        if (refused(field->value))
            return field->value;
        // The search does not stop at the first matching binding: a design field bound to two
        // columns has both searched, in binding order.
        for (const BindingEntry &binding : std::as_const(m_db.m_bindings)) {
            if (binding.designField != field->name || m_db.m_tableName.isEmpty())
                continue;
            QStringList values;
            // DISTINCT has each value of a column tested once, however many records repeat it. The
            // names are quoted because they come from the project's own table.
            m_db.cardDatabase().PrepareQueryGetStrArray_1(
                QStringLiteral("SELECT DISTINCT %1 FROM %2")
                    .arg(SqlText::quoteIdentifier(binding.tableField), SqlText::quoteIdentifier(m_db.m_tableName)),
                values);
            for (const QString &value : std::as_const(values))
                if (refused(value))
                    return value;
        }
        return QString();
    };
    CDlgMagEdit dialog(design, setup, owner);
    return run(dialog) == QDialog::Accepted;
}

void ProgramEncodingDialogs::runEncodingField(QWidget *owner, const EncodingFieldRequest &request)
{
    // The dialog's result is dropped; what it changes goes through the host methods below.
    CEncodingFieldDlg dialog(thePluginManager, *this, request.kind, request.plugin, request.startFromDefault, owner);
    run(dialog);
}

QStringList ProgramEncodingDialogs::textFields() const
{
    QStringList fields;
    for (const TableFieldEntry &field : m_db.m_tableFields)
        if (isEncodableColumn(field))
            fields.append(field.name);
    return fields;
}

bool ProgramEncodingDialogs::saveProjectFile()
{
    return m_db.SaveProjectFile();
}

PluginMenus *ProgramEncodingDialogs::menus()
{
    return m_frame ? m_frame->pluginMenus() : nullptr;
}
