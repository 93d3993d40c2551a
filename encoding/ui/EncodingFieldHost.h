#pragma once

// What the encoding field dialog needs of the open project besides the plug-in
// manager: the card table's text fields, saving the project file, and the ribbon's
// encoding popups. The database workspace implements it; tests use a fake.

#include <QStringList>

class PluginMenus;

class EncodingFieldHost
{
public:
    virtual ~EncodingFieldHost() = default;
    // The text fields of the project's card table in table order (no picture fields).
    virtual QStringList textFields() const = 0;
    virtual bool saveProjectFile() = 0;
    // The ribbon's plug-in popups and encoder buttons; may be null.
    virtual PluginMenus *menus() = 0;
};
