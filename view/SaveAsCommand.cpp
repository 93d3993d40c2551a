/*
 * Writes a copy of the design without its fields, then puts the fields back and saves the design
 * under its own path. The open document itself is stripped for the copy, so bindings, values and
 * path are noted first and restored afterwards, whether or not the copy succeeded.
 */
#include "SaveAsCommand.h"

#include "DesignViewModel.h"

#include "database/CVantaDB.h"
#include "document/CGFld.h"
#include "document/DesignState.h"
#include "document/FieldList.h"
#include "document/designfile/CDDoc.h"

#include "foundation/ProgramLog.h"
#include "foundation/controls/FileDialogService.h"

namespace SaveAsCommand {

QString proposedName(const QString &projectName)
{
    return QStringLiteral("%1.vdz").arg(projectName.isEmpty() ? QStringLiteral("*") : projectName);
}

Status saveCopy(CDDoc &doc, DesignState &state, const QString &copyPath, const QString &ownPath)
{
    // Must come before the unbinding, which would leave no bindings to keep.
    doc.BackupFieldBindings(1);
    CDDoc::UnbindAllFields(state);
    // The open design keeps its fields' values; the copy has no fields at all.
    QStringList values;
    // A missing field still adds an empty value, so index i means the same field in both lists
    // below.
    for (const OwnedPtr<CGFld> &field : state.FieldList)
        values.append(field ? field->value : QString());
    std::vector<OwnedPtr<CGFld>> fields = FieldList::ClearFieldList(state);
    const QString pathBefore = doc.pathName();
    const Status copied = doc.OnSaveDocument(copyPath);
    // The copy is not the design: the design keeps its own path.
    doc.setPathName(pathBefore);
    doc.BackupFieldBindings(0);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i])
            fields[i]->setValue(values.value(qsizetype(i)));
        FieldList::add(state, std::move(fields[i]));
    }
    // Checked only after the restoring, so a failed copy still leaves the design complete; its own
    // file is then not written.
    if (!copied.ok()) {
        Utils::WriteLog(u"CDView::OnFileSaveAs", u"the copy %s was not written: %s", copyPath, copied.message());
        return copied;
    }
    return ownPath.isEmpty() ? Status::success() : doc.OnSaveDocument(ownPath);
}

void run(DesignViewModel &model, QWidget *owner)
{
    FileOpenRequest request;
    request.defaultExtension = QStringLiteral("vdz");
    request.initialPath = proposedName(theVantaDB.m_projectName);
    request.filter = QStringLiteral("Vanta Design Files (*.vdz)");
    const QString path = FileDialogs::saveFile(owner, request);
    if (path.isEmpty())
        return;
    // The project's design path comes first, the document's path second.
    const QString own = theVantaDB.m_vdz_path.isEmpty() ? model.document().pathName() : theVantaDB.m_vdz_path;
    saveCopy(model.document(), model.state(), path, own);
}

} // namespace SaveAsCommand
