/*
 * Models the placement and effects of a picture in its frame, keeping preview rectangles and
 * control values in step with a unit exchanged with the SDK. load() reads the design's unit and
 * start() makes the first layout; edits come after both. m_design is the base, m_loaded holds the
 * saved settings, m_working takes the edits, and m_shown combines design and working values for
 * layout(). Setters change m_working, pass it through the SDK where automatic modes are involved,
 * and recompute m_shown. storedSettings() finally turns the result back into settings relative to
 * the design.
 */
#include "ImageEditModel.h"

#include "ImageEditValues.h"

#include "platform/win/WinTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Low nibble 4 and high nibble 3 both reach the by-offset case of placed(); the drag code
// recognises free placement by the low nibble.
constexpr std::uint16_t kDraggedAlignment = 0x34;
// The preview keeps this much room around a frame shown at 1:1.
constexpr int kPreviewMargin = 64;

int normalisedAngle(int angle)
{
    // The remainder keeps the sign of the angle, so -90 stays -90 here and becomes 270 below.
    angle %= 360;
    return angle < 0 ? angle + 360 : angle;
}

// Offset x, centred, right, or by offset; the same rule for the vertical nibble.
int placed(int nibble, int frameStart, int frameLength, int pictureLength, int offset, int scale)
{
    switch (nibble) {
    case 0:
        return frameStart;
    case 1:
        // A picture larger than the frame gives a negative distance and overhangs equally on both
        // sides.
        return frameStart + (frameLength - pictureLength) / 2;
    case 2:
        return frameStart + frameLength - pictureLength;
    default:
        // Offsets are in frame units and the scale in ten-thousandths: offset 300 at scale 5000
        // lies 150 pixels from the frame's start.
        return frameStart + int(std::int64_t(offset) * scale / 10000);
    }
}

} // namespace

ImageEditModel::ImageEditModel(ImageEditSdk *sdk)
    : m_sdk(sdk)
{
    for (SdkImageUnit *unit : {&m_design, &m_loaded, &m_working, &m_shown})
        unit->version = SdkUnitKind::RecordVersion;
}

int ImageEditModel::sdk(int result)
{
    // Only the latest result is kept, so a later success hides an earlier failure.
    m_lastSdkResult = result;
    return result;
}

bool ImageEditModel::load(const QString &designPath, const QString &fieldName, const QString &picturePath,
                          const ImageEditSettings &settings)
{
    if (!m_sdk || designPath.isEmpty() || fieldName.isEmpty() || picturePath.isEmpty())
        return false;
    m_settings = settings;
    if (sdk(m_sdk->openDevice()) != 0)
        return false;
    // From here on the device is open, so every failure has to close it. The close bypasses sdk(),
    // which leaves the failing call's result readable.
    const auto fail = [this] {
        m_sdk->closeDevice();
        return false;
    };
    // The calls build on each other, and evaluation stops at the first that fails.
    if (sdk(m_sdk->openDocument(designPath)) != 0 || sdk(m_sdk->setFieldValue(fieldName, picturePath)) != 0
        || sdk(m_sdk->linkedUnit(fieldName, m_design)) != 0)
        return fail();
    // Only a field an image element shows has a frame and a picture to place.
    if (m_design.kind != SdkUnitKind::Image)
        return fail();
    m_design.flags |= 1;
    if (sdk(m_sdk->unitDirect(m_design)) != 0)
        return fail();
    sdk(m_sdk->unitDirect(m_design));

    // Copying the whole design unit first supplies the fields the settings lack, such as the
    // frame's width and height.
    m_loaded = m_design;
    m_shown = m_design;
    // The unit holds 16 bits; a damaged text's larger values are cut to that range.
    m_loaded.brightness = std::int16_t(std::clamp(settings.brightness, -32768, 32767));
    m_loaded.contrast = std::int16_t(std::clamp(settings.contrast, -32768, 32767));
    m_loaded.rotation = settings.rotation;
    m_loaded.scaleX = m_loaded.scaleY = settings.zoom;
    m_loaded.alignment = std::uint16_t(settings.alignment);
    m_loaded.offsetX = settings.offsetX;
    m_loaded.offsetY = settings.offsetY;
    m_loaded.zoomMethod = std::uint8_t(settings.zoomMethod);
    m_loaded.autoPortrait = settings.autoPortrait;
    m_loaded.autoEffect = settings.autoEffect;
    m_working = m_loaded;
    // Saved offsets are relative to the design's, working offsets are not: design 100 and saved 20
    // give 120. storedSettings() subtracts the 100 again.
    m_working.offsetX += m_design.offsetX;
    m_working.offsetY += m_design.offsetY;
    m_resetMode = Loaded;
    return true;
}

void ImageEditModel::start(const QRect &previewArea)
{
    m_previewArea = previewArea;
    // The order matters: the first pass sets the shown rotation, which computeDesignScale() needs
    // to know the picture's sides, and the second pass multiplies by the design scale just found.
    computeShown();
    computeDesignScale();
    computeShown();
    controlsFromWorking();
    layout(previewArea);
    // An aligned picture gets its position from layout(), so its offsets are read back from the
    // rectangle for later zooming and dragging.
    if (m_working.alignment != kDraggedAlignment) {
        setOffsetsFromPicture();
        // The loaded offsets stay relative to the design's, as "Set as Saved" adds them.
        m_loaded.offsetX = m_working.offsetX - m_design.offsetX;
        m_loaded.offsetY = m_working.offsetY - m_design.offsetY;
    }
    // The SDK may change the unit in portrait mode, so the layout is repeated with what it
    // returns.
    if (autoPortrait()) {
        roundTrip();
        computeShown();
        layout(m_previewArea);
        m_controls.zoom = portraitZoom();
    }
}

QSize ImageEditModel::pictureSize() const
{
    // A quarter turn swaps width and height; other angles keep the source's size.
    const int rotation = normalisedAngle(m_shown.rotation);
    return rotation == 90 || rotation == 270 ? m_sourceSize.transposed() : m_sourceSize;
}

void ImageEditModel::computeShown()
{
    m_shown.rotation = normalisedAngle(m_working.rotation + m_design.rotation);
    m_shown.alignment = m_working.alignment;
    m_shown.offsetX = m_working.offsetX;
    m_shown.offsetY = m_working.offsetY;
    m_shown.zoomMethod = m_working.zoomMethod;
    m_shown.autoPortrait = m_working.autoPortrait;
    m_shown.autoEffect = m_working.autoEffect;
    // In portrait mode the working scale is already absolute, so the design's scale must not be
    // multiplied in.
    if (m_working.autoPortrait) {
        m_shown.scaleX = m_working.scaleX;
        m_shown.scaleY = m_working.scaleY;
        return;
    }
    // Otherwise the working scale is relative to the design: 5000 with 15000 gives 7500.
    m_shown.scaleX = m_shown.scaleY = MulDiv(m_design.scaleX, m_working.scaleX, 10000);
    // Automatic effect values replace the design's instead of adding to them.
    if (m_working.autoEffect) {
        m_shown.brightness = m_working.brightness;
        m_shown.contrast = m_working.contrast;
        return;
    }
    using namespace ImageEditValues;
    m_shown.brightness = std::int16_t(std::clamp(m_design.brightness + m_working.brightness, kBrightnessMin,
                                                 kBrightnessMax));
    m_shown.contrast = std::int16_t(std::clamp(m_design.contrast + m_working.contrast, kContrastMin, kContrastMax));
}

void ImageEditModel::computeDesignScale()
{
    const QSize picture = pictureSize();
    // Methods 0 and 2 fit the frame's width, 1 fits its height, and others keep the design's
    // scale. A frame 600 wide with a picture 1200 wide gives 5000. The sides come from
    // m_shown.rotation, so that must be current.
    int scale = m_design.scaleX;
    switch (m_design.zoomMethod) {
    case 0:
    case 2:
        scale = picture.width() > 0 ? int(std::int64_t(m_design.width) * 10000 / picture.width()) : 10000;
        break;
    case 1:
        scale = picture.height() > 0 ? int(std::int64_t(m_design.height) * 10000 / picture.height()) : 10000;
        break;
    default:
        break;
    }
    m_design.scaleX = m_design.scaleY = scale;
}

void ImageEditModel::layout(const QRect &previewArea)
{
    m_previewArea = previewArea;
    const int w = m_shown.width, h = m_shown.height;
    // The display scale must stay above zero even here, because setOffsetsFromPicture() and
    // frameUnits() divide by it.
    if (w <= 0 || h <= 0) {
        // A frame without area shows no picture.
        m_displayScale = 10000;
        m_frameRect = QRect();
        m_pictureRect = QRect();
        return;
    }
    const int W = previewArea.width(), H = previewArea.height();
    // The tighter direction decides. An area of 564 by 464 leaves 500 by 400; a frame of 1000 by
    // 400 then gets the smaller of 5000 and 10000, and is drawn 500 by 200. The lower bound of 1
    // covers an area smaller than the margin.
    if (W - kPreviewMargin < w || H - kPreviewMargin < h) {
        const std::int64_t fx = std::int64_t(W - kPreviewMargin) * 10000 / w;
        const std::int64_t fy = std::int64_t(H - kPreviewMargin) * 10000 / h;
        m_displayScale = int(std::max<std::int64_t>(1, std::min(fx, fy)));
    } else {
        m_displayScale = 10000;
    }
    const QSize frame(int(std::int64_t(w) * m_displayScale / 10000), int(std::int64_t(h) * m_displayScale / 10000));
    m_frameRect = QRect(QPoint(previewArea.left() + (W - frame.width()) / 2,
                               previewArea.top() + (H - frame.height()) / 2),
                        frame);
    const QSize picture = pictureSize();
    // Display and picture scale are applied one after the other: 5000 and 5000 make 2500, so a
    // width of 1200 becomes 300. The clamp keeps the result within an int.
    const std::int64_t pw = std::int64_t(m_displayScale) * m_shown.scaleX / 10000 * picture.width() / 10000;
    const std::int64_t ph = std::int64_t(m_displayScale) * m_shown.scaleY / 10000 * picture.height() / 10000;
    m_pictureRect.setSize(QSize(int(std::clamp<std::int64_t>(pw, 0, 1 << 24)),
                                int(std::clamp<std::int64_t>(ph, 0, 1 << 24))));
    const int alignment = m_shown.alignment;
    // The low nibble places horizontally and the high one vertically, so 0x12 means right and
    // vertically centred.
    m_pictureRect.moveLeft(placed(alignment & 0x0F, m_frameRect.left(), m_frameRect.width(), m_pictureRect.width(),
                                  m_shown.offsetX, m_displayScale));
    m_pictureRect.moveTop(placed(std::min((alignment & 0xF0) >> 4, 3), m_frameRect.top(), m_frameRect.height(),
                                 m_pictureRect.height(), m_shown.offsetY, m_displayScale));
}

void ImageEditModel::placePicture()
{
    // Moves the rectangle without resizing it, so the size from the last layout() must still hold.
    m_pictureRect.moveTopLeft(m_frameRect.topLeft()
                              + QPoint(int(std::int64_t(m_working.offsetX) * m_displayScale / 10000),
                                       int(std::int64_t(m_working.offsetY) * m_displayScale / 10000)));
}

void ImageEditModel::setOffsetsFromPicture()
{
    // The inverse of placePicture(). In a reduced preview it is coarser than the units: at scale
    // 5000 one pixel is two units.
    m_working.offsetX = int(std::int64_t(m_pictureRect.left() - m_frameRect.left()) * 10000 / m_displayScale);
    m_working.offsetY = int(std::int64_t(m_pictureRect.top() - m_frameRect.top()) * 10000 / m_displayScale);
}

void ImageEditModel::controlsFromWorking()
{
    m_controls.brightness = m_working.brightness;
    m_controls.contrast = m_working.contrast;
    m_controls.zoom = m_working.scaleX;
    m_controls.rotation = m_working.rotation;
}

int ImageEditModel::portraitZoom() const
{
    // Turns the absolute portrait scale into a zoom relative to the design: 7500 over 5000 gives
    // 15000. A result of 0 means there is no usable design scale.
    if (m_design.scaleX < 1)
        return 0;
    return int(std::int64_t(m_working.scaleX) * 10000 / m_design.scaleX);
}

void ImageEditModel::sendWorking()
{
    if (!m_sdk) {
        m_lastSdkResult = -1;
        return;
    }
    sdk(m_sdk->setUnit(m_working));
}

void ImageEditModel::roundTrip()
{
    // m_working is sent and then read back into itself, so values must be set before the call and
    // may differ after it.
    sendWorking();
    if (m_sdk)
        sdk(m_sdk->unitDirect(m_working));
}

void ImageEditModel::setBrightness(int value)
{
    m_working.brightness = std::int16_t(std::clamp(value, -32768, 32767));
    // The control keeps the value as given, and that is what storedSettings() returns; only the
    // unit's copy is cut to 16 bits.
    m_controls.brightness = value;
    computeShown();
}

void ImageEditModel::setContrast(int value)
{
    m_working.contrast = std::int16_t(std::clamp(value, -32768, 32767));
    m_controls.contrast = value;
    computeShown();
}

void ImageEditModel::setRotation(int value)
{
    m_working.rotation = value;
    m_controls.rotation = value;
    // Rotation can swap the picture's sides, so the design scale is refitted between two passes,
    // as in start().
    computeShown();
    computeDesignScale();
    computeShown();
    if (autoPortrait()) {
        roundTrip();
        computeShown();
        m_controls.zoom = portraitZoom();
    }
    layout(m_previewArea);
}

void ImageEditModel::setZoomFromBox(int value)
{
    if (autoPortrait()) {
        m_working.autoPortrait = 0;
        sendWorking();
        // changeZoom() takes the working scale as the old zoom, so the absolute portrait scale is
        // first replaced by the relative one, or by the new value if there is none.
        const int relative = portraitZoom();
        m_working.scaleX = m_working.scaleY = relative != 0 ? relative : value;
        roundTrip();
    }
    changeZoom(value);
}

void ImageEditModel::setZoomFromSlider(int value)
{
    if (autoPortrait()) {
        sendWorking();
        m_working.scaleX = m_working.scaleY = m_controls.zoom;
        roundTrip();
    }
    changeZoom(value);
}

void ImageEditModel::changeZoom(int value)
{
    // The frame's centre stays where it is.
    const auto keepCentre = [value](int half, int offset, int oldScale) {
        if (oldScale == 0)
            return offset;
        // Scales the distance from the picture's edge to the frame's centre. With half 300, offset
        // 100 and zoom going from 5000 to 10000, the distance of 200 becomes 400 and the offset
        // -100.
        const double moved = half - std::trunc(double(value) / oldScale * (double(half) - offset));
        return int(std::clamp(moved, -1e9, 1e9));
    };
    // Both offsets need the old scale, so they are computed before it is overwritten.
    m_working.offsetX = keepCentre(m_working.width / 2, m_working.offsetX, m_working.scaleX);
    m_working.offsetY = keepCentre(m_working.height / 2, m_working.offsetY, m_working.scaleY);
    m_working.scaleX = m_working.scaleY = value;
    m_working.zoomMethod = 3;
    computeShown();
    m_controls.zoom = value;
    layout(m_previewArea);
}

void ImageEditModel::setAutoPortrait(bool on)
{
    if (on) {
        m_working.autoPortrait = 1;
        roundTrip();
        computeShown();
        layout(m_previewArea);
        m_controls.zoom = portraitZoom();
        return;
    }
    m_working.autoPortrait = 0;
    sendWorking();
    // Once portrait mode is off, the scale is relative to the design again, so the control's zoom
    // replaces the absolute one.
    m_working.scaleX = m_working.scaleY = m_controls.zoom;
    roundTrip();
    m_working.zoomMethod = 3;
    computeDesignScale();
    computeShown();
    layout(m_previewArea);
}

void ImageEditModel::setAutoEffect(bool on)
{
    m_working.autoEffect = on ? 1 : 0;
    roundTrip();
    // The controls follow the values read back from the SDK, not the ones sent.
    m_controls.brightness = m_working.brightness;
    m_controls.contrast = m_working.contrast;
    computeShown();
    layout(m_previewArea);
}

void ImageEditModel::setAsSaved()
{
    m_working = m_loaded;
    // m_loaded keeps relative offsets, so the design's are added as in load().
    m_working.offsetX += m_design.offsetX;
    m_working.offsetY += m_design.offsetY;
    computeDesignScale();
    computeShown();
    controlsFromWorking();
    layout(m_previewArea);
    m_resetMode = Saved;
}

void ImageEditModel::setAsDefault()
{
    // The design's own scale and effects are neutralised too, since computeShown() would otherwise
    // combine them with the defaults below.
    m_design.scaleX = m_design.scaleY = 10000;
    m_design.brightness = 0;
    m_design.contrast = 0;
    m_working.rotation = 0;
    m_working.autoPortrait = 0;
    m_working.autoEffect = 0;
    roundTrip();
    m_resetMode = Default;
    computeShown();
    computeDesignScale();
    // Set after the round trip, whose read-back could have replaced them.
    m_working.brightness = 0;
    m_working.contrast = 0;
    m_working.rotation = 0;
    m_working.scaleX = m_working.scaleY = 10000;
    m_working.offsetX = m_design.offsetX;
    m_working.offsetY = m_design.offsetY;
    m_working.alignment = m_design.alignment;
    m_working.zoomMethod = m_design.zoomMethod;
    controlsFromWorking();
    computeShown();
    layout(m_previewArea);
}

QPoint ImageEditModel::frameUnits(QPoint point) const
{
    // Converts preview pixels to frame units: at scale 5000, 10 pixels are 20 units.
    return QPoint(int(std::int64_t(point.x()) * 10000 / m_displayScale),
                  int(std::int64_t(point.y()) * 10000 / m_displayScale));
}

bool ImageEditModel::beginDrag(QPoint point)
{
    if (!m_previewArea.contains(point))
        return false;
    m_dragging = true;
    m_dragStart = frameUnits(point);
    // Takes over the position seen on screen, so that an aligned picture does not jump when it
    // becomes free. This must precede saving the start offset.
    if ((m_working.alignment & 0x0F) != 4)
        setOffsetsFromPicture();
    m_dragStartOffset = QPoint(m_working.offsetX, m_working.offsetY);
    return true;
}

void ImageEditModel::dragTo(QPoint point)
{
    if (!m_dragging)
        return;
    m_working.autoPortrait = 0;
    if ((m_working.alignment & 0x0F) == 4) {
        // Measured from the start of the drag, not from the last move, so rounding does not add
        // up.
        const QPoint moved = m_dragStartOffset + frameUnits(point) - m_dragStart;
        m_working.offsetX = moved.x();
        m_working.offsetY = moved.y();
        m_resetMode = Loaded;
    } else {
        // Free placement from here on; the picture follows from the next move.
        m_working.alignment = kDraggedAlignment;
    }
    computeShown();
    placePicture();
}

ImageEditSettings ImageEditModel::storedSettings() const
{
    // Starting from the loaded settings preserves any field not overwritten below.
    ImageEditSettings s = m_settings;
    s.brightness = m_controls.brightness;
    s.contrast = m_controls.contrast;
    s.rotation = ImageEditValues::snappedRotation(m_controls.rotation);
    s.zoom = m_controls.zoom;
    s.alignment = m_working.alignment;
    s.autoEffect = m_working.autoEffect;
    s.autoPortrait = m_working.autoPortrait;
    // With the automatic effect on, the values in the controls are the SDK's, so none are stored
    // as the user's.
    if (s.autoEffect) {
        s.brightness = 0;
        s.contrast = 0;
    }
    if (m_resetMode == Default) {
        s.offsetX = 0;
        s.offsetY = 0;
    } else {
        s.offsetX = m_working.offsetX - m_design.offsetX;
        s.offsetY = m_working.offsetY - m_design.offsetY;
    }
    s.zoomMethod = m_working.zoomMethod;
    return s;
}
