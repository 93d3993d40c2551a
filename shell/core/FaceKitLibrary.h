#pragma once

// The face detection library "facekit.so" in the program folder, bound by the main
// frame after both printer SDK libraries. It is used only with all three entry points;
// a library that lacks one is freed again and every entry point stays empty.

#include <QLibrary>
#include <QString>

#include <cstdint>

class FaceKitLibrary
{
public:
    // int CVInit(handle out, program folder ending in a separator, UTF-16)
    using CVInitFunction = int (*)(void **handle, const char16_t *programFolder);
    // int CVUninit(handle)
    using CVUninitFunction = int (*)(void *handle);
    // int CVAutomation(handle, picture description, bottom-up pixel rows, mode bits, face rectangle)
    using CVAutomationFunction = int (*)(void *handle, const void *picture, const void *pixels, int mode,
                                         std::int32_t *faceRect);

    static constexpr const char16_t *FileName = u"facekit.so";

    static FaceKitLibrary &instance();

    // Loads the library by absolute path and looks up the three entry points; true
    // when all three are there.
    bool load(const QString &libraryPath);
    void free();

    bool isBound() const { return m_init && m_uninit && m_automation; }
    CVInitFunction cvInit() const { return m_init; }
    CVUninitFunction cvUninit() const { return m_uninit; }
    CVAutomationFunction cvAutomation() const { return m_automation; }

    FaceKitLibrary() = default;
    ~FaceKitLibrary();
    FaceKitLibrary(const FaceKitLibrary &) = delete;
    FaceKitLibrary &operator=(const FaceKitLibrary &) = delete;

private:
    void clear();

    QLibrary m_library;
    CVInitFunction m_init = nullptr;
    CVUninitFunction m_uninit = nullptr;
    CVAutomationFunction m_automation = nullptr;
};
