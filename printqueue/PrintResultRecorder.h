#pragma once

// Records a card's result where it outlives the program: first the printed mark of the
// card's record (PRTMARK, by the INDEX_ the job carries), one committed statement; then,
// for a finished card, the print log entry of the engine that printed it, one whole
// append. After a crash a card may therefore have its mark without its entry, never the
// reverse. A card starting to print is marked too: an identity card must not be printed
// twice unnoticed, and the log tells which card was in progress.

#include "ProtocolRecords.h"

#include <QStringList>

#include <cstdint>
#include <functional>

class PrintProcess;
class SQLiteWrapper;
class VantaPrintJob;

class PrintResultRecorder
{
public:
    // The engine whose pid a result carries; nullptr when none.
    using EngineLookup = std::function<PrintProcess *(int32_t pid)>;

    PrintResultRecorder(SQLiteWrapper &cardDatabase, EngineLookup engines);

    // Called between the mark and the log entry (crash tests stop the process there).
    void setAfterMarkHook(std::function<void()> hook) { m_afterMark = std::move(hook); }
    // Told of every result that sets (true) or clears (false) a record's printed mark,
    // with the INDEX_ and the job whose card it is, whether or not the write succeeded.
    using MarkHook = std::function<void(int64_t recordIndex, bool marked, const VantaPrintJob &job)>;
    void setMarkHook(MarkHook hook) { m_markHook = std::move(hook); }

    // Marks the job's record and writes the entry of an ERROR or SUCCESS result. A
    // result for row 0 or below is logged and dropped. False when the mark could not be
    // written (the card database says why); the entry is written all the same, and the
    // card is kept for tellUnsavedMarks.
    bool record(const ProtocolRecords::PrintResult &result, const VantaPrintJob &job);
    // One box naming every card whose mark could not be written since the last one (a
    // run's end, a project's close); nothing when there is none.
    void tellUnsavedMarks();

private:
    SQLiteWrapper &m_database;
    EngineLookup m_engines;
    std::function<void()> m_afterMark;
    MarkHook m_markHook;
    QStringList m_unsaved; // "INDEX_ n: values" of each card whose mark was not written
};
