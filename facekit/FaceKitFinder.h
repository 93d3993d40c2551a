#pragma once

// The picture element's face finder over the face detection library "facekit.so": it
// loads the library by absolute path, uses it only with all three entry points, and
// hands the element's pictures to it in the library's own layout. A program folder
// without the classifier file is reported through the notice given (the program shows
// "NO xml File"; the printer libraries log it); the search then frames the whole
// picture.

#include "document/FaceFinder.h"
#include "facekit/FaceKit.h"

#include <QString>

#include <cstdint>
#include <functional>

class FaceKitFinder : public FaceFinder
{
public:
    // The entry points' own types: a call through a pointer of another type is undefined.
    using CVInitFunction = decltype(&::CVInit);
    using CVUninitFunction = decltype(&::CVUninit);
    using CVAutomationFunction = decltype(&::CVAutomation);
    using MissingClassifierNotice = std::function<void(const QString &classifierPath)>;

    static constexpr const char16_t *FileName = u"facekit.so";

    // The program's one instance, installed by the main frame.
    static FaceKitFinder &instance();

    FaceKitFinder() = default;
    ~FaceKitFinder() override;
    FaceKitFinder(const FaceKitFinder &) = delete;
    FaceKitFinder &operator=(const FaceKitFinder &) = delete;

    // Loads the library by absolute path and looks up the three entry points; true when
    // all three are there. A library that lacks one is freed again. The tag names the
    // caller in the log.
    bool load(const QString &libraryPath, QStringView logTag = u"CMainFrame::OnCreate");
    void free();

    bool isBound() const { return m_init && m_uninit && m_automation; }
    CVInitFunction cvInit() const { return m_init; }
    CVUninitFunction cvUninit() const { return m_uninit; }
    CVAutomationFunction cvAutomation() const { return m_automation; }

    void setMissingClassifierNotice(MissingClassifierNotice notice) { m_notice = std::move(notice); }
    // A library that travels with its own classifier (the simulated printer libraries)
    // names the folder it lies in; empty: the folder each caller gives.
    void setClassifierFolder(const QString &folder) { m_classifierFolder = folder; }

    int CVInit(Handle *handle, const QString &programFolder) override;
    int CVAutomation(Handle handle, const FacePicture *picture, int mode, FaceRect *face) override;
    int CVUninit(Handle handle) override;

private:
    void clear();

    void *m_module = nullptr;
    CVInitFunction m_init = nullptr;
    CVUninitFunction m_uninit = nullptr;
    CVAutomationFunction m_automation = nullptr;
    MissingClassifierNotice m_notice;
    QString m_classifierFolder;
};
