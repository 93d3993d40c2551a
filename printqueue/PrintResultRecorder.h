#pragma once

// Records a card's result where it outlives the program: first the printed mark of the
// card's record (PRTMARK, by the INDEX_ the job carries), committed; then, for a finished
// card, the print log entry of the engine that printed it, one whole append. The writing
// is done by the mark writer's thread, in the order the results came; its notices (a
// mark or an entry not written) come back to the thread that made the recorder. After a
// crash a card may therefore have its mark without its entry, never the reverse. A card
// starting to print is marked too: an identity card must not be printed twice unnoticed,
// and the log tells which card was in progress.

#include "PrintedMarkWriter.h"
#include "ProtocolRecords.h"

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <functional>

class PrintProcess;
class SQLiteWrapper;

class PrintResultRecorder
{
public:
    // The engine whose pid a result carries; nullptr when none.
    using EngineLookup = std::function<PrintProcess *(int32_t pid)>;

    PrintResultRecorder(SQLiteWrapper &cardDatabase, EngineLookup engines);

    // On the mark writer's thread, after a result's mark is committed and before its log
    // entry is appended (crash tests stop the process there).
    void setAfterMarkHook(std::function<void(const PrintedMarkWriter::Entry &)> hook)
    {
        m_writer.setAfterMarkHook(std::move(hook));
    }
    // On the mark writer's thread, once a result's mark, list change and entry are written.
    void setAfterEntryHook(std::function<void(const PrintedMarkWriter::Entry &)> hook)
    {
        m_writer.setAfterEntryHook(std::move(hook));
    }
    // Told of every result that sets (true) or clears (false) a record's printed mark,
    // with the INDEX_ and the job whose card it is, when the result is recorded: before
    // the mark is written, and whether or not it can be.
    using MarkHook = std::function<void(int64_t recordIndex, bool marked, const VantaPrintJob &job)>;
    void setMarkHook(MarkHook hook) { m_markHook = std::move(hook); }
    // On this thread, after marks were written (the record lists read them again).
    void setMarksWrittenHook(std::function<void()> hook) { m_marksWritten = std::move(hook); }

    // Hands the job's mark, and the entry of an ERROR or SUCCESS result, to the mark
    // writer. A result for row 0 or below is logged and dropped. A mark that cannot be
    // written is kept for tellUnsavedMarks; an entry that cannot be is told in a box.
    void record(const ProtocolRecords::PrintResult &result, const PrintJobRef &job);
    // Returns when every result recorded so far is on disk and its notices are given.
    void waitUntilWritten();
    // One box naming every card whose mark could not be written since the last one (a
    // run's end, a project's close), once the marks recorded so far are written;
    // nothing when there is none.
    void tellUnsavedMarks();

private:
    // The notices of the marks and entries written meanwhile.
    void takeOutcomes();
    void showUnsavedMarks();

    EngineLookup m_engines;
    MarkHook m_markHook;
    std::function<void()> m_marksWritten;
    QStringList m_unsaved; // the line of each card whose mark was not written
    bool m_tellWhenWritten = false;
    // The writer's notices reach this thread through it; gone with the recorder, a notice
    // still on its way is dropped.
    QObject m_receiver;
    PrintedMarkWriter m_writer; // last: its thread ends first
};
