/*
 * Loads a picture into a context, finds a face in it, stretches its levels and converts UTF-16
 * text to UTF-8. Loading comes first, since detection and levelling work on the context's picture
 * and refuse an empty one. Levelling replaces that picture, so a later detection sees the changed
 * pixels. Failures come back as negative numbers whose meaning differs between functions, and
 * OpenCV exceptions are caught inside the picture functions.
 */
#include "FaceDetection.h"

#include <opencv2/imgproc.hpp>

#include <array>
#include <vector>

namespace facekit {

bool isValidPicture(const FaceKitPicture &picture, const void *rows)
{
    if (!rows || picture.width <= 0 || picture.height <= 0)
        return false;
    // Widened before multiplying, so large sizes cannot overflow int and slip under the limit.
    if (static_cast<long long>(picture.width) * picture.height > FACEKIT_MAX_PIXELS)
        return false;
    if (picture.bitsPerPixel != 24 && picture.bitsPerPixel != 32)
        return false;
    // Rows may carry padding but not be short: 101 pixels at 24 bits need at least 303 bytes.
    const long long rowBytes = static_cast<long long>(picture.width) * picture.bitsPerPixel / 8;
    return picture.bytesPerRow > 0 && picture.bytesPerRow >= rowBytes;
}

int loadPicture(Context &context, const FaceKitPicture &picture, const void *rows)
{
    if (!isValidPicture(picture, rows))
        return -2;
    // A loaded picture is never replaced here; it must be released before another load.
    if (!context.picture.empty())
        return -3;
    try {
        const int type = picture.bitsPerPixel == 32 ? CV_8UC4 : CV_8UC3;
        // Wrapped, not copied: the conversions below write into images of our own.
        const cv::Mat wrapped(picture.height, picture.width, type, const_cast<void *>(rows),
                              static_cast<size_t>(picture.bytesPerRow));
        cv::Mat bgr;
        if (type == CV_8UC4)
            cv::cvtColor(wrapped, bgr, cv::COLOR_BGRA2BGR);
        else
            bgr = wrapped;
        // Reverses the row order, so the caller's last row becomes row 0 and face coordinates
        // count from there. The flip also gives the context its own pixels, as a 24-bit source
        // still shares the caller's buffer up to this point.
        cv::flip(bgr, context.picture, 0);
        return 0;
    } catch (...) {
        context.picture.release();
        return -5;
    }
}

// Writes left, top, right and bottom in full-size pixels. On failure the array stays untouched.
int detectFace(Context &context, int32_t face[4])
{
    if (context.picture.empty())
        return -2;
    if (!context.classifier)
        return -3;
    try {
        const cv::Mat &picture = context.picture;
        cv::Mat grey;
        cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
        cv::Mat half;
        // Searching at half size cuts the work; the minimum of 1 keeps a one-pixel side from
        // becoming 0, which resize rejects.
        cv::resize(grey, half, cv::Size(std::max(1, grey.cols / 2), std::max(1, grey.rows / 2)), 0, 0,
                   cv::INTER_LINEAR);
        cv::equalizeHist(half, half);

        // Stands as the answer when no face is found, so success does not prove that there is one.
        std::array<int32_t, 4> found{0, 0, picture.cols - 1, picture.rows - 1};
        if (!context.classifier->empty()) {
            std::vector<cv::Rect> faces;
            context.classifier->detectMultiScale(half, faces, 1.5, 3, 0);
            const cv::Rect *widest = nullptr;
            for (const cv::Rect &candidate : faces) {
                // The strict comparison keeps the first of equally wide candidates.
                if (!widest || candidate.width > widest->width)
                    widest = &candidate;
            }
            if (widest) {
                // Back to full size: x 30 and width 40 in the half picture give 60 and 140.
                const int x = widest->x * 2, y = widest->y * 2;
                found = {x, y, x + widest->width * 2, y + widest->height * 2};
            }
        }
        for (int i = 0; i < 4; ++i)
            face[i] = found[size_t(i)];
        return 0;
    } catch (...) {
        return -6;
    }
}

// Spreads the used range of one 8-bit channel over 0 to 255, ignoring a few extreme pixels at both
// ends so that stray dots do not set the limits.
void stretchChannel(cv::Mat &channel)
{
    if (channel.empty() || channel.type() != CV_8UC1)
        return;
    std::array<long long, 256> counts{};
    for (int y = 0; y < channel.rows; ++y) {
        const uchar *row = channel.ptr<uchar>(y);
        for (int x = 0; x < channel.cols; ++x)
            ++counts[row[x]];
    }
    const long long total = static_cast<long long>(channel.rows) * channel.cols;
    int low = 0;
    for (long long sum = 0; low < 254; ++low) {
        sum += counts[size_t(low)];
        // Whole per mille, so the low end stops once 3 in 1000 pixels are at or below it; the high
        // end needs 2 in 1000.
        if (sum * 1000 / total > 2)
            break;
    }
    int high = 255;
    for (long long sum = 0; high > 0; --high) {
        sum += counts[size_t(high)];
        if (sum * 1000 / total > 1)
            break;
    }
    // Already full range, or a single level, which would divide by zero below.
    if (high - low >= 255 || high == low)
        return;
    std::array<uchar, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[size_t(v)] = cv::saturate_cast<uchar>((v - low) * 255 / (high - low));
    for (int y = 0; y < channel.rows; ++y) {
        uchar *row = channel.ptr<uchar>(y);
        for (int x = 0; x < channel.cols; ++x)
            row[x] = table[row[x]];
    }
}

int autoLevel(Context &context, int mode)
{
    if (context.picture.empty())
        return -5;
    if (!(mode & (FACEKIT_STRETCH_BRIGHTNESS | FACEKIT_STRETCH_SATURATION)))
        return 0;
    try {
        if (context.picture.channels() == 1) {
            stretchChannel(context.picture);
            return 0;
        }
        cv::Mat hsv;
        // In HSV, brightness and saturation can be stretched without touching hue, which stays in
        // channel 0.
        cv::cvtColor(context.picture, hsv, cv::COLOR_BGR2HSV);
        std::vector<cv::Mat> channels;
        cv::split(hsv, channels);
        if (channels.size() < 3)
            return -6;
        if (mode & FACEKIT_STRETCH_BRIGHTNESS)
            stretchChannel(channels[2]);
        if (mode & FACEKIT_STRETCH_SATURATION)
            stretchChannel(channels[1]);
        cv::merge(channels, hsv);
        cv::cvtColor(hsv, context.picture, cv::COLOR_HSV2BGR);
        return 0;
    } catch (...) {
        return -6;
    }
}

// Needs a non-null text ending in a zero unit.
std::string utf8Of(const char16_t *text)
{
    std::string out;
    for (const char16_t *p = text; *p; ++p) {
        char32_t c = *p;
        // Looking at p[1] stays inside the text, since the current unit is not the terminator. The
        // pair D83D DE00 gives 1F600, written as F0 9F 98 80.
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(p[1]) - 0xDC00);
            ++p;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone surrogate
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace facekit
