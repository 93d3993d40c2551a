#pragma once

// The face detection library as the picture element calls it: open a handle with the
// program folder, find the widest face (and run the automatic corrections) on a
// picture, close the handle. The frame installs the bound library; until then — or
// when the library did not bind all three calls — current() is null and portrait
// fitting does nothing.

#include <QString>

#include <cstdint>

struct FacePicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bytesPerRow = 0;
    std::uint16_t bitsPerPixel = 24; // 24 or 32
    const std::uint8_t *rows = nullptr; // bottom-up rows
};

struct FaceRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

namespace FaceMode {
constexpr int Find = 1;
constexpr int Correct = 2;
constexpr int CorrectMore = 4;
} // namespace FaceMode

class FaceFinder
{
public:
    using Handle = void *;

    virtual ~FaceFinder() = default;

    // 0 with a new handle; the folder ends in a separator and holds the classifier.
    virtual int CVInit(Handle *handle, const QString &programFolder) = 0;
    // 0 on success; the face in top-down picture pixels, or the whole picture when none
    // is found. The caller's pixels are never changed.
    virtual int CVAutomation(Handle handle, const FacePicture *picture, int mode, FaceRect *face) = 0;
    virtual int CVUninit(Handle handle) = 0;

    static FaceFinder *current();
    // Not owned; null uninstalls.
    static void setCurrent(FaceFinder *finder);
};
