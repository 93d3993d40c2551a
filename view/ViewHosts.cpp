#include "ViewHosts.h"

#include "DesignViewModel.h"

#include "document/CardRenderer.h"
#include "document/DesignState.h"
#include "document/TextMeasurer.h"
#include "document/designfile/CDDoc.h"
#include "document/designfile/DesignSelection.h"

#include "foundation/ProgramLog.h"
#include "shell/core/RegistryOptions.h"

namespace {
constexpr int BackgroundImageCommand = 1313;
bool validSide(int side)
{
    return side >= 0 && side < CardSide::Count;
}
} // namespace

int ViewModelEnvironment::currentSide() const
{
    return m_view.currentSide();
}

bool ViewModelEnvironment::isBackgroundMode(int side) const
{
    return validSide(side) && m_view.BackgroundEditMode[std::size_t(side)] != 0;
}

TextDefaults ViewModelEnvironment::textDefaults() const
{
    return m_view.defaults.text;
}

int ViewModelEnvironment::paperOrientation() const
{
    return m_view.state().DocDevModeRecord.orientation() == 1 ? 1 : 2;
}

int ViewModelEnvironment::textOption() const
{
    return int(RegistryOptions::instance().options().textOption);
}

int ViewModelEnvironment::barcodeSizeByFrame() const
{
    return int(RegistryOptions::instance().options().barcodeSizeByFrame);
}

int ViewEditingHost::currentSide() const
{
    return m_view.currentSide();
}

bool ViewEditingHost::isBackgroundMode(int side) const
{
    return validSide(side) && m_view.BackgroundEditMode[std::size_t(side)] != 0;
}

void ViewEditingHost::setBackgroundMode(int side, bool on)
{
    m_view.SetBackgroundMode(side, on);
}

void ViewEditingHost::setBackgroundVisible(int side, bool visible)
{
    if (validSide(side))
        m_view.BackgroundShown[std::size_t(side)] = visible ? 1 : 0;
}

TextDefaults ViewEditingHost::textDefaults() const
{
    return m_view.defaults.text;
}

DrawingDefaults ViewEditingHost::drawingDefaults() const
{
    return m_view.defaults.drawing;
}

const TextMeasurer &ViewEditingHost::textMeasurer() const
{
    return TextMeasurer::standard();
}

void ViewEditingHost::redraw()
{
    m_view.fullRedraw();
}

SIZE ViewEditingHost::cardSize() const
{
    const QSize size = m_view.cardSize();
    return SIZE{size.width(), size.height()};
}

int ViewEditingHost::defaultPanel(int side) const
{
    return m_view.document().GetDefaultPanel(side);
}

void ViewEditingHost::addToSelection(CWObj *obj, bool primary)
{
    DesignSelection::AddToSelection(m_view.state(), obj, primary);
}

void ViewEditingHost::removeFromSelection(CWObj *obj)
{
    DesignSelection::RemoveFromSelection(m_view.state(), obj);
}

void ViewDesignFileHost::missing(QStringView what) const
{
    Utils::WriteLog(u"ViewDesignFileHost", u"no printer control in this build: %s left as stored", what);
}

void ViewDesignFileHost::convertPrinterSetup(PrinterSetupConverter which, const QByteArray &oldData,
                                             DocDevMode &record)
{
    if (m_printer)
        m_printer->convertPrinterSetup(which, oldData, record);
    else
        missing(u"old printer block");
}

int ViewDesignFileHost::verifyDriver(const QString &deviceName)
{
    return m_printer ? m_printer->verifyDriver(deviceName) : 0;
}

void ViewDesignFileHost::setDocDev(const DocDevMode &record)
{
    if (m_printer)
        m_printer->setDocDev(record);
    else
        missing(u"device manager");
}

void ViewDesignFileHost::applySdkConfig42(int drawTextOption)
{
    if (m_printer)
        m_printer->applySdkConfig42(drawTextOption);
    else
        missing(u"draw text option");
}

void ViewDesignFileHost::setMagSettingsToDocDev(DocDevMode &record)
{
    if (m_printer)
        m_printer->setMagSettingsToDocDev(record);
}

void ViewDesignFileHost::getMagSettingsFromDocDev(const DocDevMode &record)
{
    if (m_printer)
        m_printer->getMagSettingsFromDocDev(record);
}

void ViewDesignFileHost::updateTabForId()
{
    if (m_printer)
        m_printer->updateTabForId();
}

FrameWindowPlacement ViewDesignFileHost::frameWindowPlacement() const
{
    return m_printer ? m_printer->frameWindowPlacement() : m_placement;
}

void ViewDesignFileHost::setFrameWindowPlacement(const FrameWindowPlacement &placement)
{
    if (m_printer)
        m_printer->setFrameWindowPlacement(placement);
    else
        m_placement = placement;
}

int ViewDesignFileHost::currentSide() const
{
    return m_view.currentSide();
}

bool ViewDesignFileHost::isBackgroundImageMode(int side) const
{
    return validSide(side) && m_view.BackgroundEditMode[std::size_t(side)] != 0;
}

void ViewDesignFileHost::switchBackgroundModeOff()
{
    for (int side = 0; side < CardSide::Count; ++side)
        if (m_view.BackgroundEditMode[std::size_t(side)])
            m_view.SetBackgroundMode(side, false);
}

void ViewDesignFileHost::sendViewCommand(int commandId)
{
    // The background-image toggle, sent while the current side edits its background.
    if (commandId == BackgroundImageCommand)
        m_view.SetBackgroundMode(m_view.currentSide(), false);
}

int ViewDesignFileHost::backgroundVisible(int side) const
{
    return validSide(side) ? m_view.BackgroundShown[std::size_t(side)] : 0;
}

void ViewDesignFileHost::setBackgroundVisible(int side, int visible)
{
    if (validSide(side))
        m_view.BackgroundShown[std::size_t(side)] = visible;
}

void ViewDesignFileHost::initialUpdate()
{
    if (m_initialUpdate)
        m_initialUpdate();
}

bool ViewDesignFileHost::openProject(const QString &path)
{
    return m_openProject && m_openProject(path);
}
