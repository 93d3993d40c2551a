/*
 * Wraps one design element as a card object with its handles and a twin that stands in for it
 * during a drag. BeginTrack copies properties to the twin, the drag changes the twin, and EndTrack
 * copies the result back or CancelTrack drops it. The object's own element therefore keeps its
 * state from before the drag until the end. CreateElement builds both elements, and most other
 * methods do nothing while the element is missing. Copying and swapping go through property masks,
 * while storage and drawing are passed on to the element.
 */
#include "CWObj.h"

#include "CGBar.h"
#include "CGImg.h"
#include "CGTrack.h"
#include "CGTxt.h"
#include "CardObjectDecorations.h"
#include "CardObjectFactory.h"
#include "DesignState.h"
#include "ElementProperties.h"
#include "FieldList.h"
#include "RecordBytes.h"

#include "platform/archive/Archive.h"

namespace {
// What a move or resize drag hands to the twin: side, panel, geometry, flips, laser.
constexpr ObjPropMask TrackMask{0x703FB, 0, 0, 0};
constexpr ObjPropMask TrackGeometryMask{0x3FB, 0, 0, 0};
// The groups EndTrack copies back after a move or resize. Line and fill are left out so that the
// twin's feedback look does not reach the object.
constexpr std::uint32_t SidePanelGeometry = ObjPropGroup::SidePanel | ObjPropGroup::Geometry;
} // namespace

bool CWObj::exchangesContent(const ObjPropMask &mask) const
{
    // Each content class has its own bit for its data. Elements without such content never
    // exchange any.
    if (dynamic_cast<const CGTxt *>(m_element.get()))
        return mask.has(1, PropW2::TextData);
    if (dynamic_cast<const CGImg *>(m_element.get()))
        return mask.has(1, PropW2::RawLength);
    if (dynamic_cast<const CGBar *>(m_element.get()))
        return mask.has(2, PropW3::Data);
    return false;
}

const ArchiveClass &CWObj::archiveClass()
{
    static const ArchiveClass cls{QByteArrayLiteral("CWObj"), 0};
    return cls;
}

CWObj::CWObj(bool isTwin, CWObj *owner, int objectType, int handleFlags)
    : m_isTwin(isTwin)
    , m_twin(isTwin ? owner : nullptr)
    , m_objectType(objectType)
    , m_track(std::make_unique<CGTrack>(handleFlags))
{
    // The track keeps a plain pointer to this object, which owns it. A twin's m_twin points back
    // to its owner, while an ordinary object has none until CreateElement runs.
    m_track->setOwner(this);
}

CWObj::~CWObj() = default;

bool CWObj::CreateElement(int side, int panel, int fixed, const RECT &rect, const LineSettings &line,
                          const FillSettings &fill, const LaserSettings &laser)
{
    std::unique_ptr<CGBase> e = CardObjectFactory::makeElement(m_objectType);
    // The previous element stays in place when the factory cannot make this type.
    if (!e)
        return false;
    e->side = std::uint8_t(side);
    e->panel = std::uint8_t(panel);
    e->fixed = fixed;
    e->x = rect.left;
    e->y = rect.top;
    // The edges are taken as given, so a rectangle with right less than left yields a negative
    // width.
    e->width = rect.right - rect.left;
    e->height = rect.bottom - rect.top;
    // Style and width share one value: 0x00030002 means style 2 and width 3.
    e->lineStyle = std::uint16_t(line.styleAndWidth & 0xFFFF);
    e->lineWidth = std::uint16_t(line.styleAndWidth >> 16);
    e->lineColor = line.color;
    e->fill = fill.fill;
    e->fillColor = fill.color;
    e->fillTransparency = fill.transparency;
    e->laserPower = laser.power;
    e->laserSpeed = laser.speed;
    e->laserAngle = laser.angle;
    m_element = std::move(e);

    if (!m_isTwin) {
        // The twin is kept across calls and rebuilt only when the type differs, as it can after
        // loading. It has to be of the same type to hold the same properties.
        if (!m_ownedTwin || m_ownedTwin->m_objectType != m_objectType) {
            m_ownedTwin = std::make_unique<CWObj>(true, this, m_objectType,
                                                  HandleFlagsForObjectType[size_t(m_objectType)]);
            m_twin = m_ownedTwin.get();
        }
        // The twin gets equal settings. Its own call skips this block, which ends the recursion.
        m_twin->CreateElement(side, panel, fixed, rect, line, fill, laser);
    }
    return true;
}

void CWObj::CopyAllFrom(const CWObj &source)
{
    CopyFrom(source, ObjPropMask::all());
}

void CWObj::CopyFrom(const CWObj &source, const ObjPropMask &mask)
{
    if (m_element && source.m_element)
        ElementProperties::copy(*m_element, *source.m_element, mask);
}

void CWObj::CopyFormatFrom(const CWObj &source)
{
    CopyFrom(source, ObjPropMask::allFormatting());
}

void CWObj::CopyElementTo(CWObj &target) const
{
    if (!m_element || !target.m_element || !ObjectType::isValid(m_objectType))
        return;
    CGBase &to = *target.m_element;
    switch (m_objectType) {
    case ObjectType::Rectangle:
    case ObjectType::Oval:
        // These two types have no properties beyond the base ones.
        to.CopyBaseProps(*m_element);
        return;
    default:
        break;
    }
    // The same class on both sides, or nothing.
    if (auto *img = dynamic_cast<const CGImg *>(m_element.get())) {
        if (auto *t = dynamic_cast<CGImg *>(&to))
            t->CopyImgProps(*img);
    } else if (auto *txt = dynamic_cast<const CGTxt *>(m_element.get())) {
        if (auto *t = dynamic_cast<CGTxt *>(&to))
            t->CopyProps(*txt);
    } else if (auto *bar = dynamic_cast<const CGBar *>(m_element.get())) {
        if (auto *t = dynamic_cast<CGBar *>(&to))
            t->CopyProps(*bar);
    } else if (auto *rr = dynamic_cast<const CGRRect *>(m_element.get())) {
        if (auto *t = dynamic_cast<CGRRect *>(&to))
            t->CopyProps(*rr);
    } else {
        to.CopyBaseProps(*m_element);
    }
}

void CWObj::giveFeedbackLook(int mode)
{
    CGBase *e = m_twin ? m_twin->m_element.get() : nullptr;
    if (!e)
        return;
    // A resize shows just an outline, while the other modes that get here show a filled box.
    if (TrackMode::isResize(mode)) {
        e->lineStyle = 2;
        e->fill = 0;
    } else {
        e->lineStyle = 0;
        e->fill = 1;
    }
    e->lineWidth = 1;
    e->lineColor = 0;
    e->fillColor = 0xFFFFFF;
    e->fillTransparency = 255;
}

void CWObj::giveRestingLook()
{
    if (!m_twin)
        return;
    // Changes the twin alone; the object's own look is never touched.
    if (CGBase *e = m_twin->m_element.get()) {
        e->lineStyle = 255;
        e->lineWidth = 1;
        e->lineColor = 0;
        e->fill = 0;
        e->fillColor = 0xFFFFFF;
        e->fillTransparency = 255;
    }
    CGTrack &t = *m_twin->m_track;
    t.setHandlesShown(false);
    for (int i = 0; i <= 10; ++i)
        t.handle(i).shown = 0;
}

void CWObj::BeginTrack(int mode)
{
    m_tracking = true;
    m_trackMode = mode;
    m_rotating = mode == TrackMode::Rotate;
    // The tracking state is set even without a twin, but a twin must not copy from itself back to
    // its owner's role.
    if (!m_twin || m_isTwin)
        return;
    // A rotation hands over all formatting and keeps the real look. Other modes hand over the
    // tracked properties and then get the feedback look.
    m_twin->CopyFrom(*this, m_rotating ? ObjPropMask::allFormatting() : TrackMask);
    if (!m_rotating)
        giveFeedbackLook(mode);
}

void CWObj::BeginTrackGeometry(int mode)
{
    m_tracking = true;
    m_trackMode = mode;
    m_rotating = mode == TrackMode::Rotate;
    if (!m_twin || m_isTwin)
        return;
    // Differs from BeginTrack in what is copied: everything for a rotation, and a narrower set
    // without the bits 0x70000 otherwise.
    m_twin->CopyFrom(*this, m_rotating ? ObjPropMask::all() : TrackGeometryMask);
    if (!m_rotating)
        giveFeedbackLook(mode);
}

void CWObj::ApplyTwin(std::uint32_t groups)
{
    ApplyTwin(ObjPropGroup::toMask(groups));
}

void CWObj::ApplyTwin(const ObjPropMask &mask)
{
    // On a twin, m_twin is the owner, so the copy is limited to ordinary objects; tracking ends in
    // either case.
    if (m_twin && !m_isTwin)
        CopyFrom(*m_twin, mask);
    m_tracking = false;
}

void CWObj::EndTrack()
{
    // Ending a drag that was never begun, or was already applied, changes nothing.
    if (!m_tracking || m_isTwin || !m_element)
        return;
    // Read before ApplyTwin overwrites them, since OnFlip is told which flips changed: 0 before
    // and 1 after reports true for that axis.
    const std::int32_t flipX = m_element->flipX;
    const std::int32_t flipY = m_element->flipY;
    ApplyTwin(m_rotating ? ObjPropGroup::AllFormatting : SidePanelGeometry);
    m_tracking = false;
    m_rotating = false;
    giveRestingLook();
    m_trackMode = TrackMode::Idle;
    // The live end handles of a line depend on its flips, which may just have changed.
    if (m_objectType == ObjectType::Line)
        m_track->UpdateHandles();
    m_element->OnFlip(m_element->flipX != flipX, m_element->flipY != flipY, true);
}

void CWObj::CancelTrack()
{
    // For a twin, m_twin is the owner, and the code below would clear the owner's content.
    if (m_isTwin)
        return;
    // Nothing is copied back, so the object stays as it was before the drag. The content cleanup
    // further down runs even when no drag was active.
    if (m_tracking) {
        m_tracking = false;
        m_rotating = false;
        giveRestingLook();
        m_trackMode = TrackMode::Idle;
    }
    // The twin keeps no copy of the content it may have been given.
    CGBase *e = m_twin ? m_twin->m_element.get() : nullptr;
    if (auto *img = dynamic_cast<CGImg *>(e)) {
        img->dropPicture();
    } else if (auto *txt = dynamic_cast<CGTxt *>(e)) {
        txt->text.clear();
    } else if (auto *bar = dynamic_cast<CGBar *>(e)) {
        bar->data.clear();
        bar->postalCode.clear();
    }
}

void CWObj::SwapWithTwin(std::uint32_t groups)
{
    SwapWithTwin(ObjPropGroup::toMask(groups));
}

void CWObj::SwapWithTwin(const ObjPropMask &mask)
{
    if (m_twin)
        SwapProps(*m_twin, mask);
}

void CWObj::SwapProps(CWObj &other, std::uint32_t groups)
{
    SwapProps(other, ObjPropGroup::toMask(groups));
}

void CWObj::SwapProps(CWObj &other, const ObjPropMask &mask)
{
    if (m_element && other.m_element)
        ElementProperties::swap(*m_element, *other.m_element, mask);
}

void CWObj::SwapPropsAndUpdate(CWObj &other, const ObjPropMask &mask, const DesignState &state)
{
    // Must be read before the swap, or the comparison below could never see a change.
    const int field = boundFieldId();
    SwapProps(other, mask);
    // Runs for an image whatever the mask exchanged.
    if (auto *img = dynamic_cast<CGImg *>(m_element.get()))
        img->Reprocess();
    // A binding exchanged together with the content it had brings that content back;
    // rebuilding it from the field's value now would lose it (a photo whose file is gone).
    if (m_element && boundFieldId() != field && !exchangesContent(mask))
        m_element->UpdateFromField(state);
}

std::uint32_t CWObj::HitTest(int px, int py)
{
    // Handles win over the element beneath them, so they can be grabbed where the two overlap.
    if (const std::uint32_t code = m_track->HitTest(px, py))
        return code;
    if (!m_element)
        return HitResult::None;
    // Stored in the element, so it stays in force after this call.
    m_element->hitTolerance = 3;
    return std::uint32_t(m_element->HitTest(px, py));
}

int CWObj::SaveToRecord(std::uint8_t *buffer, int capacity) const
{
    if (!m_element)
        return 0;
    // A null buffer asks for the size, and 0 means nothing was stored.
    const int size = m_element->SaveToRecord(buffer, capacity);
    // Comes after the element's own write, because it replaces the four bytes at offset 4 with the
    // object type.
    if (buffer && size > 0)
        RecordBytes::putI32(buffer + 4, m_objectType);
    return size;
}

void CWObj::Draw(QPainter &painter, const DesignState &state) const
{
    if (m_deleted || !m_element)
        return;
    m_element->Draw(painter, state);
    // Decorations belong to screen drawing and go on top of the element; DrawContent leaves them
    // out regardless of this flag.
    if (m_screenDrawing)
        CardObjectDecorations::draw(painter, *this, state);
}

void CWObj::DrawContent(QPainter &painter, const DesignState &state) const
{
    if (!m_deleted && m_element)
        m_element->Draw(painter, state);
}

void CWObj::DrawTwin(QPainter &painter, const DesignState &state) const
{
    // The twin is visible during a move or resize only. During a rotation it is not drawn here.
    if (m_tracking && !m_rotating && m_twin && !m_isTwin)
        m_twin->Draw(painter, state);
}

void CWObj::DrawTrack(QPainter &painter) const
{
    m_track->Draw(painter);
}

void CWObj::TrackTo(int px, int py)
{
    // The marker of an object's own handles never leaves -1.
    if (m_track->trackingMarker() == -1)
        return;
    m_track->TrackTo(px, py);
}

void CWObj::Serialize(Archive &ar, DesignState &state)
{
    if (ar.IsStoring()) {
        // The type goes first because loading needs it to choose the element class before reading
        // the rest.
        ar.writer().writeI32(m_objectType);
        if (m_element) {
            m_element->Serialize(ar, state);
        } else {
            // Not made by the factory: store the class defaults so the file stays readable.
            if (std::unique_ptr<CGBase> e = CardObjectFactory::makeElement(m_objectType))
                e->Serialize(ar, state);
        }
        return;
    }
    ArchiveReader &r = ar.reader();
    const std::int32_t type = r.readI32();
    // Leaves the object as it was when the type could not be read.
    if (!r.ok())
        return;
    if (!ObjectType::isValid(type)) {
        r.fail(QStringLiteral("A card object has the unknown object type %1.").arg(type));
        return;
    }
    m_objectType = type;
    // A new track is needed because the enabled handles depend on the type; the table is indexed
    // by it, so the validity test has to come first.
    m_track = std::make_unique<CGTrack>(HandleFlagsForObjectType[size_t(type)]);
    // Makes a blank element of the right class, and a twin for an ordinary object. Reading then
    // fills in this element, not the twin's.
    CreateElement(0, 0, 0, RECT{}, LineSettings{}, FillSettings{}, LaserSettings{});
    m_element->Serialize(ar, state);
    // The new track has no owner yet, and UpdateHandles returns early without one. It also needs
    // the loaded rectangle, so both follow the read.
    m_track->setOwner(this);
    m_track->UpdateHandles();
}

OwnedPtr<CWObj> CWObj::FromArchive(Archive &ar, DesignState &state)
{
    // What the framework's dynamic creation made before the record was read.
    OwnedPtr<CWObj> obj = createOwned<CWObj>(false, nullptr, ObjectType::Rectangle, 15);
    obj->Serialize(ar, state);
    // A failed read gives the caller a null pointer instead of a half-filled object.
    if (!ar.ok() || !obj->element())
        return makeOwned<CWObj>(nullptr);
    return obj;
}

const CGBase *CWObj::trackReferenceElement() const
{
    // The owner's element keeps its size while the twin is dragged, which gives the aspect and
    // centre constraints a steady reference.
    if (m_isTwin)
        return m_twin ? m_twin->m_element.get() : nullptr;
    return m_element.get();
}

int CWObj::boundFieldId() const
{
    if (auto *txt = dynamic_cast<const CGTxt *>(m_element.get()))
        return txt->fieldId;
    if (auto *img = dynamic_cast<const CGImg *>(m_element.get()))
        return img->fieldId;
    if (auto *bar = dynamic_cast<const CGBar *>(m_element.get()))
        return bar->fieldId;
    // The same value a text frame has when no field is bound, so shapes count as unbound.
    return -1;
}

void CWObj::setBoundFieldId(int id)
{
    // For an element that cannot be bound, the id is dropped silently.
    if (auto *txt = dynamic_cast<CGTxt *>(m_element.get()))
        txt->fieldId = id;
    else if (auto *img = dynamic_cast<CGImg *>(m_element.get()))
        img->fieldId = id;
    else if (auto *bar = dynamic_cast<CGBar *>(m_element.get()))
        bar->fieldId = id;
}

int CWObj::fieldUsageBit() const
{
    if (dynamic_cast<const CGTxt *>(m_element.get()))
        return FieldUsage::Text;
    if (dynamic_cast<const CGImg *>(m_element.get()))
        return FieldUsage::Image;
    if (dynamic_cast<const CGBar *>(m_element.get()))
        return FieldUsage::Barcode;
    return 0;
}

bool CWObj::hasContent() const
{
    if (auto *txt = dynamic_cast<const CGTxt *>(m_element.get()))
        return !txt->text.isEmpty();
    if (auto *img = dynamic_cast<const CGImg *>(m_element.get()))
        return !img->raw.isEmpty();
    if (auto *bar = dynamic_cast<const CGBar *>(m_element.get()))
        return !bar->data.isEmpty();
    // Shapes have no content that could be absent, so they count as filled. A missing element also
    // ends up here.
    return true;
}
