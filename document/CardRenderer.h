#pragma once

// One card side, drawn the same way for the design view, previews, printing and
// tests. As it prints, a side is its background colour and background picture with
// the colour and black panels over them; the overlay and fluorescent panels are pages
// of their own and never paint over the card. The design view shows those two as
// tints: each is composed on a panel surface (with the media masks), then blended over
// the card. The panel surfaces are QImages the caller keeps (made once per size, never
// per paint), so composing allocates nothing.

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

class DesignState;
class QPainter;
class QTransform;

namespace CardRenderer {

// The tints blend their surface at this constant alpha (of 255).
inline constexpr int TintAlpha = 63;
// The darkened band along the edges of the larger card.
inline constexpr int WideCardBand = 14;
// The dot colour of the design view's grid and the fluorescent tint.
inline constexpr QRgb GridColour = 0xFF00129A;
inline constexpr QRgb FluorescentTint = 0xFF0000FF;

// Card size in card pixels: 1012 x 636, 1040 x 664 for the larger card of a VANTA-71
// design printer; turned for a portrait design.
QSize cardSize(const DesignState &state);
// The design printer has the larger card format.
bool isWideCard(const DesignState &state);

// The media masks of one side, at card size; a null image is a missing mask. White
// lets the card through, black masks it out.
struct MediaMasks {
    QImage card;
    QImage overlay;
    QImage fluorescent;
};

struct SideView;

// The overlay and fluorescent surfaces of a view, the size of its device, with their
// prepared contents: the mask composition runs again only when the mapping, the masks
// or the flags change, and every paint starts a surface from its prepared copy. The
// card mask is kept mapped to the device the same way. With them the side as last
// composed is kept: a paint composes again only the pixels the objects that changed
// since the last paint may touch, then copies the side onto the view. Made on resize,
// never per paint.
class PanelSurfaces
{
public:
    void resize(const QSize &devicePixels, qreal pixelRatio);
    bool isNull() const { return m_tints[0].surface.isNull(); }

    // The surface of an overlay or fluorescent layer, prepared for the card at this
    // mapping; objects are drawn into it, then it is blended.
    QImage &begin(int layer, const QTransform &toDevice, const QRect &card, const MediaMasks *masks, int flag);
    // The card mask merged onto the painter's device (white where the mask is black).
    void mergeCardMask(QPainter &painter, const QTransform &toDevice, const QRect &card, const QImage &cardMask);
    // The painter's device when the side can be composed off-screen and copied onto it
    // (a detached 32-bit RGB image of the surfaces' size and pixel ratio, painted with
    // no clip, opacity, composition mode or view transform); otherwise null.
    QImage *onePassTarget(QPainter &painter) const;
    // The card mask merged, the fluorescent surface turned blue and the drawn tint
    // surfaces blended onto the target in one pass, with the same pixels as
    // mergeCardMask, tintFluorescentSurface and blendSurface give one after the other,
    // over the target's pixels inside limit; the pass leaves each tint surface at its
    // prepared contents again, so the next begin() need not copy it. drawn holds the
    // device pixels the overlay's and the fluorescent layer's objects may have touched
    // (a bound, never less).
    void composeOnto(QImage &target, const QTransform &toDevice, const QRect &card, const QImage *cardMask,
                     bool overlay, bool fluorescent, const QRect (&drawn)[2], const QRect &limit);

    // One part of a side's drawing (its background, or one object): its fingerprint and
    // the device pixels it may touch.
    struct DrawnPart {
        std::uint64_t print = 0;
        QRect reach;
    };
    // A side's drawing part by part: the background and the objects of layer 0, then the
    // overlay's and the fluorescent layer's objects; settings holds all else it depends
    // on (the painter's state, masks, flags, mapping, device).
    struct SideDrawing {
        std::uint64_t settings = 0;
        std::vector<DrawnPart> layers[3];
        QRect tintReach[2];
        // Every object left the painter as it found it, so each part stands alone.
        bool isolated = true;
    };
    // The side composed onto target (the painter's device, an onePassTarget) through
    // the kept side: only the pixels of the parts that changed since the last paint are
    // composed again, all of them when anything else changed or the target no longer
    // holds, around the card, what it held under the objects reaching past it.
    void composeKept(QPainter &painter, QImage &target, const QTransform &toDevice, const DesignState &state,
                     int side, const SideView &view, bool overlay, bool fluorescent);

private:
    struct Tint {
        QImage surface;
        QImage prepared;
        QTransform transform;
        QRect card;
        qint64 cardMaskKey = 0;
        qint64 panelMaskKey = 0;
        int flag = -1;
        bool valid = false;
        // The surface holds its prepared contents over the card (nothing drawn since).
        bool clean = false;
        // Per device row of the card: the colour the whole prepared row has, when it has
        // one, so the row is put back by a fill instead of a copy.
        std::vector<QRgb> rowColour;
        std::vector<char> rowUniform;
    };
    void prepareInverseCardMask(const QTransform &toDevice, const QRect &card, const QImage &cardMask);
    // The card in the painter's device units, and in the surfaces' pixels (the same on a
    // device without high-DPI scaling).
    QRect deviceCard(const QTransform &toDevice, const QRect &card) const;
    QRect cardPixels(const QTransform &toDevice, const QRect &card) const;
    Tint m_tints[2];
    // The side as last composed, and what the target held around the card there.
    QImage m_side;
    QImage m_around;
    SideDrawing m_kept;
    QRect m_keptArea;
    bool m_keptValid = false;
    QImage m_inverseCardMask;
    // Per device row of the card: whether the inverse card mask changes anything there.
    std::vector<char> m_maskRowUsed;
    QTransform m_maskTransform;
    QRect m_maskCard;
    qint64 m_maskKey = 0;
    bool m_maskValid = false;
};

// How a side is drawn.
struct SideView {
    int panelMask = 0xF;              // panels of layer 0 drawn, and which tints show
    bool screen = false;              // on-screen decorations (captions, field names)
    bool showBackground = true;       // the side's background picture object
    const MediaMasks *masks = nullptr;
    PanelSurfaces *surfaces = nullptr; // the tints need them
};

// Draws the objects of one layer whose panel is in panelMask, head first; deleted
// objects are skipped. On screen a barcode's handles follow its drawn size.
void drawLayer(QPainter &painter, const DesignState &state, int side, int layer, int panelMask, bool screen);

// Draws the side as it prints onto a painter set up in card pixels.
void drawSide(QPainter &painter, const DesignState &state, int side);

// The side at card size (32-bit RGB) as it prints; a null image for a side outside 0-3
// or one the design does not use.
QImage renderSide(const DesignState &state, int side);

// Draws the side with the view's panel filter, mask and tints. toDevice maps card
// pixels to the painter's device (and to the surfaces, which share its size).
void composeSide(QPainter &painter, const QTransform &toDevice, const DesignState &state, int side,
                 const SideView &view);

// Panel surface preparation over the card rectangle (logical units of the painter).
// Without the card mask and the panel's own mask the surface is plain: white when the
// panel's flag is set, black otherwise.
void prepareOverlaySurface(QPainter &surface, const QRect &card, const MediaMasks *masks, int overlayFlag);
void prepareFluorescentSurface(QPainter &surface, const QRect &card, const MediaMasks *masks,
                               int fluorescentFlag);
// Turns the fluorescent objects drawn black on the surface blue.
void tintFluorescentSurface(QPainter &surface, const QRect &card);
// The masked-out (black) parts of the card mask show white on the card.
void mergeCardMask(QPainter &painter, const QRect &card, const QImage &cardMask);
// Blends the surface's pixels of deviceRect over the same pixels of the painter's
// device at TintAlpha.
void blendSurface(QPainter &painter, const QImage &surface, const QRect &deviceRect);
// Darkens the WideCardBand along the four edges, every band pixel once.
void darkenWideCardBand(QPainter &painter, const QSize &card);

} // namespace CardRenderer
