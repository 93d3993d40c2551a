#pragma once

// A temporary folder with the program log switched on into it, a recording prompt
// service, and a real card database with a text and a picture field.

#include "foundation/sqlite/SQLiteWrapper.h"

#include "LogCapture.h"
#include "RecordingPrompt.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

class ImportTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString log() const { return m_log.programLog(); }
    QString dbPath() const { return m_folder.file(QStringLiteral("card.db")); }
    // Opens the wrapper on a new card table "T" (Name TEXT, Photo BLOB).
    void openCardTable(SQLiteWrapper &db);
    QStringList column(const QString &sql) const;

    TempFolder m_folder;
    LogCapture m_log;
    RecordingPrompt m_prompt;

private:
    Prompts::ScopedService *m_scoped = nullptr;
};
