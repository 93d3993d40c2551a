// The picture element's setters, rotation, portrait fitting, bounds and field binding.

#include "CGImg.h"

#include "CGFld.h"
#include "DesignState.h"
#include "FaceFinder.h"
#include "FieldList.h"
#include "ImageOrientation.h"

#include "foundation/Places.h"

#include <QFileInfo>

#include <algorithm>

using namespace ImagePropType;

// The new value is compared with grey, the value last taken by a pass, and not with a queued one.
// When nothing differs, apply still runs whatever earlier setters left waiting.
void CGImg::SetColorEffect(int value, bool apply)
{
    if (value != grey)
        SetImageProperty(Grey, value, 0, 0, apply);
    else if (apply)
        ProcessImage();
}

void CGImg::SetContrastBrightness(int newBrightness, int newContrast, bool apply)
{
    // Both values are queued without applying, so one Reprocess covers the two changes instead of
    // decoding and processing the picture twice.
    const bool differs = newBrightness != brightness || newContrast != contrast;
    if (newBrightness != brightness)
        SetImageProperty(Brightness, newBrightness, 0, 0, false);
    if (newContrast != contrast)
        SetImageProperty(Contrast, newContrast, 0, 0, false);
    if (apply) {
        if (differs)
            Reprocess();
        else
            ProcessImage();
    }
}

void CGImg::SetRotation(int value, bool apply)
{
    if (value != rotation)
        SetImageProperty(Rotation, value, 0, 0, apply);
    else if (apply)
        ProcessImage();
}

void CGImg::SetZoom(int method, int newScaleX, int newScaleY, bool apply)
{
    if (method != zoomMethod || newScaleX != scaleX || newScaleY != scaleY)
        SetImageProperty(Zoom, method, newScaleX, newScaleY, apply);
    else if (apply)
        ProcessImage();
}

void CGImg::SetMirrorX(int flag)
{
    // A mirrored picture loses its mirroring by being decoded again. The reload queues the stored
    // flip once more, and the request for 0 below then overrides it.
    if (!flag)
        requestReload();
    SetImageProperty(MirrorX, flag, 0, 0, false);
}

void CGImg::SetMirrorY(int flag)
{
    if (!flag)
        requestReload();
    SetImageProperty(MirrorY, flag, 0, 0, false);
}

void CGImg::SetAutoEffect(int flag, bool apply)
{
    if ((flag != 0) != (autoEffect != 0)) {
        // The pending flag is set before the reload is requested, because the reload looks at it
        // to decide whether stored brightness and contrast have to be queued too.
        m_pending.bits |= AutoEffect;
        m_pending.autoEffect = flag;
        requestReload();
        // A reload does not queue the stored grey by itself, so without this the freshly decoded
        // picture would come back in colour.
        if (!flag && grey && !m_pending.has(Grey))
            SetImageProperty(Grey, grey, 0, 0, false);
        // Brightness and contrast come back when the correction goes off.
        if (!flag && brightness && !m_pending.has(Brightness))
            SetImageProperty(Brightness, brightness, 0, 0, false);
        if (!flag && contrast && !m_pending.has(Contrast))
            SetImageProperty(Contrast, contrast, 0, 0, false);
    }
    if (apply)
        ProcessImage();
}

void CGImg::SetFindPortrait(int flag, bool apply)
{
    if ((flag != 0) != (findPortrait != 0)) {
        // placeFace returns to these values when no usable face is found, so they are taken before
        // the fitting can overwrite them.
        if (flag)
            m_savedZoom = ImageSavedZoom{scaleX, scaleY, alignment, offsetX, offsetY};
        m_pending.bits |= FindPortrait;
        m_pending.findPortrait = flag;
        // The first search for this picture starts from a fresh decode at 10000, which is one
        // picture pixel to one frame unit.
        if (!(m_applied & FindPortrait) && !m_pending.has(Zoom))
            SetImageProperty(Zoom, ZoomMethod::User, 10000, 10000, false);
    }
    if (apply)
        ProcessImage();
}

void CGImg::RotateBy(int angle, bool apply)
{
    const int operation = ImageOrientation::rotationOperation(angle);
    if (operation < 0)
        return;
    // The current rotation and flips are folded into one state and the turn is composed with it. A
    // vertical flip therefore ends up expressed as a rotation with or without a horizontal mirror.
    const int state = ImageOrientation::compose(ImageOrientation::Operation(operation),
                                                ImageOrientation::stateOf(rotation, flipX, flipY));
    const int newRotation = ImageOrientation::rotationOfState(state);
    // A quarter turn swaps the frame's sides around its centre: 200 by 100 at (0, 0) becomes left
    // 50, top -50, right 150, bottom 150. The base class is called directly so that no zoom is
    // recalculated here. This comes before the mirror requests below, which are encoded with the
    // new width.
    if (angle % 180 == 90 && !background) {
        const int l = x + width / 2 - height / 2, t = y + height / 2 - width / 2;
        CGBase::SetBounds(l, t, l + height, t + width, false);
    }
    const bool reload = !m_pending.has(Zoom);
    if (reload && state < 4)
        SetImageProperty(Zoom, zoomMethod, scaleX, scaleY, false);
    m_pending.bits |= MirrorX | MirrorY;
    m_pending.mirrorX = ImageOrientation::mirroredInState(state) ? -width : width;
    m_pending.mirrorY = height;
    if (reload && state >= 4)
        SetImageProperty(Zoom, zoomMethod, scaleX, scaleY, false);
    // The reload above re-requests the stored flips; the new state decides them.
    m_pending.mirrorX = ImageOrientation::mirroredInState(state) ? -width : width;
    m_pending.mirrorY = height;
    // The rotation is the total from the undecorated picture, not the added angle, since the pass
    // turns a fresh decode. It is set after the reload, which may have queued the old one.
    if (newRotation != rotation) {
        m_pending.bits |= Rotation;
        m_pending.rotation = newRotation;
    } else {
        m_pending.rotation = rotation;
    }
    if (apply)
        ProcessImage();
}

void CGImg::FitPortrait(int find, int correct)
{
    FaceFinder *finder = FaceFinder::current();
    if (!finder || !m_picture.isValid())
        return;
    // Steps already applied to this picture are taken out of the mode, so repeated passes do not
    // search again. Loading another picture clears m_applied and m_backup and allows them once
    // more.
    int mode = (find ? FaceMode::Find : 0) | (correct ? FaceMode::Correct : 0);
    if ((m_applied & AutoEffect) && !m_backup.isEmpty())
        mode &= ~FaceMode::Correct;
    if (m_applied & FindPortrait)
        mode &= ~FaceMode::Find;
    if (mode == 0)
        return;

    FaceFinder::Handle handle = nullptr;
    if (finder->CVInit(&handle, Places::programFolder() + QLatin1Char('/')) != 0)
        return;
    // The finder gets a pointer into this array, so it has to live until CVAutomation returns.
    const QByteArray rows = m_picture.dibRows24();
    FacePicture picture;
    picture.width = m_picture.width();
    picture.height = m_picture.height();
    picture.bytesPerRow = CxxImage::dibRowSize(picture.width, 24);
    picture.bitsPerPixel = 24;
    picture.rows = reinterpret_cast<const std::uint8_t *>(rows.constData());
    FaceRect face;
    if (finder->CVAutomation(handle, &picture, mode, &face) == 0) {
        if (mode & FaceMode::Find)
            placeFace(face);
        if ((mode & (FaceMode::Correct | FaceMode::CorrectMore)) && m_backup.isEmpty())
            m_backup = rows;
    }
    // Each successful CVInit is paired with this call, whether or not the automation succeeded.
    finder->CVUninit(handle);
}

void CGImg::placeFace(const FaceRect &face)
{
    const int fw = face.right - face.left, fh = face.bottom - face.top;
    const int W = width, H = height;
    // The face box grows by half its width on both sides, three fifths of its height above and its
    // full height below. A face from 100 to 200 both ways in a large picture gives 50 to 250
    // across and 40 to 300 down.
    int l = std::clamp(face.left - fw / 2, 0, m_picture.width() - 1);
    int r = std::clamp(face.right + fw / 2, 0, m_picture.width() - 1);
    int t = std::clamp(face.top - 3 * fh / 5, 0, m_picture.height() - 1);
    int b = std::clamp(face.bottom + fh, 0, m_picture.height() - 1);
    // The frame and crop sides are divisors below, so none of them may be zero.
    if (fw < 1 || fh < 1 || W < 1 || H < 1 || r - l < 1 || b - t < 1) {
        // No face: the zoom saved when fitting was switched on comes back.
        scaleX = m_savedZoom.scaleX;
        scaleY = m_savedZoom.scaleY;
        alignment = ImageAlignment::Free;
        zoomMethod = ZoomMethod::User;
        offsetX = m_savedZoom.offsetX;
        offsetY = m_savedZoom.offsetY;
        m_hasCrop = false;
        return;
    }
    const double cw = r - l, ch = b - t;
    // The crop is trimmed to the frame's proportions. Excess height goes one third from the top
    // and two thirds from the bottom: for a 200 by 200 frame, 40 to 300 loses 60 and becomes 60 to
    // 260. Excess width goes equally from both sides.
    if (ch / H > cw / W) {
        const int e = int(ch - double(H) * cw / W);
        t += e / 3;
        b -= 2 * e / 3;
    } else {
        const int e = int((cw - double(W) * ch / H) / 2);
        l += e;
        r -= e;
    }
    const int scale = std::min(MulDiv(W, 10000, std::max(1, r - l)), MulDiv(H, 10000, std::max(1, b - t)));
    scaleX = scaleY = scale;
    m_cropShown = QRect(QPoint(l * scale / 10000, t * scale / 10000),
                        QPoint(r * scale / 10000, b * scale / 10000));
    m_hasCrop = true;
    // The offset puts the middle of the scaled crop on the middle of the frame. With a crop from
    // (50, 60) to (250, 260) at scale 10000 in a 200 by 200 frame, the picture moves to (-50,
    // -60).
    offsetX = W / 2 - (m_cropShown.right() - m_cropShown.left()) / 2 - m_cropShown.left();
    offsetY = H / 2 - (m_cropShown.bottom() - m_cropShown.top()) / 2 - m_cropShown.top();
    zoomMethod = ZoomMethod::User;
    alignment = ImageAlignment::Free;
}

void CGImg::SetBounds(int left, int top, int right, int bottom, bool apply)
{
    CGBase::SetBounds(left, top, right, bottom, apply);
    if (!m_picture.isValid())
        return;
    // A queued zoom is left alone, because the pass calculates its scales from the frame size
    // valid at that time.
    if (m_pending.has(Zoom)) {
        if (apply)
            ProcessImage();
        return;
    }
    const QPoint scales = ComputeZoomScale(zoomMethod, scaleX, scaleY);
    SetImageProperty(Zoom, zoomMethod, scales.x(), scales.y(), apply);
}

int CGImg::SetPanel(int newPanel)
{
    // Panel conversions change the pixels in place, so another panel starts from a fresh decode.
    // The last request applies all three in one pass.
    SetImageProperty(Zoom, zoomMethod, scaleX, scaleY, false);
    SetImageProperty(Opacity, opacity, 0, 0, false);
    SetImageProperty(ImagePropType::Panel, newPanel, 0, 0, true);
    return newPanel;
}

void CGImg::OnFlip(bool mirror, bool flip, bool)
{
    // Only the decoded pixels change; flipX and flipY keep their values and nothing is queued.
    if (mirror)
        m_picture.mirror();
    if (flip)
        m_picture.flip();
}

void CGImg::UpdateFromField(const DesignState &state)
{
    if (fieldId < 0)
        return;
    const CGFld *field = FieldList::find(state, fieldId);
    // With no such field the loaded picture stays, but the empty clip keeps HitTest from reporting
    // content until the next drawing sets it.
    if (!field) {
        m_clip = QPainterPath();
        return;
    }
    const QString path = field->value;
    if (!path.isEmpty() && QFileInfo::exists(path) && LoadFile(path) && !raw.isEmpty())
        return;
    // An empty, missing or undecodable value shows no picture: reloading the element's
    // own last file would show the previous record's photo on this record's card.
    LoadFile(QString());
}
