/*
 * Carries magnetic settings between the card database and a printer settings record. Both
 * directions first copy the device manager's device type into the database, and end by handing the
 * resulting record to the device manager.
 */
#include "ProgramMagneticSettings.h"

#include "database/CVantaDB.h"
#include "document/DesignState.h"
#include "printer/CDocDevManager.h"

void ProgramMagneticSettings::setMagSettingsToDocDev(DocDevMode &record)
{
    m_database.m_documentDeviceType = g_docDevManager.m_documentDeviceType;
    m_database.SetMagSettingsToDocDev(DesignState::current(), record);
    g_docDevManager.SetDocDev(record);
}

void ProgramMagneticSettings::getMagSettingsFromDocDev(const DocDevMode &record)
{
    m_database.m_documentDeviceType = g_docDevManager.m_documentDeviceType;
    DesignState &design = DesignState::current();
    // The caller's record is const, so the database works on a copy.
    DocDevMode stored = record;
    m_database.GetMagSettingsFromDocDev(design, stored);
    // The design's own record takes the defaults and the encoding mask too.
    if (&record == &design.DocDevModeRecord)
        design.DocDevModeRecord = stored;
    g_docDevManager.SetDocDev(stored);
}
