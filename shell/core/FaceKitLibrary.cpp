/*
 * Loads the face detection library at run time and hands out its three entry points, which are
 * either all set or all null once load or free has returned.
 */
#include "FaceKitLibrary.h"

#include "foundation/ProgramLog.h"

FaceKitLibrary &FaceKitLibrary::instance()
{
    static FaceKitLibrary library;
    return library;
}

FaceKitLibrary::~FaceKitLibrary()
{
    // A process-wide instance outlives the event loop; the library is unloaded by the
    // system at exit, not from a static destructor.
    m_library.setFileName(QString());
}

bool FaceKitLibrary::load(const QString &libraryPath)
{
    // The previous library goes first, so a failed load leaves nothing bound, not even the old
    // entry points.
    free();
    m_library.setFileName(libraryPath);
    if (!m_library.load()) {
        Utils::WriteLog(u"CMainFrame::OnCreate", u"facekit not loaded: %s", m_library.errorString());
        return false;
    }
    m_init = reinterpret_cast<CVInitFunction>(m_library.resolve("CVInit"));
    m_uninit = reinterpret_cast<CVUninitFunction>(m_library.resolve("CVUninit"));
    m_automation = reinterpret_cast<CVAutomationFunction>(m_library.resolve("CVAutomation"));
    // A missing name resolves to null, so one check covers all three look-ups.
    if (!isBound()) {
        Utils::WriteLog(u"CMainFrame::OnCreate", u"facekit lacks an entry point: %s", libraryPath);
        free();
        return false;
    }
    return true;
}

void FaceKitLibrary::free()
{
    // The pointers are cleared first, as they would dangle once the code is unmapped.
    clear();
    if (m_library.isLoaded())
        m_library.unload();
}

void FaceKitLibrary::clear()
{
    m_init = nullptr;
    m_uninit = nullptr;
    m_automation = nullptr;
}
