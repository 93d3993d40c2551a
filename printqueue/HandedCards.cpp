#include "HandedCards.h"

#include "VantaPrintJob.h"

#include "database/BesideProjectJson.h"
#include "database/HandedCardsFile.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/MessageBoxes.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace HandedCards {

namespace {

const QString kTag = QStringLiteral("HandedCards");

// The lists whose last write failed and was told: told again only after one succeeds.
std::set<QString> &toldUnwritten()
{
    static std::set<QString> told;
    return told;
}

quint64 nextSequence()
{
    static std::atomic<quint64> sequence{0};
    return ++sequence;
}

bool isCard(const HandedCardsFile::Card &card, const VantaPrintJob &job)
{
    return card.recordIndex == job.recordIndex() && card.printer == job.printer() && card.run == job.trace();
}

// Each list as this program last wrote or read it, with the stamp of the file it was:
// a hand-over or a result reads the file again only when another hand changed it since,
// so a run of many cards costs no read of the whole list per card. Under turn().
struct Known
{
    HandedCardsFile::Stamp stamp;
    QList<HandedCardsFile::Card> cards;
};
std::map<QString, Known> &known()
{
    static std::map<QString, Known> lists;
    return lists;
}

// The list now in the file, as known from its last write when the file is that one.
void remember(const QString &path, const QList<HandedCardsFile::Card> &cards)
{
    const std::optional<HandedCardsFile::Stamp> stamp = HandedCardsFile::stampOf(path);
    if (stamp && !cards.isEmpty())
        known()[path] = Known{*stamp, cards};
    else
        known().erase(path);
}

// The list as the disk holds it: cards a killed run left stay until the open marks them.
// A list that cannot be read is set aside first, never written over; nullopt, with the
// reason, when it cannot be.
std::optional<QList<HandedCardsFile::Card>> listed(const VantaPrintJob &job, QString *reason = nullptr)
{
    const QString &path = job.handedCardsPath();
    const std::optional<HandedCardsFile::Stamp> stamp = HandedCardsFile::stampOf(path);
    if (const auto found = known().find(path); found != known().end()) {
        if (stamp && found->second.stamp == *stamp)
            return found->second.cards;
        known().erase(found);
    }
    QString unread;
    const std::optional<QList<HandedCardsFile::Card>> cards = HandedCardsFile::read(job.handedCardsFolder(), path, &unread);
    if (unread.isEmpty()) {
        if (cards && stamp)
            known()[path] = Known{*stamp, *cards};
        return cards.value_or(QList<HandedCardsFile::Card>());
    }
    const QString aside = BesideProjectJson::setAside(job.handedCardsFolder(), path, QStringLiteral("unreadable"));
    if (aside.isEmpty()) {
        Utils::WriteLogForced(kTag, u"LIST NOT READ, NOT SET ASIDE, NOT WRITTEN: %s", unread);
        if (reason)
            *reason = unread;
        return std::nullopt;
    }
    Utils::WriteLogForced(kTag, u"LIST NOT READ, SET ASIDE AS %s: %s", aside, unread);
    return QList<HandedCardsFile::Card>();
}

Status rewrite(const VantaPrintJob &job, const QList<HandedCardsFile::Card> &cards)
{
    const Status written = HandedCardsFile::write(job.handedCardsFolder(), job.handedCardsPath(), cards);
    if (!written) {
        Utils::WriteLogForced(kTag, u"LIST NOT WRITTEN: %s", written.message());
        known().erase(job.handedCardsPath());
        return written;
    }
    remember(job.handedCardsPath(), cards);
    return written;
}

// The earliest listing of the job's card not yet kept as printed.
qsizetype earliest(const QList<HandedCardsFile::Card> &cards, const VantaPrintJob &job)
{
    qsizetype found = -1;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (!cards[i].printed && isCard(cards[i], job) && (found < 0 || cards[i].sequence < cards[found].sequence))
            found = i;
    }
    return found;
}

// What became of the earliest listing of the job's card, noted in the list without a wait
// for the disk: the next hand-over's write carries it there. The last card to leave takes
// the list with it.
void noteEarliest(const VantaPrintJob &job, HandedCardsFile::Note note)
{
    if (job.handedCardsPath().isEmpty())
        return;
    std::lock_guard lock(HandedCardsFile::turn());
    QList<HandedCardsFile::Card> cards = listed(job).value_or(QList<HandedCardsFile::Card>());
    const qsizetype found = earliest(cards, job);
    if (found < 0)
        return;
    if (note == HandedCardsFile::Note::Settled && cards.size() == 1) {
        rewrite(job, {});
        return;
    }
    const HandedCardsFile::Card card = cards[found];
    const Status noted = HandedCardsFile::note(job.handedCardsFolder(), job.handedCardsPath(), card, note);
    if (!noted) {
        Utils::WriteLogForced(kTag, u"LIST NOT WRITTEN: %s", noted.message());
        known().erase(job.handedCardsPath());
        return;
    }
    HandedCardsFile::applyNote(cards, card, note);
    remember(job.handedCardsPath(), cards);
}

// The card as the list keeps it: the values it is printed with.
HandedCardsFile::Card cardOf(const VantaPrintJob &job)
{
    return {job.recordIndex(), job.printer(), job.cardValues(), job.trace(), nextSequence(), job.cardFields()};
}

// The card appended to its list, the list rewritten whole; the caller holds the turn.
Status append(const VantaPrintJob &job, const HandedCardsFile::Card &card)
{
    QString unreadable;
    std::optional<QList<HandedCardsFile::Card>> cards = listed(job, &unreadable);
    if (!cards) // neither read nor set aside: the cards it names are not written over
        return Status::failure(unreadable);
    cards->append(card);
    return rewrite(job, *cards);
}

} // namespace

bool handedOver(const VantaPrintJob &job)
{
    const QString &path = job.handedCardsPath();
    if (path.isEmpty())
        return true;
    const HandedCardsFile::Card card = cardOf(job);
    Status written = Status::success();
    {
        std::lock_guard lock(HandedCardsFile::turn());
        written = append(job, card);
        if (written) {
            toldUnwritten().erase(path);
            return true;
        }
        if (!toldUnwritten().insert(path).second)
            return false;
    }
    // Before the card goes: a program that ended now could not name it at the next open.
    Prompts::show(PromptKind::Error, QStringLiteral("CARDS_LIST_NOT_WRITTEN"),
                  {Utils::ReasonClause(written.message()), HandedCardsFile::line(card)});
    return false;
}

bool keptFailed(const VantaPrintJob &job)
{
    if (job.handedCardsPath().isEmpty())
        return true;
    std::lock_guard lock(HandedCardsFile::turn());
    std::optional<QList<HandedCardsFile::Card>> cards = listed(job);
    if (!cards)
        return false;
    if (const qsizetype found = earliest(*cards, job); found >= 0) {
        if ((*cards)[found].failed)
            return true;
        (*cards)[found].failed = true;
        return bool(rewrite(job, *cards));
    }
    HandedCardsFile::Card card = cardOf(job);
    card.failed = true;
    return bool(append(job, card));
}

void settled(const VantaPrintJob &job)
{
    noteEarliest(job, HandedCardsFile::Note::Settled);
}

void keptPrinted(const VantaPrintJob &job)
{
    noteEarliest(job, HandedCardsFile::Note::Printed);
}

void failed(const VantaPrintJob &job)
{
    noteEarliest(job, HandedCardsFile::Note::Failed);
}

} // namespace HandedCards
