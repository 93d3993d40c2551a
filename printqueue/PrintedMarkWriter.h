#pragma once

// Writes the printed marks of a run's results on a thread of its own, in the order the
// results came: a commit waits for the disk, and a disk another program keeps busy holds
// one for seconds, which the window must never wait out. The marks waiting when the
// thread is free go in one transaction (each alone when that fails, so one refused mark
// costs no other its own); then, result by result, the card leaves the list of cards at
// a printer (a printed card whose mark was refused stays on it, as printed) and the
// print log entry is appended. A killed program therefore leaves a mark without its
// entry, never the reverse, and a card listed until its mark is written. A failed card
// is noted as failed on the list before its mark is cleared, so a kill never leaves its
// record marked, nor the card named as one that may have come out; a clear the database
// refuses keeps it listed as a card whose record is marked.

#include "VantaPrintJob.h"

#include "foundation/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CardStates;
class SQLiteWrapper;

class PrintedMarkWriter
{
public:
    // One result's share of the disk work.
    struct Entry
    {
        qint64 recordIndex = 0;
        QString mark;          // "*" printed; empty: not printed
        QStringList logEntry;  // the print log entry's lines; empty: none
        PrintJobRef settledJob; // the card that leaves the list of cards at a printer; null: none
        QString card;          // "Record n: values (printer)", to name a mark not written
        // Told what became of the mark once it is committed or refused: a refused mark
        // holds the card as printed at once. None: a card of no project.
        std::shared_ptr<CardStates> cardStates;
        // The job whose result it is, known by its address only: handed over again, it
        // is not left out by its own mark.
        const void *job = nullptr;
        // The card states' count of deletions when the job was queued: a record deleted
        // since is not marked nor cleared, whoever holds its key now.
        quint64 deletionsWhenQueued = 0;
        // The record was marked by hand while the printer had the card: a failure leaves
        // that mark (and the card is not noted as failed on its list).
        bool markedByHand = false;
    };
    struct Outcome
    {
        QString card;
        // The mark was written; false: the card database refused it, for reason.
        bool marked = true;
        // The mark set (the card printed or printing); false: cleared (the card failed).
        bool printed = true;
        QString reason;
        // Refused for a record held already by an earlier refusal (its card's start):
        // told then.
        bool heldBefore = false;
        Status logged = Status::success();
        // The result of a card whose record was deleted after it was queued: no record
        // was changed.
        bool recordDeleted = false;
        qint64 recordIndex = 0;
    };

    explicit PrintedMarkWriter(SQLiteWrapper &cardDatabase);
    // Writes what was added before it ends.
    ~PrintedMarkWriter();
    PrintedMarkWriter(const PrintedMarkWriter &) = delete;
    PrintedMarkWriter &operator=(const PrintedMarkWriter &) = delete;

    void add(Entry entry);
    // Returns when everything added before the call is written; on the GUI thread the
    // window is served meanwhile.
    void waitUntilWritten();
    // Nothing added is left to write.
    bool written() const;
    // The card database is about to close. With a batch being committed (a slow disk may
    // keep it), it goes on, and the entries waiting behind it are not written: their
    // marks refused for reason, each card held as a refused mark is. With none, every
    // entry is written. Entries added later are written as ever.
    void refuseWaiting(const QString &reason);
    // The outcomes of the entries written since the last call, in order.
    QList<Outcome> takeOutcomes();

    // On the writer's thread, before a batch's marks are committed: a failed card is
    // noted as failed on its list (crash tests stop the process there).
    void setBeforeCommitHook(std::function<void(const Entry &)> hook);
    // On the writer's thread, after an entry's mark is committed: before its card leaves
    // the list of cards at a printer (crash tests stop the process there).
    void setAfterMarkHook(std::function<void(const Entry &)> hook);
    // On the writer's thread, once an entry is written whole: its card off the list (or
    // kept on it as printed) and its log entry appended.
    void setAfterEntryHook(std::function<void(const Entry &)> hook);
    // On the writer's thread, each time outcomes are ready to be taken.
    void setOutcomesReady(std::function<void()> notice);

private:
    void run();
    // The marks of the batch committed: for each, empty, or the reason it was not. The
    // first `refusedCount` entries are not written, for `refusal`. An entry whose record
    // was deleted since its card was queued is left out, gone set.
    QStringList commitMarks(const std::deque<Entry> &batch, qsizetype refusedCount, const QString &refusal,
                            QList<bool> &gone);

    SQLiteWrapper &m_database;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Entry> m_waiting;
    QList<Outcome> m_outcomes;
    quint64 m_added = 0;
    quint64 m_finished = 0;
    // A batch is taken and not finished yet.
    bool m_committing = false;
    // Entries up to this many added are refused for m_refusal, not written.
    quint64 m_refusedThrough = 0;
    QString m_refusal;
    bool m_stopping = false;
    std::function<void(const Entry &)> m_beforeCommit;
    std::function<void(const Entry &)> m_afterMark;
    std::function<void(const Entry &)> m_afterEntry;
    std::function<void()> m_outcomesReady;
    std::thread m_thread; // last: started once the rest is made
};
