#pragma once

// A program folder of its own for printer tests: copies of the simulated SDK libraries
// with a device file written by the test, bound into the global tables, and the spooler
// reading the same device file with the simulated drivers installed from that folder.

#include "printer/SdkTables.h"

#include "foundation/Places.h"
#include "foundation/ProgramLog.h"
#include "simulators/spooler/Spooler.h"

#include "TempFolder.h"
#include "TestPaths.h"

#include <QFile>

#include <gtest/gtest.h>

class SimProgramFolder
{
public:
    // simulatorKeys: further lines of the [Simulator] section ("Faults=...").
    explicit SimProgramFolder(const QByteArray &deviceFile, const QByteArray &simulatorKeys = {})
    {
        for (const QString &library : {SdkTables::vantaComm2FileName(), SdkTables::vantaComm60FileName()})
            EXPECT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/") + library, m_folder.file(library)));
        m_folder.write(QStringLiteral("PrinterSim.ini"),
                       "[Simulator]\nJournal=" + QFile::encodeName(journalPath()) + "\n" + simulatorKeys +
                           // The spooler and the libraries keep the DEVMODEs in the folder's store.
                           "\nDevModeStore=" + QFile::encodeName(m_folder.file(QStringLiteral("store"))) + "\n\n" +
                           deviceFile);
        Places::setLogFolderForTests(m_folder.file(QStringLiteral("logs")));
        Spooler::instance().configure({m_folder.file(QStringLiteral("PrinterSim.ini")),
                                       m_folder.file(QStringLiteral("store")), m_folder.path()});
        EXPECT_EQ(g_vantaComm2.Load(m_folder.file(SdkTables::vantaComm2FileName())), 1);
        EXPECT_EQ(g_vantaComm60.Load(m_folder.file(SdkTables::vantaComm60FileName())), 1);
    }
    ~SimProgramFolder()
    {
        g_vantaComm2.Unload();
        g_vantaComm60.Unload();
        Spooler::instance().reset();
        Utils::SetLogSwitch(false);
        Places::setLogFolderForTests({});
    }

    // The device file that ships in the program folder, without its [Simulator] section.
    static QByteArray defaultPrinters()
    {
        QFile file(TestPaths::programDir() + QStringLiteral("/PrinterSim.ini"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        return text.mid(text.indexOf("[Printer1]"));
    }

    QString path() const { return m_folder.path(); }
    QString file(const QString &name) const { return m_folder.file(name); }
    QString journalPath() const { return m_folder.file(QStringLiteral("journal.log")); }
    QString journal() const
    {
        QFile file(journalPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString log() const
    {
        QFile file(m_folder.file(QStringLiteral("logs/") + Utils::ProgramLogFileName(QDate::currentDate())));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray bytes = file.readAll().mid(2);
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    }

private:
    TempFolder m_folder;
};
