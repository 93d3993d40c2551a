/*
 * Routes the calls of the design file code to the printer code, the main frame, the design view,
 * the magnetic port and the project life cycle. The last four are borrowed pointers that may be
 * null, so a call tests its pointer before using it. While no view is attached, the background
 * flags live in a small array here, one slot per side. Callers without a reference to the host
 * reach it through the pointer that install sets.
 */
#include "ProgramDesignFileHost.h"

#include "CMainFrame.h"
#include "FrameParts.h"

#include "foundation/ProgramLog.h"
#include "printer/CDevChasm.h"
#include "printer/CDocDevManager.h"
#include "printer/settings/PrinterSetupBuilds.h"
#include "shell/ribbon/ui/ProgramRibbon.h"

#include <atomic>
#include <utility>

namespace {

// Borrowed, and not cleared when the host is destroyed: install(nullptr) has to come first.
std::atomic<ProgramDesignFileHost *> g_host{nullptr};

// The window's show state as the design file stores it.
constexpr int kShowNormal = 1;
constexpr int kShowMaximized = 3;

} // namespace

ProgramDesignFileHost::ProgramDesignFileHost(CMainFrame *frame, ProjectLifeCycle *projects)
    : m_frame(frame), m_projects(projects)
{
}

ProgramDesignFileHost *ProgramDesignFileHost::installed()
{
    return g_host.load();
}

void ProgramDesignFileHost::install(ProgramDesignFileHost *host)
{
    g_host.store(host);
}

void ProgramDesignFileHost::missing(bool &logged, const char16_t *part) const
{
    // The exchange sets the flag and returns its old value, so the first call logs and later ones
    // return here. The flag is never reset: a port attached and then removed again is not reported
    // a second time.
    if (std::exchange(logged, true))
        return;
    Utils::WriteLog(u"ProgramDesignFileHost", u"NO %s ATTACHED :: its part of the design is kept as it is", part);
}

void ProgramDesignFileHost::convertPrinterSetup(PrinterSetupConverter which, const QByteArray &oldData,
                                                DocDevMode &record)
{
    ConvertPrinterSetup(which, oldData, record);
}

int ProgramDesignFileHost::verifyDriver(const QString &deviceName)
{
    return CDevChasm::VerifyDriver(deviceName);
}

void ProgramDesignFileHost::setDocDev(const DocDevMode &record)
{
    g_docDevManager.SetDocDev(record);
}

void ProgramDesignFileHost::applySdkConfig42(int drawTextOption)
{
    ApplySdkConfig42(drawTextOption);
}

void ProgramDesignFileHost::setMagSettingsToDocDev(DocDevMode &record)
{
    if (m_magnetic)
        m_magnetic->setMagSettingsToDocDev(record);
    else
        missing(m_magneticLogged, u"MAGNETIC SETTINGS");
}

void ProgramDesignFileHost::getMagSettingsFromDocDev(const DocDevMode &record)
{
    if (m_magnetic)
        m_magnetic->getMagSettingsFromDocDev(record);
    else
        missing(m_magneticLogged, u"MAGNETIC SETTINGS");
}

void ProgramDesignFileHost::updateTabForId()
{
    if (m_frame && m_frame->programRibbon())
        m_frame->programRibbon()->updateTabForId();
}

FrameWindowPlacement ProgramDesignFileHost::frameWindowPlacement() const
{
    if (!m_frame)
        return {};
    const SavedPlacement &saved = m_frame->savedPlacement();
    // Only two states are passed on: 3 when the saved placement is maximized, otherwise 1.
    return {saved.rect, saved.isMax ? kShowMaximized : kShowNormal};
}

void ProgramDesignFileHost::setFrameWindowPlacement(const FrameWindowPlacement &placement)
{
    // Any state other than 3 is stored as not maximized, so a 2 read from a design comes back as
    // 1.
    if (m_frame)
        m_frame->setSavedPlacement({placement.state == kShowMaximized ? 1 : 0, placement.rect});
}

int ProgramDesignFileHost::currentSide() const
{
    if (m_view)
        return m_view->currentSide();
    missing(m_viewLogged, u"DESIGN VIEW");
    return 0;
}

bool ProgramDesignFileHost::isBackgroundImageMode(int side) const
{
    // No view means no background mode; unlike currentSide, this is not logged.
    return m_view && m_view->isBackgroundImageMode(side);
}

void ProgramDesignFileHost::switchBackgroundModeOff()
{
    if (m_view)
        m_view->switchBackgroundModeOff();
}

void ProgramDesignFileHost::sendViewCommand(int commandId)
{
    if (m_view)
        m_view->sendViewCommand(commandId);
    else
        missing(m_viewLogged, u"DESIGN VIEW");
}

int ProgramDesignFileHost::backgroundVisible(int side) const
{
    if (m_view)
        return m_view->backgroundVisible(side);
    missing(m_viewLogged, u"DESIGN VIEW");
    // Sides 0 to 3 give the flag kept by setBackgroundVisible, 0 if none was set; side -1 or 4
    // also gives 0 instead of reading outside the array.
    return side >= 0 && side < int(m_backgroundVisible.size()) ? m_backgroundVisible[size_t(side)] : 0;
}

void ProgramDesignFileHost::setBackgroundVisible(int side, int visible)
{
    if (m_view) {
        m_view->setBackgroundVisible(side, visible);
        return;
    }
    missing(m_viewLogged, u"DESIGN VIEW");
    if (side >= 0 && side < int(m_backgroundVisible.size()))
        m_backgroundVisible[size_t(side)] = visible;
}

void ProgramDesignFileHost::initialUpdate()
{
    if (m_view)
        m_view->initialUpdate();
    else
        missing(m_viewLogged, u"DESIGN VIEW");
    // The frame is told after the view has updated, and also when there is no view.
    if (m_frame)
        m_frame->designReplaced();
}

QString ProgramDesignFileHost::takeStartupFileName()
{
    // Taking the name leaves an empty one behind, so a second call does not return the same file
    // again.
    return std::exchange(m_startupFileName, QString());
}

bool ProgramDesignFileHost::openProject(const QString &path)
{
    if (!m_projects) {
        Utils::WriteLog(u"ProgramDesignFileHost::openProject", u"no project life cycle attached: %s not opened", path);
        return false;
    }
    return m_projects->openProject(path);
}
