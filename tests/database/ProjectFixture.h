#pragma once

// A project "Card" in a temporary folder with the database manager pointed at it: the
// three working files, a recording prompt service, a fake of the later subsystems,
// and helpers to read the project file back.

#include "database/CVantaDB.h"
#include "database/DatabaseNeighbours.h"

#include "ProfileScope.h"
#include "TempFolder.h"

#include "platform/win/IniFile.h"

#include "RecordingPrompt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

// The plug-in manager, print windows, record grid and pane as a readable log.
class FakeNeighbours : public DatabaseNeighbours
{
public:
    QString captureName;
    QStringList calls;
    bool paneResult = true;

    QString capturePluginName() const override { return captureName; }
    void setCapturePluginName(const QString &name) override { captureName = name; }
    void readPluginProfile(int kind, bool clearWhenEmpty) override
    {
        calls << QStringLiteral("readPluginProfile %1 %2").arg(kind).arg(clearWhenEmpty);
    }
    void writeDefaultProfile(IniFile &) override { calls << QStringLiteral("writeDefaultProfile"); }
    void removeAllPrintDlg() override { calls << QStringLiteral("removeAllPrintDlg"); }
    void clearRecordGrid() override { calls << QStringLiteral("clearRecordGrid"); }
    void showRecordInPane(int row, bool select) override
    {
        calls << QStringLiteral("showRecordInPane %1 %2").arg(row).arg(select);
    }
    // Job status by grid row; rows without an entry have no job.
    QHash<qint64, int> jobStatus; // by INDEX_
    int jobStatusOfRecord(qint64 recordIndex) override { return jobStatus.value(recordIndex, -1); }
    bool refreshFieldPane() override
    {
        calls << QStringLiteral("refreshFieldPane");
        return paneResult;
    }
    QList<int> ribbonStates;
    void setRibbonState(int state) override { ribbonStates << state; }
};

class ProjectFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.reset();
        db.setNeighbours(&neighbours);
        db.setBackupChooser(nullptr);
        open(QStringLiteral("Card"));
    }
    void TearDown() override
    {
        db.reset();
        db.setNeighbours(nullptr);
        db.setBackupChooser(nullptr);
    }

    // Points the manager at a project of that name in the folder.
    void open(const QString &name)
    {
        db.setProject(folder.path(), name);
        db.SetProjectPaths();
    }
    QString path(const QString &relative) const { return folder.file(relative); }
    // Serves the window until the record's show on its worker has ended and is shown.
    bool showEnded()
    {
        QElapsedTimer waited;
        waited.start();
        while (!db.showsIdle() && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return db.showsIdle();
    }
    // The card table of the record tests: 120 records whose "FIRST NAME" runs backwards
    // to the keys (N120 for INDEX_ 1), every third marked printed, an empty picture column
    // and its settings column holding "cfg".
    void createSampleCardTable()
    {
        ASSERT_TRUE(db.OpenDatabase());
        for (const char *sql :
             {"CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, \"FIRST NAME\" TEXT, "
              "Photo BLOB, Photo_CONFIG TEXT)",
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
              "INSERT INTO Card_tbl SELECT i, CASE WHEN i % 3 = 0 THEN '*' END, '', printf('N%03d', 121 - i), "
              "x'89504E47', 'cfg' FROM n"})
            ASSERT_TRUE(db.cardDatabase().PrepareQuery(QString::fromUtf8(sql))) << sql;
        ASSERT_TRUE(db.CheckDBFieldInfo());
    }
    QString write(const QString &relative, const QByteArray &bytes) const { return folder.write(relative, bytes); }
    static QByteArray bytesOf(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString key(const QString &section, const QString &name) const
    {
        return IniFile(db.m_projectFilePath).getString(section, name, QStringLiteral("<missing>"), 1 << 20);
    }
    // The three working files with distinct contents; the database is a real SQLite file.
    void writeWorkingFiles(const QByteArray &projectFile = "[DB]\r\nUID=u1\r\n")
    {
        write(QStringLiteral("Card.vdz"), "design 1");
        write(QStringLiteral("Card.vdq"), projectFile);
        ASSERT_TRUE(db.cardDatabase().Open(db.m_databasePath, db.m_tableName));
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(QStringLiteral("CREATE TABLE IF NOT EXISTS t (a TEXT)")));
        ASSERT_TRUE(db.cardDatabase().Close());
    }

    CVantaDB db;
    TempFolder folder;
    ProfileScope profile;
    RecordingPrompt prompts;
    Prompts::ScopedService promptScope{&prompts};
    FakeNeighbours neighbours;
};
