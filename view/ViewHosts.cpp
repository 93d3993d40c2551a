/*
 * Four adapters pass questions and commands from the card model, the editing code, the design file
 * and the property pane on to one view model. They hold only a reference to it, so it must outlive
 * them, and answers are fetched at each call instead of being cached here. Side numbers from
 * callers are checked before they index the per-side arrays of background editing and visibility.
 */
#include "ViewHosts.h"

#include "DesignViewModel.h"

#include "document/CardRenderer.h"
#include "document/DesignState.h"
#include "document/TextMeasurer.h"
#include "document/designfile/CDDoc.h"
#include "document/designfile/DesignSelection.h"

#include "foundation/settings/RegistryOptions.h"

namespace {
constexpr int BackgroundImageCommand = 1313;
// Guards the array accesses below; a side outside the range reads as off or 0, and a visibility
// write to it is ignored.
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
    // Returned by value, so a caller changing its copy does not alter the view's defaults.
    return m_view.defaults.text;
}

int ViewModelEnvironment::paperOrientation() const
{
    // Only 1 is passed through; whatever else the printer record holds counts as 2.
    return m_view.state().DocDevModeRecord.orientation() == 1 ? 1 : 2;
}

int ViewModelEnvironment::textOption() const
{
    // Read from the shared options at each call, so a toggle made by the ribbon commands shows in
    // the next answer.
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
    // Stored as 0 or 1, in the same array that the design file port reads and writes as plain
    // integers.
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
    // The selection lives in the design state, so the change is made there and not in this host.
    DesignSelection::AddToSelection(m_view.state(), obj, primary);
}

void ViewEditingHost::removeFromSelection(CWObj *obj)
{
    DesignSelection::RemoveFromSelection(m_view.state(), obj);
}

int ViewDesignFilePort::currentSide() const
{
    return m_view.currentSide();
}

bool ViewDesignFilePort::isBackgroundImageMode(int side) const
{
    return validSide(side) && m_view.BackgroundEditMode[std::size_t(side)] != 0;
}

void ViewDesignFilePort::switchBackgroundModeOff()
{
    // Goes through all the sides, not just the current one, and calls the view only for those that
    // are editing their background.
    for (int side = 0; side < CardSide::Count; ++side)
        if (m_view.BackgroundEditMode[std::size_t(side)])
            m_view.SetBackgroundMode(side, false);
}

void ViewDesignFilePort::sendViewCommand(int commandId)
{
    // The background-image toggle, sent while the current side edits its background.
    if (commandId == BackgroundImageCommand)
        m_view.SetBackgroundMode(m_view.currentSide(), false);
}

int ViewDesignFilePort::backgroundVisible(int side) const
{
    return validSide(side) ? m_view.BackgroundShown[std::size_t(side)] : 0;
}

void ViewDesignFilePort::setBackgroundVisible(int side, int visible)
{
    // The integer is kept as given, unlike in ViewEditingHost, which reduces it to 0 or 1.
    if (validSide(side))
        m_view.BackgroundShown[std::size_t(side)] = visible;
}

void ViewDesignFilePort::initialUpdate()
{
    // Does nothing until setInitialUpdate() has supplied a callback.
    if (m_initialUpdate)
        m_initialUpdate();
}

const DesignState &ViewPaneContext::design() const
{
    // A reference to the view's own state, so the pane sees later changes without asking again.
    return m_view.state();
}

int ViewPaneContext::currentSide() const
{
    return m_view.currentSide();
}

int ViewPaneContext::sidePanels() const
{
    return m_view.allowedPanels(m_view.currentSide());
}

bool ViewPaneContext::backgroundEditing() const
{
    const int side = m_view.currentSide();
    // Bounded by the array's own size, so an out-of-range current side counts as not editing.
    return side >= 0 && side < int(m_view.BackgroundEditMode.size()) && m_view.BackgroundEditMode[std::size_t(side)] != 0;
}
