/*
 * Maintains the checkable items of the plug-in popups and turns a click on one into a plug-in
 * choice. m_checked, keyed by command id, holds the real check state, and show() copies it onto
 * the controls, so a change goes into the map first. OnPluginCommand picks the popup and plug-in
 * kind from the id range, and CheckPluginItem then updates the encoding switches, the saved
 * profile and the checks.
 */
#include "FramePluginMenus.h"

#include "encoding/CPluginManager.h"
#include "encoding/EncInfo.h"
#include "foundation/ProgramLog.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"

#include <QAction>

namespace {

bool isPopup(int id)
{
    return id == PluginMenus::CapturePopup || id == PluginMenus::SignaturePopup || id == PluginMenus::ContactPopup
        || id == PluginMenus::ContactlessPopup;
}

PluginEntry *entryWithCommand(PluginList &list, int commandId)
{
    // Only the first count entries are searched, and the pointer returned refers into the list
    // itself.
    for (int i = 0; i < list.count; ++i)
        if (list.entries[std::size_t(i)].commandId == commandId)
            return &list.entries[std::size_t(i)];
    return nullptr;
}

} // namespace

FramePluginMenus::FramePluginMenus(RibbonBar &bar, CPluginManager &plugins) : m_bar(bar), m_plugins(plugins) {}

RibbonControl *FramePluginMenus::control(int id) const
{
    // Several controls can share an id; the first one that has a widget is used.
    for (RibbonControl *c : m_bar.findControls(id))
        if (c->widget())
            return c;
    return nullptr;
}

RibbonControl *FramePluginMenus::item(int popupId, int commandId) const
{
    RibbonControl *popup = control(popupId);
    if (!popup)
        return nullptr;
    for (RibbonControl *child : popup->menuControls())
        if (child->id() == commandId)
            return child;
    return nullptr;
}

void FramePluginMenus::show(int popupId)
{
    // An item without an entry in m_checked is shown unchecked.
    if (RibbonControl *popup = control(popupId))
        for (RibbonControl *child : popup->menuControls())
            child->setChecked(m_checked.value(child->id(), false));
}

bool FramePluginMenus::isPopupChecked(int popupId) const
{
    const RibbonControl *popup = control(popupId);
    return popup && popup->isChecked();
}

void FramePluginMenus::clearPopup(int popupId)
{
    RibbonControl *popup = control(popupId);
    if (!popup)
        return;
    // The ids are read from the menu's children, so their checks must be dropped before the menu
    // is cleared.
    for (RibbonControl *child : popup->menuControls())
        m_checked.remove(child->id());
    popup->clearMenu();
}

void FramePluginMenus::addPopupItem(int popupId, int commandId, const QString &caption)
{
    RibbonControl *popup = control(popupId);
    if (!popup || !popup->menu())
        return;
    RibbonControl *added = popup->addMenuControl(commandId);
    added->setCaption(caption);
    // The frame keeps its check; no update pass touches it.
    added->setFlags(added->flags() | Ribbon::ManualUpdate);
    added->setCheckable(true);
    added->setEnabled(true);
    // A new item starts unchecked, even if its id had a check before.
    m_checked.insert(commandId, false);
}

void FramePluginMenus::setPopupChecked(int popupId, bool checked)
{
    if (RibbonControl *popup = control(popupId)) {
        popup->setCheckable(true);
        popup->setChecked(checked);
    }
}

int FramePluginMenus::UncheckPopupItems(int popupId)
{
    RibbonControl *popup = control(popupId);
    if (!popup)
        return 0;
    for (RibbonControl *child : popup->menuControls())
        m_checked.insert(child->id(), false);
    show(popupId);
    if (popup->isCheckable())
        popup->setChecked(false);
    // The result tells whether the id is one of the known popups or buttons; the checks are
    // cleared for other ids too.
    return isPopup(popupId) || popupId == ContactButton || popupId == ContactlessButton ? 1 : 0;
}

void FramePluginMenus::UncheckPopupItem(int popupId, int commandId)
{
    if (item(popupId, commandId))
        m_checked.insert(commandId, false);
    show(popupId);
    // The popup loses its own check even when another of its items stays checked.
    setPopupChecked(popupId, false);
}

QString FramePluginMenus::CheckPopupItem(int popupId, int commandId)
{
    RibbonControl *found = item(popupId, commandId);
    // An empty caption tells CheckPluginItem that the item was not found, which it answers with 0.
    if (!found)
        return QString();
    m_checked.insert(commandId, true);
    show(popupId);
    setPopupChecked(popupId, true);
    return found->caption();
}

int FramePluginMenus::CheckPluginItem(int popupId, int commandId, bool check)
{
    EncodingSwitches switches = m_plugins.switches();
    if (popupId == ContactPopup || popupId == ContactlessPopup) {
        // All items are cleared first, so at most one plug-in per popup stays checked; the switch
        // then records whether one is in use.
        UncheckPopupItems(popupId);
        (popupId == ContactPopup ? switches.icPlugin : switches.rfPlugin) = check ? 1 : 0;
        m_plugins.setSwitches(switches);
    } else if (popupId == CapturePopup || popupId == SignaturePopup) {
        // One capture plug-in at a time, from either popup.
        if (check) {
            // Both popups are cleared because they share m_captureName. Checking an item in
            // SignaturePopup therefore also clears CapturePopup.
            UncheckPopupItems(popupId);
            UncheckPopupItems(popupId == CapturePopup ? SignaturePopup : CapturePopup);
        } else {
            UncheckPopupItem(popupId, commandId);
            m_plugins.WriteDefaultProfile();
            return 1;
        }
    }
    m_plugins.WriteDefaultProfile();
    if (!check)
        return 1;
    const QString caption = CheckPopupItem(popupId, commandId);
    if (caption.isEmpty())
        return 0;
    if (commandId >= 60000 && commandId <= 60199)
        m_plugins.m_captureName = caption;
    else if (commandId >= 60200 && commandId <= 60299)
        m_plugins.m_icName = caption;
    else if (commandId >= 60300 && commandId <= 60399)
        m_plugins.m_rfName = caption;
    return 1;
}

void FramePluginMenus::OnPluginCommand(int commandId)
{
    if (commandId >= 60000 && commandId <= 60199) {
        const bool capture = commandId <= 60099;
        // Ids 60000 to 60099 are looked up in m_defaultList and belong to CapturePopup; 60150, for
        // example, is looked up in m_userList and belongs to SignaturePopup.
        if (PluginEntry *entry = entryWithCommand(capture ? m_plugins.m_defaultList : m_plugins.m_userList, commandId))
            m_plugins.m_captureName = entry->name;
        CheckPluginItem(capture ? CapturePopup : SignaturePopup, commandId, true);
        return;
    }
    if (commandId < 60200 || commandId > LastCommand) {
        return;
    }
    const bool contact = commandId <= 60299;
    const int popupId = contact ? ContactPopup : ContactlessPopup;
    const int kind = contact ? EncInfo::KindContact : EncInfo::KindContactless;
    // Taken from the map, which a click on the control does not change, so it tells whether this
    // plug-in was already chosen.
    const bool wasChecked = m_checked.value(commandId, false);
    if (PluginEntry *entry = entryWithCommand(m_plugins.m_userList, commandId)) {
        QString &selected = contact ? m_plugins.m_icName : m_plugins.m_rfName;
        // The comparison must precede the assignment below: only a change to a different plug-in
        // clears the old profile and choice keys for this kind.
        if (entry->name != selected) {
            m_plugins.ClearDefaultProfile(kind, true);
            m_plugins.ResetPluginChoiceKeys(kind);
        }
        selected = entry->name;
    }
    if (!wasChecked) {
        EncodingSwitches switches = m_plugins.switches();
        (contact ? switches.ic : switches.rf) = 0;
        // Stored before CheckPluginItem fetches its own copy of the switches; stored afterwards,
        // this copy would overwrite the plug-in switch set there. For 60310 the result is rf 0 and
        // rfPlugin 1.
        m_plugins.setSwitches(switches);
        CheckPluginItem(popupId, commandId, true);
    }
    // The click toggled the item; what the frame keeps is shown again.
    show(popupId);
    // The field dialog is asked for on each click, also when the plug-in was already checked.
    if (m_openFields)
        m_openFields(kind);
    else
        Utils::WriteLog(u"CMainFrame::OnPluginCommand", u"no record pane has attached its encoding field dialog");
}
