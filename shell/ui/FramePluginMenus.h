#pragma once

// The ribbon's plug-in popups of the database tab as the plug-in manager fills them:
// capture (2211) and signature (2331) plug-ins, which exclude each other, and the
// contact (2208) and contactless (2209) encoding plug-ins beside their built-in
// encoder buttons (1188, 1410). The frame keeps the items' and popups' check marks and
// answers the items' commands (60000-60399): the choice becomes the selected plug-in,
// the encoding switches follow and the project file is written.

#include "encoding/PluginProject.h"

#include <QHash>
#include <QString>

#include <functional>

class CPluginManager;
class RibbonBar;
class RibbonControl;

class FramePluginMenus : public PluginMenus
{
public:
    static constexpr int FirstCommand = 60000, LastCommand = 60399;

    FramePluginMenus(RibbonBar &bar, CPluginManager &plugins);

    // Opens the encoding field dialog of a kind (1 contact, 2 contactless) once one exists.
    void setEncodingFieldDialog(std::function<void(int kind)> open) { m_openFields = std::move(open); }

    // PluginMenus
    void clearPopup(int popupId) override;
    void addPopupItem(int popupId, int commandId, const QString &caption) override;
    void checkPluginItem(int popupId, int commandId, bool check) override { CheckPluginItem(popupId, commandId, check); }
    void setPopupChecked(int popupId, bool checked) override;
    void uncheckPopupItems(int popupId) override { UncheckPopupItems(popupId); }

    // A plug-in item's command.
    void OnPluginCommand(int commandId);
    // The check of a plug-in item with the switches and the selected name it stands
    // for; 0 when the item has no caption.
    int CheckPluginItem(int popupId, int commandId, bool check);
    // 1, or 0 for a control that is no popup or button of these.
    int UncheckPopupItems(int popupId);
    void UncheckPopupItem(int popupId, int commandId);
    // Checks the item and its popup; the item's caption, empty when there is no such item.
    QString CheckPopupItem(int popupId, int commandId);

    bool isItemChecked(int commandId) const { return m_checked.value(commandId, false); }
    bool isPopupChecked(int popupId) const;

private:
    RibbonControl *control(int id) const;
    RibbonControl *item(int popupId, int commandId) const;
    void show(int popupId);

    RibbonBar &m_bar;
    CPluginManager &m_plugins;
    // The checks the frame keeps; a click on a checkable item toggles it before its
    // command runs, so the shown state is put back from here.
    QHash<int, bool> m_checked;
    std::function<void(int)> m_openFields;
};
