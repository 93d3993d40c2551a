#pragma once

// The plug-in manager's view of the program's project: the project file and the
// encoding switches of the project and card-database manager.

#include "PluginProject.h"

class CVantaDB;

class VantaDBPluginProject : public PluginProject
{
public:
    explicit VantaDBPluginProject(CVantaDB &database) : m_database(database) {}

    QString projectFile() const override;
    EncodingSwitches switches() const override;
    void setSwitches(const EncodingSwitches &switches) override;

private:
    CVantaDB &m_database;
};
