/*
 * Plain forwarding: each check hands back the database's own result unchanged, and both adapters
 * keep references, so their targets must outlive them.
 */
#include "ProgramProjectParts.h"

#include "database/CVantaDB.h"
#include "encoding/CPluginManager.h"

bool DatabaseFieldChecks::CheckVDZFieldInfo()
{
    return m_db.CheckVDZFieldInfo();
}

bool DatabaseFieldChecks::SaveBindingInfo()
{
    return m_db.SaveBindingInfo();
}

bool DatabaseFieldChecks::RefreshFieldInfo()
{
    return m_db.RefreshFieldInfo();
}

void PluginManagerHost::RefreshPluginMenus()
{
    m_plugins.RefreshPluginMenus();
}
