#pragma once

// Points every QSettings of the test at a temporary folder, so no test reads or
// writes the operator's own registry profile.

#include "TempFolder.h"

#include "foundation/RegistryStore.h"

#include <QSettings>

class ProfileScope
{
public:
    ProfileScope()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.path());
    }
    ~ProfileScope()
    {
        // What the window handed over is written into this profile, not the next test's.
        RegistryStore::finishWrites();
        // Still inside the (now removed) temporary folder: never the real profile.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    }
    QString path() const { return m_folder.path(); }

private:
    TempFolder m_folder;
};
