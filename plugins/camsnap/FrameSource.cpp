/*
 * Supplies the names for the dialog's camera list and opens the chosen entry into a
 * cv::VideoCapture. create() decides from the environment between the machine's video devices and
 * an image sequence. The caller then works with list positions alone: open() takes an index into
 * cameraNames() and returns false when that position does not exist or OpenCV cannot open it.
 */
#include "FrameSource.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <opencv2/videoio.hpp>

namespace {

class V4l2Source : public FrameSource
{
public:
    V4l2Source()
    {
        const QDir folder(QStringLiteral("/sys/class/video4linux"));
        const QRegularExpression video(QStringLiteral("^video(\\d+)$"));
        std::vector<std::pair<int, QString>> found;
        for (const QString &entry : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
            const QRegularExpressionMatch match = video.match(entry);
            if (!match.hasMatch())
                continue;
            QFile nameFile(folder.filePath(entry + QStringLiteral("/name")));
            // The entry name, such as "video0", stands in when the name file cannot be opened.
            QString name = entry;
            if (nameFile.open(QIODevice::ReadOnly))
                name = QString::fromUtf8(nameFile.readAll()).trimmed();
            found.emplace_back(match.captured(1).toInt(), name);
        }
        // Pairs sort by number first, so video2 comes before video10, which sorting by text would
        // reverse.
        std::sort(found.begin(), found.end());
        for (const auto &[number, name] : found) {
            m_numbers.push_back(number);
            m_names << name;
        }
    }
    QStringList cameraNames() const override { return m_names; }
    bool open(cv::VideoCapture &capture, int index) const override
    {
        // The index is a place in the list, not a device number: with only video0 and video2
        // present, index 1 opens device 2.
        if (index < 0 || index >= int(m_numbers.size()))
            return false;
        return capture.open(m_numbers[size_t(index)], cv::CAP_V4L2);
    }

private:
    // Runs parallel to m_names: the same index in both is one camera.
    std::vector<int> m_numbers;
    QStringList m_names;
};

class ImageSequenceSource : public FrameSource
{
public:
    explicit ImageSequenceSource(QString pattern) : m_pattern(std::move(pattern)) {}
    QStringList cameraNames() const override { return {QStringLiteral("Image sequence")}; }
    bool open(cv::VideoCapture &capture, int index) const override
    {
        return index == 0 && capture.open(QFile::encodeName(m_pattern).toStdString(), cv::CAP_IMAGES);
    }

private:
    QString m_pattern;
};

} // namespace

std::unique_ptr<FrameSource> FrameSource::create()
{
    const QString pattern = qEnvironmentVariable("VANTA_CAMERA_FRAMES");
    if (!pattern.isEmpty())
        return std::make_unique<ImageSequenceSource>(pattern);
    return std::make_unique<V4l2Source>();
}
