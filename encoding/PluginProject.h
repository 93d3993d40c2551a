#pragma once

// What the plug-in manager asks of the program around it: the open project (its file
// and its encoding switches) and the ribbon's four plug-in popups. The program installs
// the real ones; tests install their own.

#include <QString>

// The project's encoding switches: magnetic, the built-in contact and contactless
// encoders, and encoding by a contact or contactless plug-in.
struct EncodingSwitches
{
    int magnetic = 0;
    int ic = 0;
    int rf = 0;
    int icPlugin = 0;
    int rfPlugin = 0;

    bool anyOn() const { return magnetic || ic || rf || icPlugin || rfPlugin; }
    friend bool operator==(const EncodingSwitches &, const EncodingSwitches &) = default;
};

class PluginProject
{
public:
    virtual ~PluginProject() = default;
    // The open project's file (INI); empty when no project is open.
    virtual QString projectFile() const = 0;
    virtual EncodingSwitches switches() const = 0;
    virtual void setSwitches(const EncodingSwitches &switches) = 0;
};

// The ribbon's plug-in popups, named by their control ids.
class PluginMenus
{
public:
    static constexpr int CapturePopup = 2211;
    static constexpr int SignaturePopup = 2331;
    static constexpr int ContactPopup = 2208;
    static constexpr int ContactlessPopup = 2209;
    static constexpr int ContactButton = 1188;
    static constexpr int ContactlessButton = 1410;

    virtual ~PluginMenus() = default;
    // Removes every item of the popup.
    virtual void clearPopup(int popupId) = 0;
    // Appends an enabled item.
    virtual void addPopupItem(int popupId, int commandId, const QString &caption) = 0;
    // Sets an item's check (the frame keeps the popups' own checks and the switches).
    virtual void checkPluginItem(int popupId, int commandId, bool check) = 0;
    // Shows or clears the popup's own check mark.
    virtual void setPopupChecked(int popupId, bool checked) = 0;
    // Clears the check of every item of the popup (or of a button) and its own.
    virtual void uncheckPopupItems(int popupId) = 0;
};
