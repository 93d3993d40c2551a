#include "CImageViewer.h"

#include "foundation/PoolTask.h"
#include "foundation/ProgramLog.h"
#include "foundation/controls/ui/CImageButton.h"
#include "foundation/images/ImageUtils.h"

#include <QImageReader>
#include <QScrollBar>
#include <QWheelEvent>

#include <mutex>

namespace {

constexpr int kGap = 4;
// Scroll steps: a line moves 1 pixel, a page 20; a wheel notch 5.
constexpr int kPageStep = 20;
constexpr int kWheelStep = 5;
constexpr int kWheelNotch = 120;

// A bar for an excess of more than 4 pixels: range and page as the grid's windows had
// them (the page is the thumb's size; the last position leaves the page in view).
void showBar(QScrollBar *bar, Qt::ScrollBarPolicy &policy, int excess)
{
    const int rangeEnd = int((excess + 14) * 1.25);
    const int page = int((excess + 14) * 0.25);
    bar->setPageStep(std::max(1, page));
    bar->setRange(0, std::max(0, rangeEnd - page + 1));
    bar->setEnabled(true);
    policy = Qt::ScrollBarAlwaysOn;
}

} // namespace

// Where the workers hand their faces: the grid while it lives. A worker posts under the
// lock, so the grid cannot go while a face is on its way in.
struct CImageViewer::FaceInbox {
    std::mutex mutex;
    CImageViewer *viewer = nullptr;
};

CImageViewer::CImageViewer(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_inbox(std::make_shared<FaceInbox>())
{
    m_inbox->viewer = this;
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(true);
    QPalette white = viewport()->palette();
    white.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(white);
    viewport()->setCursor(Qt::ArrowCursor);
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setSingleStep(1);
        connect(bar, &QScrollBar::actionTriggered, this,
                [this, bar](int action) { stepPage(QAbstractSlider::SliderAction(action), bar); });
    }
}

CImageViewer::~CImageViewer()
{
    {
        const std::lock_guard lock(m_inbox->mutex);
        m_inbox->viewer = nullptr;
    }
    RemoveAll();
}

void CImageViewer::RemoveAll()
{
    while (!m_buttons.isEmpty())
        delete m_buttons.takeLast();
    m_requested.clear();
    m_nextX = m_nextY = 0;
    m_rows = 0;
}

void CImageViewer::SetItemSize(int width, int height)
{
    m_cellWidth = width;
    m_cellHeight = height;
    m_buttons.clear();
    m_requested.clear();
    m_nextX = m_nextY = 0;
    m_rows = 0;
    m_columns = width + kGap > 0 ? clientSize().width() / (width + kGap) : 0;
}

bool CImageViewer::AddImage(const QString &folder, const QString &normalFile, const QString &selectedFile, int key,
                            const QString &caption)
{
    viewport()->update();
    // Only the header is read here; the face is decoded once its cell shows.
    QImageReader header(folder + normalFile);
    if (!header.canRead() || header.size().isEmpty())
        return false;
    auto *button = new CImageButton(viewport());
    button->pictureSize = QSize(int(0.95f * float(m_cellWidth)), int(0.95f * float(m_cellHeight)));
    button->setFaces(folder, normalFile, selectedFile);
    button->key = key;
    button->caption = caption;
    button->setGeometry(0, 0, m_cellWidth, m_cellHeight);
    // Polished as it is made: showing the grid polishes every child it has not polished
    // yet, the thousands out of view too.
    button->ensurePolished();
    connect(button, &CImageButton::leftClicked, this, &CImageViewer::leftClicked);
    connect(button, &CImageButton::rightClicked, this, &CImageViewer::rightClicked);
    m_buttons << button;
    // Appending moves no other button: the new one takes the next cell.
    placeNext(button, clientSize());
    updateScrollBars();
    return true;
}

void CImageViewer::DeselectOthers(int key)
{
    for (CImageButton *button : std::as_const(m_buttons)) {
        if (button->key != key && button->selectedState() != 0)
            button->setSelectedState(0);
    }
}

QSize CImageViewer::clientSize() const
{
    QSize client = contentsRect().size();
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        client.rwidth() -= verticalScrollBar()->sizeHint().width();
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        client.rheight() -= horizontalScrollBar()->sizeHint().height();
    return client;
}

void CImageViewer::layOut()
{
    m_nextX = m_nextY = 0;
    m_rows = 0;
    // The client size asks the bars for their size: once for the whole layout.
    const QSize client = clientSize();
    for (CImageButton *button : std::as_const(m_buttons))
        placeNext(button, client);
}

void CImageViewer::placeNext(CImageButton *button, const QSize &client)
{
    // Every row starts at the horizontal offset, so all rows scroll alike.
    if (m_nextX == 0)
        ++m_rows;
    button->move(m_offsetX + kGap + m_nextX, m_offsetY + kGap + m_nextY);
    m_nextX += m_cellWidth + kGap;
    if ((m_cellWidth + kGap) * 0.8 > client.width() - m_nextX) {
        m_nextX = 0;
        m_nextY += m_cellHeight + kGap;
    }
    // Only cells in view are shown: a grid of thousands shows as fast as a screenful.
    // Their faces are decoded once the grid shows.
    const bool inView = button->geometry().intersects(QRect(QPoint(), client));
    button->setVisible(inView);
    if (inView && isVisible() && !m_requested.contains(button))
        requestFace(button);
}

void CImageViewer::updateScrollBars()
{
    Qt::ScrollBarPolicy horizontal = horizontalScrollBarPolicy(), vertical = verticalScrollBarPolicy();
    const QSize client = clientSize();
    const int horizontalExcess = m_columns * (m_cellWidth + kGap) - client.width() + kGap;
    if (horizontalExcess > 4 && m_buttons.size() >= m_columns)
        showBar(horizontalScrollBar(), horizontal, horizontalExcess);
    const int verticalExcess = m_rows * (m_cellHeight + kGap) - client.height() + 2 * kGap;
    if (verticalExcess > 4)
        showBar(verticalScrollBar(), vertical, verticalExcess);
    // Bars are shown once needed and not hidden again here.
    setHorizontalScrollBarPolicy(horizontal);
    setVerticalScrollBarPolicy(vertical);
}

void CImageViewer::stepPage(QAbstractSlider::SliderAction action, QScrollBar *bar)
{
    if (action == QAbstractSlider::SliderPageStepAdd)
        bar->setSliderPosition(std::min(bar->maximum(), bar->value() + kPageStep));
    else if (action == QAbstractSlider::SliderPageStepSub)
        bar->setSliderPosition(std::max(bar->minimum(), bar->value() - kPageStep));
}

void CImageViewer::scrollContentsBy(int, int)
{
    m_offsetX = -horizontalScrollBar()->value();
    m_offsetY = -verticalScrollBar()->value();
    layOut();
    if (QWidget *owner = parentWidget())
        owner->update();
}

void CImageViewer::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    const int moved = bar->value() - event->angleDelta().y() / kWheelNotch * kWheelStep;
    // The position stays within the bar's range.
    bar->setValue(std::clamp(moved, bar->minimum(), bar->maximum()));
    event->accept();
}

void CImageViewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layOut();
}

bool CImageViewer::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Show)
        layOut();
    return QAbstractScrollArea::viewportEvent(event);
}

void CImageViewer::requestFace(CImageButton *button)
{
    m_requested.insert(button);
    ++m_pending;
    const QString path = button->currentFacePath();
    const QSize size = button->pictureSize;
    QPointer<CImageButton> target(button);
    PoolTask::start([inbox = m_inbox, target, path, size] {
        const QImage face = Utils::MakeThumbnailToFit(path, size);
        const std::lock_guard lock(inbox->mutex);
        if (!inbox->viewer)
            return;
        CImageViewer *viewer = inbox->viewer;
        QMetaObject::invokeMethod(viewer, [viewer, target, path, face] {
            --viewer->m_pending;
            if (!target)
                return;
            if (face.isNull()) {
                // The header read, the picture did not: the cell stays empty.
                Utils::WriteLog(u"CImageViewer", u"no face decoded from %s", path);
                return;
            }
            target->setFace(face, path);
        }, Qt::QueuedConnection);
    });
}
