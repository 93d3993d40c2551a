#pragma once

// The card database's magnetic settings behind the design file host: the program's
// design is the current design state, its printer settings go to the device manager.

#include "ProgramDesignFileHost.h"

class CVantaDB;

class ProgramMagneticSettings : public MagneticSettingsPort
{
public:
    explicit ProgramMagneticSettings(CVantaDB &database) : m_database(database) {}

    void setMagSettingsToDocDev(DocDevMode &record) override;
    void getMagSettingsFromDocDev(const DocDevMode &record) override;

private:
    CVantaDB &m_database;
};
