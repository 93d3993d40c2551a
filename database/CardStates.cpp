#include "CardStates.h"

bool CardStates::finished(const Job &job)
{
    // A failed card stays known while its job is in its queue: a Retry hands the same card
    // over again, with what was said of it meanwhile (an edit).
    return job.unwritten.isEmpty() && (job.gone || job.place == Place::Done || job.place == Place::CameOut);
}

void CardStates::jobAt(const void *job, qint64 record, const QString &printer, const QString &line, Place place,
                       const Fields &carried)
{
    std::lock_guard lock(m_lock);
    auto found = m_jobs.find(job);
    // A job gone with a result unwritten (none will be: no mark was asked for it) and a
    // new job made at its address.
    if (found != m_jobs.end() && found->gone) {
        m_jobs.erase(found);
        found = m_jobs.end();
    }
    if (place == Place::Done && (found == m_jobs.end() || found->unwritten.isEmpty())) {
        if (found != m_jobs.end())
            m_jobs.erase(found);
        return;
    }
    Job &entry = found != m_jobs.end() ? *found : m_jobs[job];
    if ((place == Place::CameOut || place == Place::Failed) && entry.place != place) {
        entry.unwritten.append(place == Place::CameOut);
        // The card is out: until its mark is written no other card of the person prints.
        if (place == Place::CameOut)
            leaveOutQueuedLocked(record, job);
    }
    entry.record = record;
    entry.printer = printer;
    entry.line = line;
    entry.fields = carried;
    entry.place = place;
}

void CardStates::jobGone(const void *job)
{
    std::lock_guard lock(m_lock);
    const auto found = m_jobs.find(job);
    if (found == m_jobs.end())
        return;
    // Taken out after it came out: the card is out all the same until its mark is in.
    found->gone = true;
    if (finished(*found))
        m_jobs.erase(found);
}

void CardStates::resultWritten(const void *job, bool printed)
{
    std::lock_guard lock(m_lock);
    const auto found = m_jobs.find(job);
    if (found == m_jobs.end())
        return;
    if (const qsizetype at = found->unwritten.indexOf(printed); at >= 0)
        found->unwritten.removeAt(at);
    if (finished(*found))
        m_jobs.erase(found);
}

void CardStates::databaseReplaced()
{
    std::lock_guard lock(m_lock);
    m_writtenMarks.clear();
}

void CardStates::leaveOutQueuedLocked(qint64 record, const void *byJob)
{
    for (auto job = m_jobs.begin(); job != m_jobs.end(); ++job) {
        if (job->record == record && job->place == Place::Queued && job.key() != byJob)
            job->printedSince = true;
    }
}

void CardStates::markWritten(qint64 record, bool marked, const void *byJob)
{
    std::lock_guard lock(m_lock);
    markWrittenLocked(record, marked, byJob);
}

void CardStates::markWrittenLocked(qint64 record, bool marked, const void *byJob)
{
    m_writtenMarks.insert(record, marked);
    m_held.remove(record);
    if (marked)
        leaveOutQueuedLocked(record, byJob);
}

void CardStates::markedByHand(qint64 record, bool marked)
{
    std::lock_guard lock(m_lock);
    markWrittenLocked(record, marked, nullptr);
    for (Job &job : m_jobs) {
        if (job.record == record && job.place == Place::AtPrinter)
            job.markedByHand = marked;
    }
}

bool CardStates::markedByHandSinceQueued(const void *job) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_jobs.constFind(job);
    return found != m_jobs.cend() && found->markedByHand;
}

void CardStates::hold(qint64 record, const void *byJob)
{
    std::lock_guard lock(m_lock);
    m_held.insert(record);
    leaveOutQueuedLocked(record, byJob);
}

void CardStates::release(qint64 record)
{
    std::lock_guard lock(m_lock);
    m_held.remove(record);
    m_writtenMarks.insert(record, false);
}

CardStates::Card CardStates::edited(qint64 record, const std::function<bool(const Fields &)> &differs)
{
    // Judged with the lock let go: the judge reads the record from the card database,
    // whose mark writer asks here while it writes.
    QList<std::pair<const void *, Fields>> sent;
    {
        std::lock_guard lock(m_lock);
        for (auto job = m_jobs.cbegin(); job != m_jobs.cend(); ++job) {
            if (job->record == record && !job->recordDeleted && !job->gone)
                sent.append({job.key(), job->fields});
        }
    }
    QList<std::pair<const void *, bool>> verdicts;
    for (const auto &[job, fields] : std::as_const(sent))
        verdicts.append({job, !differs || differs(fields)});
    std::lock_guard lock(m_lock);
    Card told;
    for (const auto &[key, differ] : std::as_const(verdicts)) {
        const auto job = m_jobs.find(key);
        // Gone meanwhile, or another job at its address.
        if (job == m_jobs.end() || job->record != record)
            continue;
        job->editedSince = differ;
        if (!differ || job->printedSince)
            continue;
        // A card at a printer outranks one waiting, as cardOf has it.
        if (job->place == Place::AtPrinter || (job->place == Place::Queued && told.kind == Kind::NotPrinted))
            told = {job->place == Place::AtPrinter ? Kind::AtPrinter : Kind::Waiting, job->printer, job->line};
    }
    return told;
}

void CardStates::deleted(qint64 record)
{
    std::lock_guard lock(m_lock);
    m_writtenMarks.remove(record);
    m_held.remove(record);
    m_deletedAt.insert(record, ++m_deletions);
    for (Job &job : m_jobs) {
        if (job.record == record)
            job.recordDeleted = true;
    }
}

QList<CardStates::Card> CardStates::cardsInRun(const QList<qint64> &records) const
{
    std::lock_guard lock(m_lock);
    QList<Card> cards;
    for (const qint64 record : records) {
        const Card card = cardOfLocked(record, false);
        // A printed card with a job's line came out and waits for its mark; a written
        // mark has none.
        const bool cameOutUnwritten = card.kind == Kind::Printed && !card.line.isEmpty();
        if (card.kind == Kind::Waiting || card.kind == Kind::AtPrinter || cameOutUnwritten)
            cards.append(card);
    }
    return cards;
}

quint64 CardStates::deletions() const
{
    std::lock_guard lock(m_lock);
    return m_deletions;
}

bool CardStates::deletedSince(qint64 record, quint64 deletionsBefore) const
{
    std::lock_guard lock(m_lock);
    return m_deletedAt.value(record, 0) > deletionsBefore;
}

CardStates::Card CardStates::cardOf(qint64 record, bool markedInDatabase) const
{
    std::lock_guard lock(m_lock);
    return cardOfLocked(record, markedInDatabase);
}

CardStates::Card CardStates::cardOfLocked(qint64 record, bool markedInDatabase) const
{
    Card card;
    Card cameOut;
    // A card at a printer outranks one waiting: it may come out any moment. Both outrank
    // one that came out (the printer a card waits at is what the operator needs).
    for (const Job &job : m_jobs) {
        // A card of a deleted record is nobody's: a newcomer given the key starts afresh.
        if (job.record != record || job.recordDeleted)
            continue;
        if (cameOut.kind == Kind::NotPrinted && job.unwritten.contains(true))
            cameOut = {Kind::Printed, job.printer, job.line};
        if (job.gone || job.printedSince || (job.place != Place::Queued && job.place != Place::AtPrinter))
            continue;
        const Kind kind = job.place == Place::AtPrinter ? Kind::AtPrinter : Kind::Waiting;
        if (card.kind == Kind::NotPrinted || kind == Kind::AtPrinter)
            card = {kind, job.printer, job.line};
    }
    if (card.kind != Kind::NotPrinted)
        return card;
    if (cameOut.kind != Kind::NotPrinted)
        return cameOut;
    if (m_held.contains(record))
        return {Kind::Held, {}, {}};
    if (m_writtenMarks.value(record, markedInDatabase))
        return {Kind::Printed, {}, {}};
    return card;
}

bool CardStates::shownPrinted(qint64 record, bool markedInDatabase) const
{
    std::lock_guard lock(m_lock);
    if (m_held.contains(record) || m_writtenMarks.value(record, markedInDatabase))
        return true;
    for (const Job &job : m_jobs) {
        if (job.record == record && !job.recordDeleted && job.unwritten.contains(true))
            return true;
    }
    return false;
}

bool CardStates::printedSinceQueued(const void *job) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_jobs.constFind(job);
    return found != m_jobs.cend() && found->printedSince;
}

bool CardStates::editedSinceQueued(const void *job) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_jobs.constFind(job);
    return found != m_jobs.cend() && found->editedSince;
}

QSet<qint64> CardStates::held() const
{
    std::lock_guard lock(m_lock);
    return m_held;
}

QSet<qint64> CardStates::treatedAsPrinted() const
{
    std::lock_guard lock(m_lock);
    QSet<qint64> records = m_held;
    for (const Job &job : m_jobs) {
        if (job.unwritten.contains(true) && !job.recordDeleted)
            records.insert(job.record);
    }
    return records;
}
