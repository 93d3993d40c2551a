// One full card side as the design view composes it (every element kind, overlay and
// fluorescent tints, a card mask) at the printed size, against a plain fill of the
// same surface with Qt's painter; the same side with an object moved before each paint
// (a drag: the header band, or the photo), on a screen of pixel ratio 1 and 2. Batches of paints, the sides in turns,
// medians of the runs; prints the ratios (goal: within 25 times) with the times of a
// paint. Run offscreen: QT_QPA_PLATFORM=offscreen bench_view_side_render

#include "document/CGBar.h"
#include "document/CGImg.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/CardRenderer.h"
#include "document/DesignState.h"
#include "document/barcode/BarcodeTypeTable.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>

#include "bench/common/BestTime.h"
#include "bench/common/GoalLine.h"

#include <cstdio>
#include <map>
#include <memory>

namespace {

const LineSettings Outline{0 | (5u << 16), RGB(0, 0, 0)};

CWObj *add(DesignState &state, int type, int panel, const RECT &r, COLORREF fill)
{
    OwnedPtr<CWObj> obj = CreateCardObject(0, panel, 0, type, r, Outline, FillSettings{1, fill, 0});
    CWObj *raw = obj.get();
    state.LayerObjectLists[0][std::size_t(CardLayer::forPanel(panel))].push_back(std::move(obj));
    return raw;
}

// A busy side: shapes, a photo, texts, a 1-D and a 2-D barcode, overlay and
// fluorescent objects, a card mask with a chip cut-out.
struct Side {
    DesignState state;
    CardRenderer::MediaMasks masks;
    QTemporaryDir folder;

    Side()
    {
        state.PanelAllowed[0] = {1, 1, 1, 1};
        QImage photo(600, 800, QImage::Format_RGB32);
        photo.fill(QColor(40, 90, 160));
        QPainter(&photo).fillRect(QRect(100, 100, 400, 500), QColor(230, 190, 150));
        const QString path = QDir(folder.path()).filePath(QStringLiteral("photo.png"));
        photo.save(path);

        add(state, ObjectType::Rectangle, Panel::Colour, RECT{0, 0, 1012, 120}, RGB(20, 60, 140));
        add(state, ObjectType::RoundRect, Panel::Colour, RECT{30, 140, 330, 560}, RGB(240, 240, 240));
        add(state, ObjectType::Oval, Panel::Colour, RECT{880, 20, 990, 100}, RGB(250, 200, 0));
        add(state, ObjectType::Line, Panel::Black, RECT{360, 400, 980, 402}, 0);
        CWObj *image = add(state, ObjectType::Image, Panel::Colour, RECT{50, 160, 310, 520}, 0xFFFFFF);
        static_cast<CGImg *>(image->element())->LoadFile(path);
        static_cast<CGImg *>(image->element())->ProcessImage(state);
        const char16_t *lines[] = {u"KALVIO STAFF CARD", u"Name: Åke Ödman", u"Department: 設計部", u"Valid to 2030-12"};
        for (int i = 0; i < 4; ++i) {
            CWObj *text = add(state, ObjectType::Text, Panel::Black, RECT{360, 150 + i * 60, 980, 200 + i * 60}, 0xFFFFFF);
            static_cast<CGTxt *>(text->element())->text = QString::fromUtf16(lines[i]);
        }
        CWObj *code = add(state, ObjectType::Barcode, Panel::Black, RECT{360, 440, 800, 600}, 0xFFFFFF);
        static_cast<CGBar *>(code->element())->data = QStringLiteral("STAFF004711");
        CWObj *qr = add(state, ObjectType::Barcode, Panel::Black, RECT{830, 440, 990, 600}, 0xFFFFFF);
        static_cast<CGBar *>(qr->element())->typeTag = BarcodeTypeTable::tagOf(BarcodeType::QrCode);
        static_cast<CGBar *>(qr->element())->data = QStringLiteral("https://example.org/staff/004711");
        add(state, ObjectType::Rectangle, Panel::Overlay, RECT{30, 140, 330, 560}, 0);
        CWObj *uv = add(state, ObjectType::Text, Panel::Fluorescent, RECT{360, 20, 860, 100}, 0xFFFFFF);
        static_cast<CGTxt *>(uv->element())->text = QStringLiteral("GENUINE");

        for (QImage *mask : {&masks.card, &masks.overlay, &masks.fluorescent}) {
            *mask = QImage(1012, 636, QImage::Format_RGB32);
            mask->fill(Qt::white);
        }
        QPainter(&masks.card).fillRect(QRect(60, 220, 140, 110), Qt::black);
    }
};

Side &side()
{
    static Side s;
    return s;
}

// The card's surface; a high-DPI screen has ratio times the pixels in each direction.
struct Surfaces {
    QImage card;
    CardRenderer::PanelSurfaces panels;
    explicit Surfaces(int ratio = 1) : card(1012 * ratio, 636 * ratio, QImage::Format_RGB32)
    {
        card.setDevicePixelRatio(ratio);
        panels.resize(card.size(), ratio);
    }
};

constexpr int kRuns = 7;

// A batch of paints of the side, the object moved before each one when moving.
struct SidePaints {
    Surfaces surfaces;
    CardRenderer::SideView view;
    CWObj *moved = nullptr;
    int home = 0;
    int step = 0;
    // The object moved is the header band, or the photo.
    explicit SidePaints(int ratio, bool photo = false) : surfaces(ratio)
    {
        Side &s = side();
        view.masks = &s.masks;
        view.surfaces = &surfaces.panels;
        for (const OwnedPtr<CWObj> &obj : s.state.LayerObjectLists[0][0])
            if (!moved || (photo && obj->objectType() == ObjectType::Image))
                moved = obj.get();
        home = moved->element()->x;
    }
    void paint(int count, bool move)
    {
        for (int i = 0; i < count; ++i) {
            if (move)
                moved->element()->x = home + (++step & 7);
            QPainter painter(&surfaces.card);
            CardRenderer::composeSide(painter, QTransform(), side().state, 0, view);
        }
        moved->element()->x = home;
    }
};

// The same surface filled by Qt's painter, a new shade each time.
struct PlainFills {
    Surfaces surfaces;
    int shade = 0;
    explicit PlainFills(int ratio) : surfaces(ratio) {}
    void fill(int count)
    {
        for (int i = 0; i < count; ++i) {
            QPainter painter(&surfaces.card);
            painter.fillRect(surfaces.card.rect(), QColor(shade, shade, shade));
            shade = (shade + 1) & 0xFF;
        }
    }
};

void report(const char *what, double ours, double fill, int paints)
{
    GoalLine::report(what, ours / fill, 25, 2,
                     GoalLine::format("[%.3f ms a paint against %.3f ms a fill]", ours / paints * 1e3,
                                      fill / paints * 1e3));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    side();
    constexpr int kPaints = 40;
    SidePaints unchanged(1), changed(1), changedHighDpi(2), photo(1, true), photoHighDpi(2, true);
    PlainFills fill(1), fillHighDpi(2);
    const std::vector<double> t = medianSecondsOfSides(
        {TimedSide{[&] { fill.fill(kPaints); }}, TimedSide{[&] { unchanged.paint(kPaints, false); }},
         TimedSide{[&] { changed.paint(kPaints, true); }}, TimedSide{[&] { fillHighDpi.fill(kPaints); }},
         TimedSide{[&] { changedHighDpi.paint(kPaints, true); }}, TimedSide{[&] { photo.paint(kPaints, true); }},
         TimedSide{[&] { photoHighDpi.paint(kPaints, true); }}},
        kRuns);
    report("full side / plain fill", t[1], t[0], kPaints);
    report("full side changed before each paint / plain fill", t[2], t[0], kPaints);
    report("full side changed before each paint, pixel ratio 2 / plain fill", t[4], t[3], kPaints);
    report("full side with the photo dragged / plain fill", t[5], t[0], kPaints);
    report("full side with the photo dragged, pixel ratio 2 / plain fill", t[6], t[3], kPaints);
    std::printf("(a changed paint at pixel ratio 2 costs %.1f times one at ratio 1, for 4 times the pixels)\n",
                t[4] / t[2]);
    return GoalLine::exitCode();
}
