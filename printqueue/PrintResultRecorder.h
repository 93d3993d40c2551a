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

    // On the mark writer's thread, before the marks of the results waiting are committed,
    // a failed card noted as failed on its list (crash tests stop the process there).
    void setBeforeCommitHook(std::function<void(const PrintedMarkWriter::Entry &)> hook)
    {
        m_writer.setBeforeCommitHook(std::move(hook));
    }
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
    // On this thread, for each record whose clear the card database refused after its
    // card failed, before its box: the row shows it printed, as the record stays marked
    // and Print Cards treats it.
    void setHeldHook(std::function<void(int64_t recordIndex)> hook) { m_held = std::move(hook); }

    // Hands the job's mark, and the entry of an ERROR or SUCCESS result, to the mark
    // writer. A result for row 0 or below is logged and dropped. A mark the card database
    // refuses is told in a box as soon as it is refused (the marks refused meanwhile in
    // the same box); an entry that cannot be written is told in a box.
    void record(const ProtocolRecords::PrintResult &result, const PrintJobRef &job);
    // Returns when every result recorded so far is on disk and its notices are given.
    void waitUntilWritten();
    // The card database closes: a commit under way is let finish and the marks waiting
    // behind it are not written (held and told as refused marks are, for reason); with
    // none under way every mark is written. Returns when every result recorded so far is
    // written or held, its notices given.
    void finishOrHold(const QString &reason);

private:
    // The notices of the marks and entries written meanwhile.
    void takeOutcomes();
    // One box naming the cards whose marks were refused since the last one.
    void showRefusedMarks();

    EngineLookup m_engines;
    MarkHook m_markHook;
    std::function<void()> m_marksWritten;
    std::function<void(int64_t)> m_held;
    // The cards whose marks were refused and not told yet: set (printed) and cleared
    // (failed), each with the database's reason; and those whose records were deleted.
    QList<PrintedMarkWriter::Outcome> m_refused;
    bool m_telling = false;
    // The writer's notices reach this thread through it; gone with the recorder, a notice
    // still on its way is dropped.
    QObject m_receiver;
    PrintedMarkWriter m_writer; // last: its thread ends first
};
