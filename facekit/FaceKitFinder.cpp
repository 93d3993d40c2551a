/*
 * Binds three entry points of a library loaded at run time and passes picture calls through to
 * them. Loading leaves either all three pointers set or none, and the calls answer -1 while
 * unbound. Initialising picks the classifier folder and reports a missing classifier file, but
 * still asks the library for a handle. Picture calls translate the caller's description and
 * rectangle into the library's types and copy the rectangle back after a successful search.
 */
#include "FaceKitFinder.h"

#include "FaceKit.h"

#include "foundation/ProgramLog.h"
#include "platform/win/LoadableModule.h"

#include <QFileInfo>

FaceKitFinder &FaceKitFinder::instance()
{
    static FaceKitFinder finder;
    return finder;
}

FaceKitFinder::~FaceKitFinder()
{
    // Unregisters only itself; another finder installed since then stays current.
    if (FaceFinder::current() == this)
        FaceFinder::setCurrent(nullptr);
    // The process-wide instance outlives the event loop: the system unloads the library
    // at exit, not a static destructor.
    clear();
}

bool FaceKitFinder::load(const QString &libraryPath, QStringView logTag)
{
    // Drops an earlier library first, so a failed load leaves the finder unbound rather than on
    // the old one.
    free();
    const LoadableModule::Loaded loaded = LoadableModule::load(libraryPath);
    if (!loaded.handle) {
        Utils::WriteLog(logTag, u"facekit not loaded: %s", loaded.error);
        return false;
    }
    m_module = loaded.handle;
    m_init = reinterpret_cast<CVInitFunction>(LoadableModule::resolve(m_module, "CVInit"));
    m_uninit = reinterpret_cast<CVUninitFunction>(LoadableModule::resolve(m_module, "CVUninit"));
    m_automation = reinterpret_cast<CVAutomationFunction>(LoadableModule::resolve(m_module, "CVAutomation"));
    if (!isBound()) {
        Utils::WriteLog(logTag, u"facekit lacks an entry point: %s", libraryPath);
        free();
        return false;
    }
    return true;
}

void FaceKitFinder::free()
{
    // The pointers lead into the module, so they are cleared before it is freed.
    clear();
    if (m_module)
        LoadableModule::free(m_module);
    m_module = nullptr;
}

void FaceKitFinder::clear()
{
    m_init = nullptr;
    m_uninit = nullptr;
    m_automation = nullptr;
}

int FaceKitFinder::CVInit(Handle *handle, const QString &callerFolder)
{
    if (!m_init)
        return -1;
    // The folder set on the finder wins over the caller's. The file name is appended directly, so
    // either must end in a separator.
    const QString programFolder = m_classifierFolder.isEmpty() ? callerFolder : m_classifierFolder;
    if (!programFolder.isEmpty()) {
        const QString classifier = programFolder + QStringLiteral(FACEKIT_CASCADE_FILE);
        if (!QFileInfo(classifier).isFile()) {
            if (m_notice)
                m_notice(classifier);
            else
                Utils::WriteLog(u"FaceKitFinder::CVInit", u"NO xml File: %s", classifier);
        }
    }
    return m_init(handle, programFolder.utf16() ? reinterpret_cast<const char16_t *>(programFolder.utf16()) : u"");
}

int FaceKitFinder::CVAutomation(Handle handle, const FacePicture *picture, int mode, FaceRect *face)
{
    if (!m_automation)
        return -1;
    // Passed on rather than answered here, so the library decides between -1 for a null handle and
    // -2 for a null picture.
    if (!picture)
        return m_automation(handle, nullptr, nullptr, mode, nullptr);
    // Zeroed, so type, planes and bits stay 0; the rows travel as their own argument.
    FaceKitPicture described{};
    described.width = picture->width;
    described.height = picture->height;
    described.bytesPerRow = picture->bytesPerRow;
    described.bitsPerPixel = picture->bitsPerPixel;
    int32_t rect[4] = {};
    if (face) {
        rect[0] = face->left;
        rect[1] = face->top;
        rect[2] = face->right;
        rect[3] = face->bottom;
    }
    // Without a face the library gets a null rectangle, which it refuses with -2 if a search is
    // asked for.
    const int result = m_automation(handle, &described, picture->rows, mode, face ? rect : nullptr);
    // A failed call or one that only stretches leaves the caller's rectangle as it was.
    if (result == 0 && face && (mode & FACEKIT_FIND_FACE))
        *face = FaceRect{rect[0], rect[1], rect[2], rect[3]};
    return result;
}

int FaceKitFinder::CVUninit(Handle handle)
{
    return m_uninit ? m_uninit(handle) : -1;
}
