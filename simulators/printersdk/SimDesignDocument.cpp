/*
 * Numbers a design's live elements once, at construction, and lets callers reach them through the
 * fields they are bound to or by unit number. Field values are pushed into the bound elements;
 * unit records are filled from an element by describe() and written back by apply(). Both work on
 * the one design state that the renderers draw, so changes show in the next image. The units hold
 * plain pointers into that state, so its objects must not be removed while the document lives.
 */
#include "SimDesignDocument.h"

#include <QPainter>

#include "document/CGFld.h"
#include "document/CGImg.h"
#include "document/CWObj.h"
#include "document/CardRenderer.h"
#include "document/DesignState.h"

#include <algorithm>
#include <cmath>

namespace {

bool sameGeometry(const CGBase &e, const SdkImageUnit &u)
{
    return e.x == u.x && e.y == u.y && e.width == u.width && e.height == u.height;
}

// The simulated automatic correction: from the grey values of up to 64 x 64 evenly
// spread pixels, brightness = 128 - mean (-256..255) and contrast = (64 - standard
// deviation) x 100 / 64 (-100..100): a dark picture is brightened, a flat one gains
// contrast, and the same picture always gets the same values.
void autoCorrection(const CxxImage &picture, SdkImageUnit &record)
{
    // A 640-pixel width gives a step of 10 and 64 columns; a width of 100 gives a step of 1, so
    // each column is sampled.
    const int stepX = std::max(1, picture.width() / 64), stepY = std::max(1, picture.height() / 64);
    double sum = 0, squares = 0;
    int count = 0;
    for (int y = 0; y < picture.height(); y += stepY) {
        for (int x = 0; x < picture.width(); x += stepX) {
            const int grey = qGray(picture.pixel(x, y));
            sum += grey;
            squares += double(grey) * grey;
            ++count;
        }
    }
    // Without a picture there is no mean to divide for, and the record keeps its values.
    if (count == 0)
        return;
    const double mean = sum / count;
    // Rounding can push the variance of an even picture slightly below zero, which the square root
    // would turn into NaN.
    const double deviation = std::sqrt(std::max(0.0, squares / count - mean * mean));
    // An even grey of 200 gives brightness 128 - 200 = -72 and, with deviation 0, contrast 64 *
    // 100 / 64 = 100.
    record.brightness = std::int16_t(std::clamp(int(128 - mean), -256, 255));
    record.contrast = std::int16_t(std::clamp(int((64 - deviation) * 100 / 64), -100, 100));
}

} // namespace

SimDesignDocument::SimDesignDocument(std::unique_ptr<DesignState> state)
    : m_state(std::move(state))
{
    int number = 0;
    for (const auto &side : m_state->LayerObjectLists) {
        for (const CardObjectList &layer : side) {
            for (const OwnedPtr<CWObj> &obj : layer) {
                // Skipped objects use up no number, so numbers run without gaps and unit n sits at
                // index n - 1, which findUnit() relies on.
                if (!obj->isDeleted() && obj->element())
                    m_units.push_back(Unit{++number, obj.get()});
            }
        }
    }
}

SimDesignDocument::~SimDesignDocument() = default;

QStringList SimDesignDocument::fieldNames() const
{
    QStringList names;
    for (const OwnedPtr<CGFld> &field : m_state->FieldList)
        names << field->name;
    return names;
}

CGFld *SimDesignDocument::findField(const QString &name) const
{
    for (const OwnedPtr<CGFld> &field : m_state->FieldList) {
        if (field->name == name)
            return field.get();
    }
    return nullptr;
}

const SimDesignDocument::Unit *SimDesignDocument::findUnit(int number) const
{
    if (number < 1 || number > int(m_units.size()))
        return nullptr;
    return &m_units[std::size_t(number - 1)];
}

// Returns the units in ascending number, the order in which linkedUnit() steps through them. A
// field with a negative id has none.
std::vector<const SimDesignDocument::Unit *> SimDesignDocument::unitsOf(const CGFld &field) const
{
    std::vector<const Unit *> units;
    if (field.id < 0)
        return units;
    for (const Unit &unit : m_units) {
        if (unit.object->boundFieldId() == field.id)
            units.push_back(&unit);
    }
    return units;
}

QString SimDesignDocument::fieldValue(const QString &field) const
{
    const CGFld *found = findField(field);
    return found ? found->value : QString();
}

bool SimDesignDocument::setFieldValue(const QString &field, const QString &value)
{
    CGFld *found = findField(field);
    if (!found)
        return false;
    found->setValue(value);
    // An image element loads the picture the value names; text and barcode show it.
    for (const Unit *unit : unitsOf(*found))
        unit->object->element()->UpdateFromField(*m_state);
    return true;
}

bool SimDesignDocument::linkedUnit(const QString &field, int which, SdkImageUnit &unit)
{
    const CGFld *found = findField(field);
    if (!found)
        return false;
    const std::vector<const Unit *> units = unitsOf(*found);
    // 0 restarts at the first unit; any other value takes the one after the last handed out. With
    // three units, 0 then 1, 1, 1 gives positions 0, 1, 2 and then false. A failed call leaves the
    // cursor where it was, so repeating it fails again.
    const int position = which == 0 ? 0 : m_cursor.value(field, 0) + 1;
    if (units.empty() && position == 0) {
        // A field no element shows (a magnetic track's, say) is a text field without a
        // unit of its own.
        const int32_t version = unit.version;
        unit = SdkImageUnit{};
        unit.version = version;
        unit.unitNumber = -1;
        unit.kind = SdkUnitKind::Text;
        m_cursor.insert(field, position);
        return true;
    }
    if (position >= int(units.size()))
        return false;
    const Unit &chosen = *units[std::size_t(position)];
    const int32_t version = unit.version;
    // The stored record is only the base: describe() lays the element's present values over it,
    // and the caller's version survives both.
    unit = m_stored.value(chosen.number, SdkImageUnit{});
    unit.version = version;
    describe(chosen, unit);
    m_cursor.insert(field, position);
    return true;
}

bool SimDesignDocument::setUnit(const SdkImageUnit &unit)
{
    const Unit *found = findUnit(unit.unitNumber);
    if (!found)
        return false;
    apply(unit, *found->object);
    m_stored.insert(unit.unitNumber, unit);
    return true;
}

// Fills the caller's own record in place, without the stored one as a base, and leaves the field
// cursors alone.
bool SimDesignDocument::unitDirect(SdkImageUnit &unit) const
{
    const Unit *found = findUnit(unit.unitNumber);
    if (!found)
        return false;
    describe(*found, unit);
    return true;
}

void SimDesignDocument::describe(const Unit &unit, SdkImageUnit &record) const
{
    const CGBase &e = *unit.object->element();
    record.unitNumber = unit.number;
    record.kind = unit.object->fieldUsageBit();
    record.side = e.side;
    record.x = e.x;
    record.y = e.y;
    record.width = e.width;
    record.height = e.height;
    record.rotation = e.rotation;
    // For other elements the picture values in the record stay as they came in.
    const auto *img = dynamic_cast<const CGImg *>(&e);
    if (!img)
        return;
    record.scaleX = img->scaleX;
    record.scaleY = img->scaleY;
    record.contrast = img->contrast;
    record.brightness = img->brightness;
    record.alignment = img->alignment;
    record.offsetX = img->offsetX;
    record.offsetY = img->offsetY;
    record.zoomMethod = img->zoomMethod;
    record.autoPortrait = img->findPortrait;
    record.autoEffect = img->autoEffect;
    // Must follow the plain copies above, because it overwrites brightness and contrast. Only the
    // record gets the computed values; the element keeps its own until the record is passed to
    // setUnit().
    if (img->autoEffect && img->hasPicture())
        autoCorrection(img->picture(), record);
}

void SimDesignDocument::apply(const SdkImageUnit &record, CWObj &object)
{
    CGBase &e = *object.element();
    // A record that was never filled in carries no frame; the element keeps its own.
    if (record.width > 0 && record.height > 0 && !sameGeometry(e, record))
        e.SetBounds(record.x, record.y, record.x + record.width, record.y + record.height, false);
    auto *img = dynamic_cast<CGImg *>(&e);
    if (!img) {
        e.rotation = record.rotation;
        return;
    }
    img->SetRotation(record.rotation, false);
    img->SetZoom(record.zoomMethod, record.scaleX, record.scaleY, false);
    img->SetContrastBrightness(record.brightness, record.contrast, false);
    img->alignment = record.alignment;
    img->offsetX = record.offsetX;
    img->offsetY = record.offsetY;
    img->SetFindPortrait(record.autoPortrait, false);
    img->SetAutoEffect(record.autoEffect, false);
    // Runs last, so that the picture is processed with all the values set above.
    img->ProcessImage(*m_state);
}

QImage SimDesignDocument::renderSide(int side) const
{
    return CardRenderer::renderSide(*m_state, side);
}

QImage SimDesignDocument::renderPanel(int side, int panel) const
{
    // The range test must come first, as it guards the index into SideInUse. A side not in use
    // gives a null image, not a white one.
    if (side < 0 || side >= CardSide::Count || !m_state->SideInUse[std::size_t(side)])
        return QImage();
    QImage image(CardRenderer::cardSize(*m_state), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Without antialiasing, shape edges get no in-between shades.
    painter.setRenderHint(QPainter::Antialiasing, false);
    CardRenderer::drawLayer(painter, *m_state, side, CardLayer::forPanel(panel), panel, false);
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}
