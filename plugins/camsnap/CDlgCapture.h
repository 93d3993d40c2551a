#pragma once

// The camera dialog: the live picture of the chosen camera, refreshed every 33 ms, a
// camera list, Capture (saves the frame as "image_capture.jpg" in the image folder and
// closes with OK) and Close. A camera that cannot be opened or stops delivering ends
// the dialog with CameraFailed.

#include <QDialog>

#include <opencv2/core/mat.hpp>
#include <opencv2/videoio.hpp>

#include <memory>

class FrameSource;
class QComboBox;
class QLabel;

class CDlgCapture : public QDialog
{
    Q_OBJECT

public:
    // Dialog results beside Accepted and Rejected.
    enum Result { CameraFailed = 3, SaveFailed = 4 };

    CDlgCapture(const QString &imageFolder, std::unique_ptr<FrameSource> source, QWidget *parent = nullptr);
    ~CDlgCapture() override;

    // Lists the cameras and opens the first; false when none delivers (the dialog is
    // then not shown).
    bool OnInitDialog();
    QString savedFileName() const { return m_savedFileName; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    bool OpenCvCamera(int index);
    void OnSelchangeCamera(int index);
    void OnOK();
    bool SaveCvImage();
    void restoreCursor();
    void stopTimer();

    QString m_imageFolder;
    QString m_savedFileName;
    std::unique_ptr<FrameSource> m_source;
    QLabel *m_preview = nullptr;
    QComboBox *m_cameras = nullptr;
    cv::VideoCapture m_videoCapture;
    cv::Mat m_frame;
    int m_timerId = 0;
    int m_selectedIndex = -1;
    bool m_cursorOverridden = false;
};
