#pragma once

// The plug-in manager's surroundings for tests: a project with a file and switches,
// and popups that record what they were given.

#include "encoding/CPluginManager.h"
#include "encoding/PluginProject.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// An input or output item with a name and a value.
inline EncField item(const QString &name, const QString &value = {})
{
    EncField field;
    field.name = name;
    field.value = value;
    return field;
}

class FakeProject : public PluginProject
{
public:
    explicit FakeProject(QString file) : m_file(std::move(file)) {}
    QString projectFile() const override { return m_file; }
    EncodingSwitches switches() const override { return m_switches; }
    void setSwitches(const EncodingSwitches &switches) override { m_switches = switches; }

    QString m_file;
    EncodingSwitches m_switches;
};

class FakeMenus : public PluginMenus
{
public:
    struct Item
    {
        int id;
        QString caption;
        bool checked;
    };
    void clearPopup(int popupId) override { items[popupId].clear(); }
    void addPopupItem(int popupId, int commandId, const QString &caption) override
    {
        items[popupId].push_back({commandId, caption, false});
    }
    void checkPluginItem(int popupId, int commandId, bool check) override
    {
        for (Item &item : items[popupId]) {
            if (item.id == commandId)
                item.checked = check;
        }
    }
    void setPopupChecked(int popupId, bool checked) override { popupChecked[popupId] = checked; }
    void uncheckPopupItems(int popupId) override
    {
        unchecked.push_back(popupId);
        for (Item &item : items[popupId])
            item.checked = false;
        popupChecked[popupId] = false;
    }

    std::map<int, std::vector<Item>> items;
    std::map<int, bool> popupChecked;
    std::vector<int> unchecked;
};

// The manager of the program, reset before and after a test.
class ScopedPluginManager
{
public:
    ScopedPluginManager() { thePluginManager.reset(); }
    ~ScopedPluginManager() { thePluginManager.reset(); }
    CPluginManager &operator*() const { return thePluginManager; }
    CPluginManager *operator->() const { return &thePluginManager; }
};
