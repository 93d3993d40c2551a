#pragma once

// What each person's card is in the open project, for every path that could print it or
// tell of it: waiting in a printer's queue, at a printer (handed over, no result yet),
// came out with its mark not yet written (printed), printed (its mark set), or held as
// printed (it came out or may have, and its mark is not in the card database). The
// queues, the mark writer and the record commands tell it what happened; Print Cards,
// the print window's Print, the record grid's colours and the workers ask it. A project gets a fresh one at each open: a job keeps the one of the
// project it was queued in, so a card of a project closed since changes nothing here.
// Safe from any thread; the lock is held only to read or change the states.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <mutex>
#include <utility>

class CardStates
{
public:
    enum class Kind { NotPrinted, Waiting, AtPrinter, Printed, Held };
    // Where a job of a printer's queue stands: queued (READY), handed to the printer
    // (sent, printing), or out of the queue's run (taken out); CameOut and Failed are
    // the results, kept until the mark writer tells of their marks (resultWritten).
    enum class Place { Queued, AtPrinter, Done, CameOut, Failed };

    struct Card
    {
        Kind kind = Kind::NotPrinted;
        // The printer it waits at or is at; empty otherwise.
        QString printer;
        // "Record N: values (printer)" of the job, when a job holds it.
        QString line;
    };

    // Field name and value of each text field a card is printed with.
    using Fields = QList<std::pair<QString, QString>>;

    // A queued job (known by its address while it lives) of the record stands at place,
    // carrying those fields.
    void jobAt(const void *job, qint64 record, const QString &printer, const QString &line, Place place,
               const Fields &carried = {});
    // The job left its queue or is gone.
    void jobGone(const void *job);
    // The record's printed mark was written: set (true) or cleared. A set mark leaves out
    // every job of the record still queued but the one whose result it is (a card handed
    // over again after a failure); either way the record is no longer held.
    void markWritten(qint64 record, bool marked, const void *byJob = nullptr);
    // The operator's Mark as Printed (true) or Clear Printed Mark was written: as
    // markWritten, and a card at a printer goes on with its run, known as marked by hand
    // (or no longer) when it has its result.
    void markedByHand(qint64 record, bool marked);
    // Whether the record was marked by hand while the job's card was at a printer.
    bool markedByHandSinceQueued(const void *job) const;
    // The record's card came out, or may have, and the list beside the project keeps it so
    // until its mark is written or Clear Printed Mark lets it go: its mark is not in the
    // card database, or the database refused to clear it after the card failed.
    void hold(qint64 record, const void *byJob = nullptr);
    // A held record let go: its card is to be printed again.
    void release(qint64 record);
    // The mark writer wrote the mark of the job's earliest result of that kind (printed:
    // came out; else failed), or was refused it and held the record: the result no
    // longer answers for the card.
    void resultWritten(const void *job, bool printed);
    // The card database was replaced under the open project (restored, imported, rebuilt
    // or closed): the marks as read from it count again, not those written before.
    // Cards waiting, at a printer or whose results wait for their marks keep their
    // states; holds stay, as the lists beside the project keep them.
    void databaseReplaced();
    // The record's values were changed: its cards waiting, at a printer or failed in
    // their queues (a Retry sends them again) print the values they were sent with.
    // differs says, asked with no lock held, whether the fields a card carries are no
    // longer the record's (none: every card differs); a card that carries the record's
    // values again counts as unchanged. The card waiting or at a printer that differs,
    // to be told; NotPrinted when there is none.
    Card edited(qint64 record, const std::function<bool(const Fields &carried)> &differs = {});
    // The record was deleted: its mark, its hold and its jobs are forgotten, so a newcomer
    // given its key starts unprinted; a card of it queued before changes no record.
    void deleted(qint64 record);
    // The cards of the records that wait, are at a printer or came out with their marks
    // not yet written: their records must stay.
    QList<Card> cardsInRun(const QList<qint64> &records) const;
    // The deletions told so far: a job keeps the count of its queueing.
    quint64 deletions() const;
    // Whether the record was deleted after the count was taken: a result of a card queued
    // then belongs to nobody now.
    bool deletedSince(qint64 record, quint64 deletionsBefore) const;

    // What the record's card is; markedInDatabase is its mark as last read, used unless
    // this session wrote the mark since.
    Card cardOf(qint64 record, bool markedInDatabase = false) const;
    // Whether the record's row shows printed: its mark as written (this session's, else
    // markedInDatabase as last read), held, or a card of it came out with its mark not yet
    // written. A card waiting or at a printer does not change it.
    bool shownPrinted(qint64 record, bool markedInDatabase) const;
    // Whether the record was marked or held after the job was queued: the job must not
    // print.
    bool printedSinceQueued(const void *job) const;
    // Whether the record was changed after the job was queued: its card carries other
    // values than the record holds.
    bool editedSinceQueued(const void *job) const;
    QSet<qint64> held() const;
    // The held records and those whose cards came out with their marks not yet written:
    // each shows printed whatever its mark as read.
    QSet<qint64> treatedAsPrinted() const;

private:
    struct Job
    {
        qint64 record = 0;
        QString printer;
        QString line;
        Fields fields;
        Place place = Place::Queued;
        bool printedSince = false;
        bool editedSince = false;
        // Its results whose marks the writer has yet to tell of, in order: true came
        // out, false failed. The job is kept for them after it left its queue.
        QList<bool> unwritten;
        bool gone = false;
        bool recordDeleted = false;
        bool markedByHand = false;
    };
    static bool finished(const Job &job);
    void leaveOutQueuedLocked(qint64 record, const void *byJob);
    void markWrittenLocked(qint64 record, bool marked, const void *byJob);
    Card cardOfLocked(qint64 record, bool markedInDatabase) const;

    mutable std::mutex m_lock;
    QHash<const void *, Job> m_jobs;
    QHash<qint64, bool> m_writtenMarks;
    QSet<qint64> m_held;
    // The count of deletions at each deleted record's latest.
    QHash<qint64, quint64> m_deletedAt;
    quint64 m_deletions = 0;
};
