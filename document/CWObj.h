#pragma once

// A card object: what the design's object lists hold. It owns exactly one element,
// the element's selection handles and, for an ordinary object, a twin of the same
// kind that the mouse tools move, resize and rotate while the operator drags; the
// result goes back into the object when the drag ends. The copy and exchange
// operations of undo, the clipboard and the property editors live here, driven by
// one property mask.

#include "CGTrackOwner.h"
#include "ModelCodes.h"

#include "platform/archive/ArchiveClass.h"
#include "platform/win/WinTypes.h"

#include "OwnedPtr.h"

#include <cstdint>
#include <memory>

class Archive;
class CGBase;
class CGTrack;
class DesignState;
class QPainter;

// Line style in the low half of the first word, line width in the high half.
struct LineSettings {
    std::uint32_t styleAndWidth = 0;
    COLORREF color = 0;
};

struct FillSettings {
    std::int32_t fill = 0;
    COLORREF color = 0;
    std::uint8_t transparency = 0;
};

struct LaserSettings {
    std::int32_t power = 0;
    std::int32_t speed = 0;
    std::int32_t unused = 0; // passed by callers, not taken
    std::int32_t angle = 0;
};

namespace TrackMode {
constexpr int Idle = 0;
constexpr int Rotate = 5;
// Modes 2 to 4 resize; any other mode moves.
constexpr bool isResize(int mode) { return mode >= 2 && mode <= 4; }
} // namespace TrackMode

class CWObj : public CGTrackOwner
{
public:
    static const ArchiveClass &archiveClass();

    // A twin passes the object it belongs to; an ordinary object gets its twin from
    // CreateElement. No element yet.
    CWObj(bool isTwin, CWObj *owner, int objectType, int handleFlags);
    ~CWObj() override;
    CWObj(const CWObj &) = delete;
    CWObj &operator=(const CWObj &) = delete;

    // Makes the element of the object type with its class defaults, places it and
    // gives it the settings; an ordinary object makes its twin the same way. False
    // for an object type outside 0-6 (the object keeps no element).
    bool CreateElement(int side, int panel, int fixed, const RECT &rect, const LineSettings &line,
                       const FillSettings &fill, const LaserSettings &laser);

    void CopyAllFrom(const CWObj &source);
    void CopyFrom(const CWObj &source, const ObjPropMask &mask);
    void CopyFormatFrom(const CWObj &source);
    // Copies this element into the target's element of the same kind.
    void CopyElementTo(CWObj &target) const;

    // Tracking: the twin takes this object's look (or the feedback look) and the tools
    // drag the twin; EndTrack applies it, CancelTrack drops it.
    void BeginTrack(int mode);
    void BeginTrackGeometry(int mode);
    void ApplyTwin(std::uint32_t groups);
    void ApplyTwin(const ObjPropMask &mask);
    void EndTrack();
    void CancelTrack();

    void SwapWithTwin(std::uint32_t groups);
    void SwapWithTwin(const ObjPropMask &mask);
    void SwapProps(CWObj &other, std::uint32_t groups);
    void SwapProps(CWObj &other, const ObjPropMask &mask);
    // SwapProps, then the picture is processed again and a changed bound field gives
    // the element its field's value.
    void SwapPropsAndUpdate(CWObj &other, const ObjPropMask &mask, const DesignState &state);

    // The HandleCode of a shown handle under the point, else the element's hit result.
    std::uint32_t HitTest(int px, int py);
    // The element's clipboard record, with the object type in its type word.
    int SaveToRecord(std::uint8_t *buffer, int capacity) const;
    void Draw(QPainter &painter, const DesignState &state) const;
    // The element alone, as the card prints: no on-screen decorations.
    void DrawContent(QPainter &painter, const DesignState &state) const;
    void DrawTwin(QPainter &painter, const DesignState &state) const;
    void DrawTrack(QPainter &painter) const;
    // Drags run through the twin's handles; this one never tracks.
    void TrackTo(int px, int py);

    // The object type, then the element's fields. Reading an object type outside 0-6
    // is a format error.
    void Serialize(Archive &ar, DesignState &state);
    // Reads one object; null when the record is damaged (the archive says why).
    static OwnedPtr<CWObj> FromArchive(Archive &ar, DesignState &state);

    CGBase *element() const { return m_element.get(); }
    int objectType() const { return m_objectType; }
    CGTrack &track() const { return *m_track; }
    CWObj *twin() const { return m_twin; }
    bool isTwin() const { return m_isTwin; }
    bool isTracking() const { return m_tracking; }
    bool isRotating() const { return m_rotating; }
    int trackMode() const { return m_trackMode; }
    bool isDeleted() const { return m_deleted; }
    void setDeleted(bool deleted) { m_deleted = deleted; }
    // On-screen decorations: placeholder captions, field names, dotted frames.
    bool screenDrawing() const { return m_screenDrawing; }
    void setScreenDrawing(bool on) { m_screenDrawing = on; }

    // The bound field of an image, text or barcode element; -1 for the others.
    int boundFieldId() const;
    // Binds an image, text or barcode element to a field (-1: none); others ignore it.
    void setBoundFieldId(int id);
    // The FieldUsage bit of the element's kind; 0 for the shapes.
    int fieldUsageBit() const;
    // Whether an image has a picture, a text its text, a barcode its data.
    bool hasContent() const;
    // Whether the mask carries the content a bound field gives (text, picture, data).
    bool exchangesContent(const ObjPropMask &mask) const;

    // CGTrackOwner
    CGBase *trackElement() const override { return m_element.get(); }
    int trackObjectType() const override { return m_objectType; }
    const CGBase *trackReferenceElement() const override;

private:
    void giveFeedbackLook(int mode);
    void giveRestingLook();

    bool m_isTwin = false;
    bool m_tracking = false;
    bool m_rotating = false;
    // For an ordinary object its twin (owned through m_ownedTwin); for a twin the
    // object it belongs to.
    CWObj *m_twin = nullptr;
    std::unique_ptr<CWObj> m_ownedTwin;
    int m_trackMode = TrackMode::Idle;
    int m_objectType = 0;
    std::unique_ptr<CGBase> m_element;
    std::unique_ptr<CGTrack> m_track;
    bool m_deleted = false;
    bool m_screenDrawing = true;
};
