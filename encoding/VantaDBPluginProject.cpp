/*
 * Passes the project path and the five encoding switches straight through to the database object,
 * with no copy held here.
 */
#include "VantaDBPluginProject.h"

#include "database/CVantaDB.h"

QString VantaDBPluginProject::projectFile() const
{
    return m_database.m_projectFilePath;
}

EncodingSwitches VantaDBPluginProject::switches() const
{
    // Filled by position: the order must match magnetic, ic, rf, icPlugin, rfPlugin as setSwitches
    // reads them.
    return {m_database.m_magneticEncoding, m_database.m_icBySystemPlugin, m_database.m_rfBySystemPlugin,
            m_database.m_icByUserPlugin, m_database.m_rfByUserPlugin};
}

void VantaDBPluginProject::setSwitches(const EncodingSwitches &switches)
{
    m_database.m_magneticEncoding = switches.magnetic;
    m_database.m_icBySystemPlugin = switches.ic;
    m_database.m_rfBySystemPlugin = switches.rf;
    m_database.m_icByUserPlugin = switches.icPlugin;
    m_database.m_rfByUserPlugin = switches.rfPlugin;
}
