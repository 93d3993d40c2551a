#include "HandedCards.h"

#include "VantaPrintJob.h"

#include "database/HandedCardsFile.h"
#include "foundation/ProgramLog.h"

#include <QHash>

#include <mutex>

namespace HandedCards {

namespace {

struct Listed
{
    const VantaPrintJob *job;
    HandedCardsFile::Card card;
};

std::mutex &listsLock()
{
    static std::mutex lock;
    return lock;
}

// Each list's cards as this program run knows them, by the list's path.
QHash<QString, QList<Listed>> &lists()
{
    static QHash<QString, QList<Listed>> known;
    return known;
}

bool rewrite(const QString &folder, const QString &path, const QList<Listed> &listed)
{
    QList<HandedCardsFile::Card> cards;
    for (const Listed &entry : listed)
        cards.append(entry.card);
    const Status written = HandedCardsFile::write(folder, path, cards);
    if (!written)
        Utils::WriteLogForced(u"HandedCards", u"LIST NOT WRITTEN: %s", written.message());
    return bool(written);
}

} // namespace

bool handedOver(const VantaPrintJob &job)
{
    const QString &path = job.handedCardsPath();
    if (path.isEmpty())
        return true;
    std::lock_guard lock(listsLock());
    QList<Listed> &listed = lists()[path];
    if (listed.isEmpty()) {
        // Cards a killed run left are kept until the open names them.
        QString unread;
        if (const std::optional<QList<HandedCardsFile::Card>> left =
                HandedCardsFile::read(job.handedCardsFolder(), path, &unread))
            for (const HandedCardsFile::Card &card : *left)
                listed.append({nullptr, card});
    }
    for (const Listed &entry : std::as_const(listed)) {
        if (entry.job == &job)
            return true;
    }
    listed.append({&job, {job.recordIndex(), job.printer(), job.cardValues()}});
    return rewrite(job.handedCardsFolder(), path, listed);
}

void settled(const VantaPrintJob &job)
{
    const QString &path = job.handedCardsPath();
    if (path.isEmpty())
        return;
    std::lock_guard lock(listsLock());
    const auto found = lists().find(path);
    if (found == lists().end())
        return;
    if (found->removeIf([&](const Listed &entry) { return entry.job == &job; }) > 0)
        rewrite(job.handedCardsFolder(), path, *found);
}

} // namespace HandedCards
