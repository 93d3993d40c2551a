/*
 * Decides which elements may share a field and carries out the binding. The tie is the field id
 * each object stores, with a negative id for none. usageOf gathers where an id occurs, and
 * conflictOf turns that mask into a refusal, so a field serves either pictures or texts and
 * barcodes. The connecting functions check for a conflict before they change anything, then open a
 * step, record the object, set the id and refresh the content. Clearing a field from its elements
 * goes through unbind, which keeps its step only if it found one.
 */
#include "FieldManagerRules.h"

#include "DesignViewModel.h"
#include "EditSupport.h"

#include "document/CGBar.h"
#include "document/CGFld.h"
#include "document/CGImg.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/DesignState.h"
#include "document/FieldList.h"
#include "document/ModelCodes.h"
#include "document/designfile/MagTrackRecord.h"
#include "document/designfile/MagTracks.h"

#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"

namespace FieldManagerRules {

namespace {

constexpr int DuplicateNameText = 2275;
constexpr int LeadingDigitText = 1272;
constexpr int AlreadyBoundToTextText = 2277;
constexpr int AlreadyBoundToPictureText = 2278;

// Every element of every side and layer, deleted ones left out.
template<typename Visit>
void eachElement(const DesignState &state, Visit visit)
{
    // Walks the layer lists only; objects in a side's background list are not visited.
    for (int side = 0; side < CardSide::Count; ++side)
        for (const CardObjectList &list : state.LayerObjectLists[size_t(side)])
            for (const OwnedPtr<CWObj> &obj : list)
                if (obj && !obj->isDeleted() && obj->element())
                    visit(side, *obj);
}

// The message that refuses the field to the element; 0 when the element may take it.
int conflictOf(const DesignState &state, const CWObj &target, std::int32_t fieldId)
{
    // For a field already used by a barcode the mask contains 0x200, so a picture is refused with
    // 2277 while a text may still join. A negative id gives mask 0 and is never refused.
    const int usage = usageOf(state, fieldId);
    const bool image = target.fieldUsageBit() == FieldUsage::Image;
    if (image && (usage & (TextElement | BarcodeElement)))
        return AlreadyBoundToTextText;
    if (!image && (usage & ImageElement))
        return AlreadyBoundToPictureText;
    return 0;
}

// The element takes the field (or none) as one undo step, and the field's value.
void bindElement(DesignViewModel &model, CWObj &target, std::int32_t fieldId)
{
    EditSupport::openStep(model, UndoTypeCode::FieldBinding);
    // Recorded before the id changes, so the step keeps the old binding.
    EditSupport::record(model, UndoTypeCode::FieldBinding, &target);
    target.setBoundFieldId(fieldId);
    target.element()->UpdateFromField(model.state());
    EditSupport::changed(model);
}

CWObj *firstBindable(const DesignState &state)
{
    // This is the front of the selection, not the back that EditSupport::primary returns. An
    // object whose kind has no field usage bit gives null.
    CWObj *target = state.SelectionList.empty() ? nullptr : state.SelectionList.front();
    return target && target->element() && target->fieldUsageBit() != 0 ? target : nullptr;
}

} // namespace

CGFld *findByName(const DesignState &state, const QString &name)
{
    for (const OwnedPtr<CGFld> &field : state.FieldList)
        if (field && field->name.compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

int usageOf(const DesignState &state, std::int32_t fieldId)
{
    // Unbound objects carry a negative id too and would otherwise count as users of it.
    if (fieldId < 0)
        return 0;
    int mask = 0;
    eachElement(state, [&](int side, const CWObj &obj) {
        if (obj.boundFieldId() != fieldId)
            return;
        const int kind = obj.fieldUsageBit();
        mask |= kind == FieldUsage::Image ? ImageElement : kind == FieldUsage::Text ? TextElement : BarcodeElement;
        // The four panel bits move up to 0x10 to 0x80 of the legend. A text on side 0 with panel
        // value 2 gives 0x100, 0x20 and 0x001, together 0x121; on side 2 the result is the same.
        mask |= (obj.element()->GetPanel() & 0xF) << 4;
        // Card 2's front and back show as the front and back.
        mask |= side % 2 == 0 ? Front : Back;
    });
    return mask;
}

QString filteredName(const QString &typed)
{
    QString name;
    for (const QChar c : typed) {
        const char16_t u = c.unicode();
        // Small ASCII letters are dropped, not converted: "Name_1" becomes "N_1".
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || u == u'_' || u > 0x00BF)
            name += c;
    }
    return name.left(_tagFieldProp::NameUnits - 1);
}

int nameRefusal(const DesignState &state, const QString &name, std::int32_t ownId)
{
    // Skipping ownId lets a field keep its name or change only its case.
    for (const OwnedPtr<CGFld> &field : state.FieldList)
        if (field && field->id != ownId && field->name.compare(name, Qt::CaseInsensitive) == 0)
            return DuplicateNameText;
    // isDigit() also accepts digits of other scripts; the limit 0x80 narrows the test to 0-9. An
    // empty name passes.
    if (!name.isEmpty() && name.front().isDigit() && name.front().unicode() < 0x80)
        return LeadingDigitText;
    for (const char16_t *fixed : {u"INDEX_", u"PRTMARK", u"PRTINFO"})
        if (name.compare(QStringView(fixed), Qt::CaseInsensitive) == 0)
            return -1;
    return 0;
}

void splitTrackGroups(DesignState &state, std::int32_t fieldId)
{
    if (fieldId < 0)
        return;
    for (int t = 0; t < MagTrack::Count; ++t) {
        MagTrackRecord &track = MagTracks::track(state, t);
        // The size is read again on each pass, so the index stays in range even if UngroupCells
        // changes the cells.
        for (std::size_t i = 0; i < track.cells.size(); ++i) {
            const _tagMagCellInfoProperty &cell = track.cells[i];
            // The lead character came from the field: it goes with it.
            if (cell.groupStart == cell.index && cell.fieldId == fieldId)
                track.UngroupCells(int(i), true);
        }
    }
}

bool unbind(DesignViewModel &model, std::int32_t fieldId)
{
    if (fieldId < 0)
        return false;
    splitTrackGroups(model.state(), fieldId);
    // The step is opened before it is known whether an object uses the field; any tells afterwards
    // whether to keep it.
    EditSupport::openStep(model, UndoTypeCode::FieldManager);
    bool any = false;
    for (int side = 0; side < CardSide::Count; ++side)
        for (CardObjectList &list : model.state().LayerObjectLists[size_t(side)])
            for (OwnedPtr<CWObj> &obj : list) {
                // Deleted objects are included here, unlike in eachElement, so one that comes back
                // does not bring the old id with it.
                if (!obj || obj->boundFieldId() != fieldId)
                    continue;
                EditSupport::record(model, UndoTypeCode::FieldManager, obj.get());
                // Only the id is cleared. UpdateFromField is not called, so the element is not
                // refreshed here.
                obj->setBoundFieldId(-1);
                any = true;
            }
    if (!any) {
        EditSupport::dropStep(model);
        return false;
    }
    EditSupport::changed(model);
    return true;
}

// Opens no undo step and neither marks the design modified nor redraws; that is left to the
// caller.
void refreshElements(DesignViewModel &model, std::int32_t fieldId)
{
    for (int side = 0; side < CardSide::Count; ++side)
        for (CardObjectList &list : model.state().LayerObjectLists[size_t(side)])
            for (OwnedPtr<CWObj> &obj : list) {
                if (!obj || !obj->element() || obj->boundFieldId() != fieldId)
                    continue;
                obj->element()->UpdateFromField(model.state());
                if (auto *img = dynamic_cast<CGImg *>(obj->element()))
                    img->Reprocess();
            }
}

bool connect(DesignViewModel &model, CWObj &target, const CGFld &field)
{
    if (target.fieldUsageBit() == 0)
        return false;
    // Checked before unbind, so a refusal leaves the previous binding in place.
    if (const int refusal = conflictOf(model.state(), target, field.id)) {
        Utils::ErrorBox(Utils::GetResString(refusal));
        return false;
    }
    // When the target already has this field the unbind is skipped, as it would take the field
    // from the other elements as well.
    const int previous = target.boundFieldId();
    // Every element of the field the target had leaves it, the target included.
    if (previous >= 0 && previous != field.id)
        unbind(model, previous);
    bindElement(model, target, field.id);
    return true;
}

std::optional<std::int32_t> fieldOfCommand(const DesignState &state, int command)
{
    // Here -1 means "disconnect", while nullopt below means "do nothing". With two fields in the
    // list, 40001 names the second and 40002 gives nullopt.
    if (command < FirstFieldCommand || command > LastFieldCommand)
        return -1;
    const std::size_t n = std::size_t(command - FirstFieldCommand);
    if (n < state.FieldList.size() && state.FieldList[n])
        return state.FieldList[n]->id;
    return std::nullopt;
}

bool connectSelection(DesignViewModel &model, std::int32_t fieldId)
{
    CWObj *target = firstBindable(model.state());
    if (!target)
        return false;
    if (const int refusal = conflictOf(model.state(), *target, fieldId)) {
        Utils::ErrorBox(Utils::GetResString(refusal));
        return false;
    }
    bindElement(model, *target, fieldId);
    return true;
}

int connectFieldToSelection(DesignViewModel &model, const QString &name)
{
    DesignState &state = model.state();
    CGFld *field = nullptr;
    // The loop has no break, so the last match wins. The comparison is case-sensitive, unlike
    // findByName.
    for (const OwnedPtr<CGFld> &each : state.FieldList)
        if (each && each->name == name)
            field = each.get();
    CWObj *target = firstBindable(state);
    if (!field || !target)
        return 0;
    if (const int refusal = conflictOf(state, *target, field->id)) {
        Utils::ErrorBox(Utils::GetResString(refusal));
        return 0;
    }
    // Read before the binding, because UpdateFromField below may replace what the element holds.
    QString content;
    if (auto *img = dynamic_cast<const CGImg *>(target->element()))
        content = img->sourcePath;
    else if (auto *txt = dynamic_cast<const CGTxt *>(target->element()))
        content = txt->text;
    else if (auto *bar = dynamic_cast<const CGBar *>(target->element()))
        content = bar->data;
    const int kind = target->fieldUsageBit();
    EditSupport::openStep(model, UndoTypeCode::FieldBinding);
    EditSupport::record(model, UndoTypeCode::FieldBinding, target);
    target->setBoundFieldId(field->id);
    // Must come before UpdateFromField, or a text or barcode would take the field's former value.
    // Empty content leaves the field's value alone, and the element then takes that.
    if (!content.isEmpty())
        field->setValue(content.left(CGFld::ValueUnits - 1));
    // A picture keeps what it shows, even when its file has gone since.
    if (kind != FieldUsage::Image || content.isEmpty())
        target->element()->UpdateFromField(state);
    EditSupport::changed(model);
    return kind;
}

} // namespace FieldManagerRules
