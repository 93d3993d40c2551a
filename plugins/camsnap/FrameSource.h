#pragma once

// Where the camera dialog's frames come from. The cameras of the machine through V4L2,
// named from /sys/class/video4linux; or, when VANTA_CAMERA_FRAMES names an image
// sequence ("/path/frame_%03d.png"), those pictures one after the other as a camera
// that stops when they run out (tests, demonstrations without a camera).

#include <QStringList>

#include <memory>
#include <vector>

namespace cv {
class VideoCapture;
}

class FrameSource
{
public:
    virtual ~FrameSource() = default;
    virtual QStringList cameraNames() const = 0;
    // Opens the camera at an index of cameraNames() into the capture.
    virtual bool open(cv::VideoCapture &capture, int index) const = 0;

    static std::unique_ptr<FrameSource> create();
};
