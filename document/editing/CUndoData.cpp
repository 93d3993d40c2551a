/*
 * Records what one undo step needs to exchange an object's properties later. CUndo gets the
 * object's item from itemFor and passes it to SaveItem, which fills the copy once and then sets or
 * widens the mask on each call. The code given to SaveItem picks the rule row, and may differ from
 * the step's own code when edits are grouped. refersTo then tells which objects the step still
 * points at.
 */
#include "CUndoData.h"

#include "EditingHost.h"

#include "document/CGImg.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"

#include <algorithm>

namespace {

ObjPropMask copyMaskFor(int code, const CWObj &obj)
{
    const UndoTypeCode::Row &row = UndoTypeCode::row(code);
    if (row.copy == UndoTypeCode::Copy::Full)
        return ObjPropMask::all();
    // Formatting is the base for partial copies; the two codes below also need content, or the
    // copy would lack what undo has to bring back.
    ObjPropMask mask = ObjPropMask::allFormatting();
    if (code == UndoTypeCode::PropertyDialog) {
        // The dialog edits content too.
        if (obj.objectType() == ObjectType::Text)
            mask.words[1] = 0xFE1FFFFF;
        else if (obj.objectType() == ObjectType::Barcode)
            mask.words[2] = 0xFFFFFFFF;
    } else if (code == UndoTypeCode::ImageNewPicture) {
        // The old picture with everything that shaped it.
        mask |= ObjPropMask{0x80380, 0x1FFFFF0, 0, 0};
    }
    return mask;
}

bool rowApplies(const UndoTypeCode::Row &row, int objectType)
{
    // The types are a bit set indexed by object type: type 3 tests bit 1 << 3, which is 8.
    return row.types == UndoTypeCode::Types::Any || (row.types & (1u << objectType)) != 0;
}

} // namespace

CUndoData::CUndoData(int code, int side)
    : m_code(code)
    , m_side(side)
{}

CUndoData::~CUndoData() = default;

// The reference lasts only until the next item is appended, because growing the vector may move
// the items.
_tagUndoItem &CUndoData::itemFor(CWObj *obj)
{
    auto it = std::find_if(m_items.begin(), m_items.end(), [obj](const _tagUndoItem &i) { return i.object == obj; });
    if (it != m_items.end())
        return *it;
    m_items.emplace_back();
    return m_items.back();
}

void CUndoData::SaveItem(_tagUndoItem &item, CWObj *obj, int code, const EditingHost &host)
{
    // Set before the checks below, so an item names its object even when nothing else is recorded.
    // CUndo reads a null object here as a first recording.
    if (!item.object)
        item.object = obj;
    if (!obj || !obj->element() || !UndoTypeCode::isValid(code))
        return;
    const UndoTypeCode::Row &row = UndoTypeCode::row(code);
    const CGBase &e = *obj->element();

    // An object is copied once per step, so the copy keeps the state from before the
    // first change the step covers.
    if (row.copy != UndoTypeCode::Copy::None && !item.copy) {
        TextDefaults text = host.textDefaults();
        if (auto *t = dynamic_cast<const CGTxt *>(&e)) {
            text.fontSize = t->fontSize;
            text.styleBits = t->styleBits;
            text.textColor = t->textColor;
            text.faceName = t->faceName;
        }
        // Style and width share one word, width in the upper half: style 1 with width 3 gives
        // 0x30001.
        item.copy = CreateCardObject(e.side, e.panel, e.fixed, obj->objectType(), e.rect(),
                                     LineSettings{std::uint32_t(e.lineStyle) | (std::uint32_t(e.lineWidth) << 16), e.lineColor},
                                     FillSettings{e.fill, e.fillColor, e.fillTransparency}, text,
                                     LaserSettings{e.laserPower, e.laserSpeed, 0, e.laserAngle});
        if (item.copy) {
            item.copy->CopyFrom(*obj, copyMaskFor(code, *obj));
            if (code == UndoTypeCode::ImageNewPicture) {
                if (auto *img = dynamic_cast<CGImg *>(item.copy->element()))
                    img->Reprocess();
            }
        }
    }

    // Such a row replaces the bits gathered so far; the others add theirs, so several edits in one
    // step are exchanged together.
    if (row.setsMask) {
        if (rowApplies(row, obj->objectType()))
            item.mask = row.mask;
    } else if (rowApplies(row, obj->objectType())) {
        item.mask |= row.mask;
    }
}

void CUndoData::setSavedLayers(std::array<std::vector<CWObj *>, 3> lists)
{
    m_savedLayers = std::move(lists);
    m_hasSavedLayers = true;
}

void CUndoData::setSavedColor(COLORREF color)
{
    m_savedColor = color;
    m_hasSavedColor = true;
}

// Ask only about a real object: null would match any item without a list follower.
bool CUndoData::refersTo(const CWObj *obj) const
{
    if (std::find(m_snapshot.begin(), m_snapshot.end(), obj) != m_snapshot.end())
        return true;
    for (const _tagUndoItem &item : m_items) {
        if (item.object == obj || item.listFollower == obj)
            return true;
    }
    for (const auto &list : m_savedLayers) {
        if (std::find(list.begin(), list.end(), obj) != list.end())
            return true;
    }
    return false;
}
