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

#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"

namespace FieldManagerRules {

namespace {

constexpr int DuplicateNameText = 2275;
constexpr int LeadingDigitText = 1272;
constexpr int AlreadyBoundToTextText = 2277;
constexpr int AlreadyBoundToPictureText = 2278;

void setFieldId(CWObj &obj, std::int32_t id)
{
    if (auto *img = dynamic_cast<CGImg *>(obj.element()))
        img->fieldId = id;
    else if (auto *txt = dynamic_cast<CGTxt *>(obj.element()))
        txt->fieldId = id;
    else if (auto *bar = dynamic_cast<CGBar *>(obj.element()))
        bar->fieldId = id;
}

// Every element of every side and layer, deleted ones left out.
template<typename Visit>
void eachElement(const DesignState &state, Visit visit)
{
    for (int side = 0; side < CardSide::Count; ++side)
        for (const CardObjectList &list : state.LayerObjectLists[size_t(side)])
            for (const OwnedPtr<CWObj> &obj : list)
                if (obj && !obj->isDeleted() && obj->element())
                    visit(side, *obj);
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
    if (fieldId < 0)
        return 0;
    int mask = 0;
    eachElement(state, [&](int side, const CWObj &obj) {
        if (obj.boundFieldId() != fieldId)
            return;
        const int kind = obj.fieldUsageBit();
        mask |= kind == FieldUsage::Image ? ImageElement : kind == FieldUsage::Text ? TextElement : BarcodeElement;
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
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || u == u'_' || u > 0x00BF)
            name += c;
    }
    return name.left(_tagFieldProp::NameUnits - 1);
}

int nameRefusal(const DesignState &state, const QString &name, std::int32_t ownId)
{
    for (const OwnedPtr<CGFld> &field : state.FieldList)
        if (field && field->id != ownId && field->name.compare(name, Qt::CaseInsensitive) == 0)
            return DuplicateNameText;
    if (!name.isEmpty() && name.front().isDigit() && name.front().unicode() < 0x80)
        return LeadingDigitText;
    for (const char16_t *fixed : {u"INDEX_", u"PRTMARK", u"PRTINFO"})
        if (name.compare(QStringView(fixed), Qt::CaseInsensitive) == 0)
            return -1;
    return 0;
}

bool unbind(DesignViewModel &model, std::int32_t fieldId)
{
    if (fieldId < 0)
        return false;
    EditSupport::openStep(model, UndoTypeCode::FieldManager);
    bool any = false;
    for (int side = 0; side < CardSide::Count; ++side)
        for (CardObjectList &list : model.state().LayerObjectLists[size_t(side)])
            for (OwnedPtr<CWObj> &obj : list) {
                if (!obj || obj->boundFieldId() != fieldId)
                    continue;
                EditSupport::record(model, UndoTypeCode::FieldManager, obj.get());
                setFieldId(*obj, -1);
                any = true;
            }
    if (!any) {
        EditSupport::dropStep(model);
        return false;
    }
    EditSupport::changed(model);
    return true;
}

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
    const int usage = usageOf(model.state(), field.id);
    const bool image = target.fieldUsageBit() == FieldUsage::Image;
    if (target.fieldUsageBit() == 0)
        return false;
    if (image && (usage & (TextElement | BarcodeElement))) {
        Utils::ErrorBox(Utils::GetResString(AlreadyBoundToTextText));
        return false;
    }
    if (!image && (usage & ImageElement)) {
        Utils::ErrorBox(Utils::GetResString(AlreadyBoundToPictureText));
        return false;
    }
    const int previous = target.boundFieldId();
    // Every element of the field the target had leaves it, the target included.
    if (previous >= 0 && previous != field.id)
        unbind(model, previous);
    EditSupport::openStep(model, UndoTypeCode::FieldBinding);
    EditSupport::record(model, UndoTypeCode::FieldBinding, &target);
    setFieldId(target, field.id);
    target.element()->UpdateFromField(model.state());
    EditSupport::changed(model);
    return true;
}

} // namespace FieldManagerRules
