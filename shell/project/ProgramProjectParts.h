#pragma once

// The project life cycle's parts as the program has them: design fields and bindings
// through the database manager, plug-in menus through the plug-in manager.

#include "ProjectParts.h"

class CPluginManager;
class CVantaDB;

class DatabaseFieldChecks : public DesignFieldChecks
{
public:
    explicit DatabaseFieldChecks(CVantaDB &database) : m_db(database) {}
    bool CheckVDZFieldInfo() override;
    bool SaveBindingInfo() override;
    bool RefreshFieldInfo() override;

private:
    CVantaDB &m_db;
};

class PluginManagerHost : public PluginHost
{
public:
    explicit PluginManagerHost(CPluginManager &plugins) : m_plugins(plugins) {}
    void RefreshPluginMenus() override;

private:
    CPluginManager &m_plugins;
};
