/*
 * Shows a live camera preview in a dialog and saves the latest frame as a JPEG when the operator
 * captures. OnInitDialog lists the cameras and opens the first; OpenCvCamera, also used when
 * another camera is picked, configures the device and starts a timer. Each tick of that timer
 * reads a frame, keeps it in m_frame and paints it, and OnOK writes the kept frame through
 * SaveCvImage. The dialog's result code tells the caller whether a picture was saved, the camera
 * failed or the saving failed. The wait cursor set while a camera opens stays until the first tick
 * has read.
 */
#include "CDlgCapture.h"

#include "CamsnapLog.h"
#include "FrameSource.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// Milliseconds between preview reads, about 30 a second (1000 / 33).
constexpr int FrameInterval = 33;
const QSize PreviewSize(640, 480);
// The camera size asked for: the preview's size before the dialog made it 640 x 480.
const QSize RequestedSize(386, 276);
const QString FileName = QStringLiteral("image_capture.jpg");

} // namespace

CDlgCapture::CDlgCapture(const QString &imageFolder, std::unique_ptr<FrameSource> source, QWidget *parent)
    : QDialog(parent), m_imageFolder(imageFolder), m_source(std::move(source))
{
    setWindowTitle(tr("Capture Camera Image"));
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("1001"));
    m_preview->setFixedSize(PreviewSize);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::Box);
    m_preview->setStyleSheet(QStringLiteral("background: black"));

    m_cameras = new QComboBox(this);
    m_cameras->setObjectName(QStringLiteral("2010"));
    auto *captureButton = new QPushButton(tr("Capture"), this);
    captureButton->setObjectName(QStringLiteral("1"));
    captureButton->setDefault(true);
    auto *closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("2"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(captureButton);
    buttons->addSpacing(24);
    buttons->addWidget(closeButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_preview);
    layout->addWidget(m_cameras);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(captureButton, &QPushButton::clicked, this, &CDlgCapture::OnOK);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cameras, &QComboBox::currentIndexChanged, this, &CDlgCapture::OnSelchangeCamera);
}

// The override cursor belongs to the whole application, so it would outlast a dialog closed before
// its first frame.
CDlgCapture::~CDlgCapture()
{
    stopTimer();
    restoreCursor();
}

bool CDlgCapture::OnInitDialog()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_cursorOverridden = true;
    CamsnapLog::write(QStringLiteral("START CallOpenCVProc"));
    const QStringList names = m_source ? m_source->cameraNames() : QStringList();
    CamsnapLog::write(QStringLiteral("[Camera count] %1").arg(names.size()));
    {
        // Filling the list changes the current index; with signals on, that could open a camera
        // through OnSelchangeCamera before the explicit call below.
        const QSignalBlocker quiet(m_cameras);
        for (int i = 0; i < names.size(); ++i) {
            CamsnapLog::write(QStringLiteral("[Cam %1]:: Name = %2").arg(i).arg(names[i]));
            m_cameras->insertItem(i, names[i]);
        }
        m_cameras->setCurrentIndex(names.isEmpty() ? -1 : 0);
    }
    if (names.isEmpty() || !OpenCvCamera(0)) {
        restoreCursor();
        return false;
    }
    return true;
}

// The timer stops first, so no tick finds the device half switched. The index is stored before the
// open is tried, so after a failure choosing the same camera again does nothing.
bool CDlgCapture::OpenCvCamera(int index)
{
    stopTimer();
    m_selectedIndex = index;
    if (m_videoCapture.isOpened())
        m_videoCapture.release();
    bool opened = false;
    try {
        opened = m_source->open(m_videoCapture, index) && m_videoCapture.isOpened();
    } catch (const cv::Exception &) {
        opened = false;
    }
    if (!opened) {
        CamsnapLog::write(QStringLiteral("Fail Camera(%1) Open...").arg(index));
        return false;
    }
    try {
        // YUYV is asked for only when the source turns MJPG down.
        if (!m_videoCapture.set(cv::CAP_PROP_FOURCC, cv::VideoWriter::fourcc('M', 'J', 'P', 'G')))
            m_videoCapture.set(cv::CAP_PROP_FOURCC, cv::VideoWriter::fourcc('Y', 'U', 'Y', 'V'));
        m_videoCapture.set(cv::CAP_PROP_FRAME_WIDTH, RequestedSize.width());
        m_videoCapture.set(cv::CAP_PROP_FRAME_HEIGHT, RequestedSize.height());
    } catch (const cv::Exception &) {
        // Some sources take no settings; the frames they give are used as they come.
    }
    // Logs the size the source reports, which may differ from the one requested.
    CamsnapLog::write(QStringLiteral("Camera(%1) opened: %2x%3")
                          .arg(index)
                          .arg(m_videoCapture.get(cv::CAP_PROP_FRAME_WIDTH), 0, 'f', 0)
                          .arg(m_videoCapture.get(cv::CAP_PROP_FRAME_HEIGHT), 0, 'f', 0));
    // The first frame often comes late; the timer's reads decide whether the camera works.
    m_timerId = startTimer(FrameInterval);
    CamsnapLog::write(QStringLiteral("Success Camera(%1) Ready!").arg(index));
    return true;
}

void CDlgCapture::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId)
        return QDialog::timerEvent(event);
    if (!m_videoCapture.isOpened()) {
        CamsnapLog::write(QStringLiteral("!m_videoCapture->isOpened()"));
        stopTimer();
        done(CameraFailed);
        return;
    }
    cv::Mat frame;
    try {
        m_videoCapture.read(frame);
    } catch (const cv::Exception &) {
        frame.release();
    }
    // Comes before the check for an empty frame, so the wait ends whether or not the camera
    // delivered.
    restoreCursor();
    if (frame.empty()) {
        CamsnapLog::write(QStringLiteral("Camera(%1) delivers empty frame").arg(m_selectedIndex));
        stopTimer();
        done(CameraFailed);
        return;
    }
    // Shares the pixels instead of copying them; the next tick reads into a new Mat. The
    // conversion below writes to rgb, so the kept frame stays in OpenCV's own channel order, which
    // imwrite expects.
    m_frame = frame;
    cv::Mat rgb;
    if (frame.channels() == 1)
        cv::cvtColor(frame, rgb, cv::COLOR_GRAY2RGB);
    else if (frame.channels() == 4)
        cv::cvtColor(frame, rgb, cv::COLOR_BGRA2RGB);
    else
        cv::cvtColor(frame, rgb, cv::COLOR_BGR2RGB);
    // The image borrows rgb's pixels, so it must not outlive this function. Passing rgb.step gives
    // the true row length, where QImage would otherwise assume rows padded to four bytes. Scaling
    // ignores the aspect ratio: a 1280 x 720 frame is squeezed to 640 x 480.
    const QImage image(rgb.data, rgb.cols, rgb.rows, int(rgb.step), QImage::Format_RGB888);
    m_preview->setPixmap(QPixmap::fromImage(image.scaled(PreviewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void CDlgCapture::OnSelchangeCamera(int index)
{
    if (index == m_selectedIndex || index < 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_cursorOverridden = true;
    if (!OpenCvCamera(index))
        restoreCursor();
}

void CDlgCapture::OnOK()
{
    if (!SaveCvImage()) {
        stopTimer();
        done(SaveFailed);
        return;
    }
    accept();
}

// The folder must end with a separator, as the name is simply appended: "pics/" gives
// "pics/image_capture.jpg". The name is fixed, so a new capture replaces the last one in that
// folder. Before the first frame there is nothing to write and the result is false, which makes
// OnOK close the dialog with SaveFailed.
bool CDlgCapture::SaveCvImage()
{
    const QString path = m_imageFolder + FileName;
    CamsnapLog::write(QStringLiteral("Image Path = %1").arg(path));
    bool written = false;
    if (!m_imageFolder.isEmpty() && !m_frame.empty()) {
        try {
            written = cv::imwrite(QFile::encodeName(path).toStdString(), m_frame);
        } catch (const cv::Exception &) {
            written = false;
        }
    }
    CamsnapLog::write(QStringLiteral("[Save] %1 %2").arg(path, written ? QStringLiteral("OK") : QStringLiteral("FAILED")));
    if (written)
        m_savedFileName = FileName;
    return written;
}

// The flag makes repeated calls harmless: without it, a second call could take away an override
// cursor set elsewhere.
void CDlgCapture::restoreCursor()
{
    if (m_cursorOverridden)
        QApplication::restoreOverrideCursor();
    m_cursorOverridden = false;
}

// Zero stands for no running timer, so this may be called at any time, as the destructor does.
void CDlgCapture::stopTimer()
{
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = 0;
}
