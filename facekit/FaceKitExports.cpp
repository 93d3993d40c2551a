// The exported entry points: argument checks, then the steps of FaceDetection. Every
// exception stays inside.

#include "FaceDetection.h"

#define FACEKIT_EXPORT extern "C" __attribute__((visibility("default")))

using facekit::Context;

// Returns a negative result without touching *handle. On success ownership passes to the caller,
// who gives it back through CVUninit.
FACEKIT_EXPORT int32_t CVInit(void **handle, const char16_t *programFolder)
{
    if (!handle || !programFolder)
        return -2;
    if (!*programFolder)
        return -6;
    try {
        auto context = std::make_unique<Context>();
        context->classifier = std::make_unique<cv::CascadeClassifier>();
        // An unreadable file leaves the classifier empty; the caller tells the operator.
        const std::string path = facekit::utf8Of(programFolder) + FACEKIT_CASCADE_FILE;
        // A load that throws ends here, so the handle is still handed out; the outer catch answers
        // -6 for failures such as running out of memory.
        try {
            context->classifier->load(path);
        } catch (...) {
        }
        *handle = context.release();
        return 0;
    } catch (...) {
        return -6;
    }
}

FACEKIT_EXPORT int32_t CVUninit(void *handle)
{
    if (!handle)
        return -1;
    delete static_cast<Context *>(handle);
    return 0;
}

FACEKIT_EXPORT int32_t CVAutomation(void *handle, const FaceKitPicture *picture, const void *rows, int32_t mode,
                                    int32_t *faceRect)
{
    if (!handle)
        return -1;
    if (!picture || ((mode & FACEKIT_FIND_FACE) && !faceRect))
        return -2;
    Context &context = *static_cast<Context *>(handle);
    // loadPicture answers -3 when the context already holds a picture, so the context is emptied
    // first.
    context.picture.release();
    int result = facekit::loadPicture(context, *picture, rows);
    if (result == 0 && (mode & FACEKIT_FIND_FACE))
        result = facekit::detectFace(context, faceRect);
    // Stretching comes after the search, so with mode 3 (1 + 2) the face is sought in unstretched
    // pixels. A failed search skips it and its result is returned.
    if (result == 0 && (mode & (FACEKIT_STRETCH_BRIGHTNESS | FACEKIT_STRETCH_SATURATION)))
        result = facekit::autoLevel(context, mode);
    // Reached after a failed step too, so the handle keeps no pixels between calls.
    context.picture.release();
    return result;
}
