/*
 * Shows one of two face pictures and reports clicks. m_selected is the wanted state and m_painted
 * the state the picture was loaded for; paintEvent reloads when they differ. The hover effect
 * moves the widget itself, so the mouse handlers use m_tracking and m_pressed to pair each rise
 * with a sink.
 */
#include "CImageButton.h"

#include "WaitCursor.h"

#include "foundation/images/ImageUtils.h"

#include <QMouseEvent>
#include <QPainter>

CImageButton::CImageButton(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    WaitCursor::follow(this);
}

void CImageButton::setFaces(const QString &folder, const QString &normalFace, const QString &selectedFace)
{
    m_folder = folder;
    m_normalFace = normalFace;
    m_selectedFace = selectedFace;
}

bool CImageButton::loadFace()
{
    // Path and state are recorded even if reading fails. The picture is then null, and paintEvent
    // stops there instead of trying the file again on each paint.
    m_facePath = currentFacePath();
    m_painted = m_selected;
    m_picture = QImage();
    const QImage image = pictureSize.isEmpty() ? QImage(m_facePath) : Utils::MakeThumbnailToFit(m_facePath, pictureSize);
    if (image.isNull())
        return false;
    m_picture = image;
    return true;
}

void CImageButton::setFace(const QImage &picture, const QString &fromPath)
{
    if (fromPath != currentFacePath()) {
        // Chosen or unchosen while the face was on its way: the face of the state it
        // is in now, or the button would stay blank (no further face is asked for).
        loadFace();
        update();
        return;
    }
    m_facePath = fromPath;
    m_painted = m_selected;
    m_picture = picture;
    update();
}

void CImageButton::setSelectedState(int selected)
{
    m_selected = selected ? 1 : 0;
    update();
}

void CImageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Until a first face has been loaded or handed in, only the white ground is drawn; painting
    // does not start that first load.
    if (m_picture.isNull())
        return;
    // loadFace sets m_painted to m_selected, so a change of state costs one load, not one per
    // paint.
    if (m_selected != m_painted)
        loadFace();
    if (m_picture.isNull())
        return;
    const QPoint at((width() - m_picture.width()) / 2, (height() - m_picture.height()) / 2);
    if (m_facePath.contains(QStringLiteral(".bmp"), Qt::CaseInsensitive)) {
        painter.drawImage(at, m_picture.convertToFormat(QImage::Format_RGB32)); // copied as it is
    } else if (m_facePath.contains(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        painter.drawImage(at, m_picture); // blended by its alpha
    }
}

void CImageButton::raise2(bool up)
{
    // The steps are relative and must balance: from (10, 10), entering gives (8, 8), pressing (10,
    // 10), releasing (8, 8) and leaving (10, 10).
    move(pos() + (up ? QPoint(-2, -2) : QPoint(2, 2)));
}

void CImageButton::startTracking()
{
    // Both entering and moving come here; only the first may raise the button, or it would creep
    // away with each mouse move.
    if (m_tracking)
        return;
    m_tracking = true;
    m_pressed = false;
    raise2(true);
    update();
}

void CImageButton::enterEvent(QEnterEvent *)
{
    startTracking();
}

void CImageButton::mouseMoveEvent(QMouseEvent *)
{
    startTracking();
}

void CImageButton::mousePressEvent(QMouseEvent *event)
{
    const bool left = event->button() == Qt::LeftButton;
    if (!left && event->button() != Qt::RightButton)
        return;
    if (!m_pressed && m_tracking) {
        m_pressed = true;
        raise2(false);
    }
    if (!parentWidget())
        return;
    if (left) {
        m_selected = 1;
        // Painted at once, so the selected face shows before the slots of the click run.
        repaint();
        Q_EMIT leftClicked(this);
    } else {
        Q_EMIT rightClicked(this);
    }
}

void CImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressed && m_tracking) {
        m_pressed = false;
        raise2(true);
    }
}

void CImageButton::mouseDoubleClickEvent(QMouseEvent *)
{
    // Swallowed: a double click is not a second click.
}

void CImageButton::leaveEvent(QEvent *)
{
    // A pressed button has already sunk to its resting place; lowering it again would shift it by
    // 2 pixels.
    if (!m_pressed && m_tracking) {
        raise2(false);
        update();
    }
    m_pressed = false;
    m_tracking = false;
}
