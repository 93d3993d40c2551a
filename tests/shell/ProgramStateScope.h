#pragma once

// The program's process-wide state pointed at a test's own program folder for the life
// of the object: that folder and its tmp/ as the program and temporary folders, fresh
// registry options, no card database or project open, not busy. All of it is put back at
// the end, so the next test starts as the program does.

#include "database/CVantaDB.h"
#include "printer/CDocDevManager.h"
#include "foundation/settings/RegistryOptions.h"

#include "foundation/Places.h"
#include "foundation/texts/BusyState.h"

#include <QDir>
#include <QString>

class ProgramStateScope
{
public:
    explicit ProgramStateScope(const QString &programFolder)
    {
        const QString temporary = QDir(programFolder).filePath(QStringLiteral("tmp"));
        QDir().mkpath(temporary);
        Places::setProgramFolderForTests(programFolder);
        Places::setTempFolderForTests(temporary);
        RegistryOptions::instance().resetForTests();
        theVantaDB.reset();
        g_docDevManager.reset();
        BusyState::instance().resetForTests();
    }
    ~ProgramStateScope()
    {
        theVantaDB.reset();
        g_docDevManager.reset();
        RegistryOptions::instance().resetForTests();
        Places::setTempFolderForTests(QString());
        Places::setProgramFolderForTests(QString());
    }
    ProgramStateScope(const ProgramStateScope &) = delete;
    ProgramStateScope &operator=(const ProgramStateScope &) = delete;
};
