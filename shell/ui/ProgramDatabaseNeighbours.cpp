/*
 * Passes the card database's requests on to the global plug-in manager and to the frame's print
 * manager, which may be absent.
 */
#include "ProgramDatabaseNeighbours.h"

#include "database/RecordRowColours.h"
#include "encoding/CPluginManager.h"

QString ProgramDatabaseNeighbours::capturePluginName() const
{
    return thePluginManager.m_captureName;
}

void ProgramDatabaseNeighbours::setCapturePluginName(const QString &name)
{
    thePluginManager.m_captureName = name;
}

void ProgramDatabaseNeighbours::readPluginProfile(int kind, bool clearWhenEmpty)
{
    // Only the kind is filled in; it tells the manager which profile to read, and the info is
    // dropped after the call.
    EncInfo info;
    info.kind = kind;
    thePluginManager.ReadPluginProfile(&info, clearWhenEmpty);
}

void ProgramDatabaseNeighbours::writeDefaultProfile(IniFile &projectFile)
{
    thePluginManager.WriteDefaultProfile(projectFile);
}

int ProgramDatabaseNeighbours::jobStatusOfRecord(qint64 recordIndex)
{
    // Without a print manager each record counts as having no job.
    return m_printing ? m_printing->jobStatusOfRecord(recordIndex) : RecordRowColours::NoJob;
}
