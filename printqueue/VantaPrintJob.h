#pragma once

// One card of a print window's queue: the record it comes from (its INDEX_, and the
// record-grid row it had when queued), its field values as the print window showed
// them, its status and the trace id of the Print press that queued it. The worker
// thread and the GUI thread both use a job, so every field is read and written under
// the job's own lock, one field per hold.

#include "PrintJobStatus.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class CardStates;
class VantaPrintJob;
using PrintJobRef = std::shared_ptr<VantaPrintJob>;

// One field value of a job, with its own lock.
class JobFieldItem
{
public:
    JobFieldItem(QString name, QString value, uint64_t trace);

    QString name() const;
    QString value() const;
    void setValue(const QString &value);
    uint64_t trace() const { return m_trace; }

private:
    mutable std::recursive_mutex m_lock;
    QString m_name;
    QString m_value; // an image field's value is the path of its temporary image
    const uint64_t m_trace;
};

// Shared by the engine's queue and whoever uses the job: a worker printing it, a result
// or an error box waiting for the GUI thread. Taking it out of the queue never frees it
// under them; it goes, with its temporary pictures, when the last of them lets it go.
class VantaPrintJob : public std::enable_shared_from_this<VantaPrintJob>
{
public:
    VantaPrintJob(QString printer, int64_t recordIndex, uint64_t trace);
    // Deletes the job's temporary pictures: they live as long as the job.
    ~VantaPrintJob();
    VantaPrintJob(const VantaPrintJob &) = delete;
    VantaPrintJob &operator=(const VantaPrintJob &) = delete;

    QString printer() const;
    // The record's INDEX_: results, marks, colours and plug-in values go by it.
    int64_t recordIndex() const;
    int32_t row() const;
    void setRow(int32_t row);
    int32_t owner() const;
    void setOwner(int32_t owner);
    int32_t status() const;
    int32_t sdkJobNumber() const;
    void setSdkJobNumber(int32_t number);
    int32_t index() const;
    void setIndex(int32_t index);
    uint64_t trace() const { return m_trace; }
    // The project the card was queued in (the print manager's count of opened projects);
    // 0 until it is bound. Its result is recorded only while that project is open.
    uint64_t project() const { return m_project.load(); }
    void setProject(uint64_t project) { m_project.store(project); }

    // Stores a status 0-7 (others are logged and not applied), then shows it: the
    // queue dialog's row when it shows this job's printer, and the record's grid row
    // (never for SUCCESS, which the print manager paints, nor for row -1). The
    // dialog's state is read before the job's lock is taken and the display is posted
    // to the GUI thread after it is released, so no other lock is taken or waited on
    // while the job is locked.
    void SetStatus(int32_t requested);
    QString GetStatusText() const;
    QString GetOwnerText() const; // "Server" for owner -1

    // Takes an item; the job owns it from now on.
    void addFieldItem(std::unique_ptr<JobFieldItem> item);
    // A copy of the item list; the items stay the job's.
    std::vector<JobFieldItem *> GetFieldItems() const;
    // The values the card is printed with, as the operator knows its person: neither the
    // picture settings nor the temporary picture files, nor empty fields (each would leave
    // a lone separator).
    QStringList cardValues() const;
    // The same of any card's fields, by name and value.
    static QStringList cardValues(const std::vector<std::pair<QString, QString>> &fields);
    QString cardText() const { return cardValues().join(QStringLiteral(", ")); }
    // Field name and value of each field that says who the card is for (empty ones too):
    // neither the picture settings nor the temporary picture files.
    QList<std::pair<QString, QString>> cardFields() const;
    // "Record N: values (printer)", as every box names a card.
    QString cardLine() const;
    // The owner of the card states of the project the card was queued in: told of every
    // status the job takes and of its end. Set before it is queued; none for a job of no
    // project.
    void setCardStates(std::shared_ptr<CardStates> states);
    const std::shared_ptr<CardStates> &cardStates() const { return m_cardStates; }
    // The card states' count of deletions when it was queued.
    quint64 deletionsWhenQueued() const { return m_deletionsWhenQueued; }
    // Its record was marked by hand while a printer had the card (known from its result
    // on): a failure leaves that mark.
    bool markedByHand() const { return m_markedByHand.load(); }
    // True once for a card marked by hand: its run's end names it.
    bool toNameMarkedByHand() { return m_markedByHand.load() && !m_markedByHandNamed.exchange(true); }
    // Whether its record was marked printed, or held as printed, after it was queued: it
    // must not print.
    bool printedSinceQueued() const;
    // Its record was changed after it was queued: the card carries the values it was sent with.
    bool editedSinceQueued() const;
    // The job is out of its queue: the owner forgets it.
    void leftQueue();
    // The list beside its project that holds the card while a printer has it (folder
    // and file); empty when the card belongs to no project. Set before it is queued.
    void setHandedCardsList(const QString &folder, const QString &path)
    {
        m_listFolder = folder;
        m_listPath = path;
    }
    const QString &handedCardsFolder() const { return m_listFolder; }
    const QString &handedCardsPath() const { return m_listPath; }
    // Deletes the job's temporary image files (only PRT_img_temp_ files in ImageTmp),
    // without holding the job's lock while a file goes.
    void DeleteTempFiles() const;
    // Called with each path before it is deleted, on the deleting thread (tests hold a
    // delete there); an empty hook removes it.
    static void setTempFileDeleteHook(std::function<void(const QString &)> hook);
    // The job as its owners share it; empty for a job no queue ever held.
    PrintJobRef ref() { return weak_from_this().lock(); }

private:
    mutable std::recursive_mutex m_lock;
    const QString m_printer;
    const int64_t m_recordIndex;
    int32_t m_row = -1;
    int32_t m_owner = -1;
    int32_t m_status = int32_t(PrintJobStatus::READY);
    int32_t m_sdkJobNumber = -1;
    int32_t m_index = -1;
    const uint64_t m_trace;
    std::atomic<uint64_t> m_project{0};
    std::vector<std::unique_ptr<JobFieldItem>> m_items;
    QString m_listFolder;
    QString m_listPath;
    std::shared_ptr<CardStates> m_cardStates;
    quint64 m_deletionsWhenQueued = 0;
    std::atomic<bool> m_markedByHand{false};
    std::atomic<bool> m_markedByHandNamed{false};
};
