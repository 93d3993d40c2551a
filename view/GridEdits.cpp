#include "GridEdits.h"

#include "DesignViewModel.h"
#include "EditSupport.h"

#include "document/CGImg.h"
#include "document/CGTrack.h"
#include "document/CWObj.h"
#include "document/FrameRotation.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace GridEdits {

namespace {

// "%d": leading sign and digits; anything else reads as the fallback.
int number(const QString &text, int fallback = 0)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// "red; green; blue" to a COLORREF; a malformed colour is not applied.
std::optional<COLORREF> colour(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() != 3)
        return std::nullopt;
    COLORREF c = 0;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int v = parts[i].trimmed().toInt(&ok);
        if (!ok || v < 0 || v > 255)
            return std::nullopt;
        c |= COLORREF(v) << (8 * i);
    }
    return c;
}

// Writes a colour that reads; false (nothing written) for one that does not.
bool setColour(COLORREF &field, const QString &text)
{
    const auto c = colour(text);
    if (c)
        field = *c;
    return c.has_value();
}

struct Row {
    int item;
    int undoCode;
    // Writes the text into the element; false when the text gives no value to write.
    bool (*write)(CGBase &, const QString &);
};

// The rows that apply to every selected object.
const Row Rows[] = {
    {1367, UndoTypeCode::Move, [](CGBase &e, const QString &t) { e.x = number(t); return true; }},
    {1371, UndoTypeCode::Move, [](CGBase &e, const QString &t) { e.y = number(t); return true; }},
    {1372, UndoTypeCode::Resize,
     [](CGBase &e, const QString &t) {
         e.SetBounds(e.x, e.y, e.x + std::max(number(t), 1), e.y + e.height, true);
         return true;
     }},
    {1362, UndoTypeCode::Resize,
     [](CGBase &e, const QString &t) {
         e.SetBounds(e.x, e.y, e.x + e.width, e.y + std::max(number(t), 1), true);
         return true;
     }},
    {1361, UndoTypeCode::LineFill10, [](CGBase &e, const QString &t) { e.lineWidth = std::uint16_t(number(t, 1)); return true; }},
    {1357, UndoTypeCode::LineFill9, [](CGBase &e, const QString &t) { return setColour(e.lineColor, t); }},
    {1355, UndoTypeCode::LineFill8,
     [](CGBase &e, const QString &t) { e.fill = t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0; return true; }},
    {1354, UndoTypeCode::LineFill8, [](CGBase &e, const QString &t) { return setColour(e.fillColor, t); }},
    {1365, UndoTypeCode::GridFormat14, [](CGBase &e, const QString &t) { e.laserPower = std::clamp(number(t), 0, 100); return true; }},
    {1366, UndoTypeCode::GridFormat15, [](CGBase &e, const QString &t) { e.laserSpeed = std::clamp(number(t), 0, 1600); return true; }},
    {1363, UndoTypeCode::GridFormat16, [](CGBase &e, const QString &t) { e.laserAngle = laserAngle(number(t)); return true; }},
};

constexpr int RotationItem = 1370;

void rotate(CWObj &obj, int newRotation)
{
    CGBase &e = *obj.element();
    const int delta = (newRotation - e.rotation + 360) % 360;
    if (auto *img = dynamic_cast<CGImg *>(&e)) {
        if (!img->background)
            GetRotatedFrameRect(obj, delta, false);
        SwapFitModeForRotation(*img, img->zoomMethod, delta);
        img->alignment = std::uint16_t(ImageAlignmentTurn::turned(img->alignment, delta / 90));
        img->SetRotation(newRotation, true);
        return;
    }
    e.rotation = newRotation;
    if ((delta / 90) & 1)
        GetRotatedFrameRect(obj, 90, true);
}

} // namespace

int laserAngle(int typed)
{
    if (typed == 0)
        return 0;
    if (typed > 0 && typed < 20)
        return 20;
    if (typed < 0 && typed > -20)
        return -20;
    return std::clamp(typed, -35, 35);
}

int quarterRotation(int typed)
{
    const int inTurn = ((typed % 360) + 360) % 360;
    return inTurn - inTurn % 90;
}

bool OnGridNotify(DesignViewModel &model, int code, int itemId, const QString &text)
{
    const std::vector<CWObj *> selection = EditSupport::selection(model);
    if (code != ValueChanged || selection.empty())
        return false;
    if (itemId == RotationItem) {
        const int rotation = quarterRotation(number(text));
        EditSupport::openStep(model, UndoTypeCode::Rotate);
        for (CWObj *obj : selection) {
            if (!obj->element())
                continue;
            EditSupport::record(model, UndoTypeCode::Rotate, obj);
            if (dynamic_cast<CGImg *>(obj->element())) {
                for (int extra : {UndoTypeCode::ImageRotate, UndoTypeCode::ImagePosition, UndoTypeCode::ImageZoom,
                                  UndoTypeCode::ImageAlign})
                    EditSupport::record(model, extra, obj);
            }
            rotate(*obj, rotation);
            EditSupport::geometryChanged(*obj);
        }
        EditSupport::changed(model);
        return true;
    }
    const auto row = std::find_if(std::begin(Rows), std::end(Rows), [itemId](const Row &r) { return r.item == itemId; });
    if (row == std::end(Rows))
        return false;
    EditSupport::openStep(model, row->undoCode);
    bool changed = false;
    for (CWObj *obj : selection) {
        CGBase *e = obj->element();
        if (!e)
            continue;
        EditSupport::record(model, row->undoCode, obj);
        changed = row->write(*e, text) || changed;
        obj->track().UpdateHandles();
    }
    if (!changed) {
        // A value that could not be read changes nothing and leaves no step.
        EditSupport::dropStep(model);
        return false;
    }
    EditSupport::changed(model);
    return true;
}

} // namespace GridEdits
