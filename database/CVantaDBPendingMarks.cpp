// The cards printed since the Backup copy of the card database: their marks set again
// after a discard, and the file that keeps them until that is done.

#include "CVantaDB.h"

#include "BesideProjectJson.h"
#include "CardsLeftAtPrinter.h"
#include "DatabaseConstants.h"
#include "FileDigests.h"
#include "HandedCardsFile.h"
#include "ToldAtOpen.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/SystemReason.h"
#include "foundation/texts/TextLookup.h"

#include <QDir>
#include <QHash>

#include <utility>
#include <QFileInfo>

using namespace DatabaseConstants;

namespace {

const QString kPrintMarkColumn = QStringLiteral("PRTMARK");

} // namespace

QString CVantaDB::handedCardsPath() const
{
    return HandedCardsFile::pathFor(m_projectFolder, m_projectName);
}

QString CVantaDB::pendingMarksPath() const
{
    return PendingMarksFile::pathFor(m_projectFolder, m_projectName);
}

PendingMarksFile::Owner CVantaDB::pendingMarksOwner()
{
    // The Backup set by its design and cards: a list written against other copies, or
    // before any, names another set.
    QStringList set;
    for (const ProjectFileKind kind : {ProjectFileKind::Design, ProjectFileKind::Database}) {
        const QString path = backupPath(kind);
        set.append(QFileInfo(path).isFile() ? QString::fromLatin1(digests().digest(path).toHex()) : QStringLiteral("-"));
    }
    return {QFileInfo(m_projectFilePath).fileName(), QFileInfo(m_databasePath).fileName(), set.join(u':')};
}

bool CVantaDB::backupCopiesPresent() const
{
    return QFileInfo(backupPath(ProjectFileKind::Design)).isFile() && QFileInfo(backupPath(ProjectFileKind::Database)).isFile();
}

Status CVantaDB::keepPendingMarks(PendingMarksFile::Stage stage)
{
    const Status written =
        PendingMarksFile::write(m_projectFolder, pendingMarksPath(), stage, m_printedSinceBackup, pendingMarksOwner());
    if (!written)
        Utils::WriteLogForced(u"CVantaDB::keepPendingMarks", u"%s", written.message());
    return written;
}

void CVantaDB::dropPendingMarks()
{
    m_marksPending = false;
    if (!PendingMarksFile::remove(m_projectFolder, pendingMarksPath()))
        Utils::WriteLogForced(u"CVantaDB::dropPendingMarks", u"not removed: %s", pendingMarksPath());
}

void CVantaDB::backupCopyMade(quint64 position)
{
    if (!m_marksPending)
        m_printedSinceBackup.clearRecordedBefore(position);
}

Result<PrintedSinceBackup::MarkReport> CVantaDB::markPrintedSinceBackup()
{
    constexpr QStringView tag = u"CVantaDB::markPrintedSinceBackup";
    if (m_printedSinceBackup.isEmpty()) {
        m_marksPending = false;
        return PrintedSinceBackup::MarkReport();
    }
    std::optional<PrintedSinceBackup::MarkReport> report;
    QString reason;
    const bool written = m_cardDatabase->isOpen() && inTransaction([&] {
        report = m_printedSinceBackup.markAgain(*m_cardDatabase, m_tableName, kPrintMarkColumn, &reason);
        return report.has_value();
    });
    recordsChanged();
    if (!written) {
        m_marksPending = true;
        if (reason.isEmpty())
            reason = QDir::toNativeSeparators(m_databasePath);
        Utils::WriteLogForced(tag, u"printed marks not set again: %s", reason);
        // Kept for the next save or open, whatever ends the program meanwhile.
        keepPendingMarks(PendingMarksFile::Stage::MarksWaiting);
        return Result<PrintedSinceBackup::MarkReport>::failure(reason);
    }
    m_marksPending = false;
    for (const auto &[index, card] : std::as_const(report->notMatching))
        Utils::WriteLogForced(tag, u"INDEX_ %s not marked: its record holds other values than its card [%s]",
                              QString::number(index), card);
    Utils::WriteLog(tag, u"%d of %d printed records marked again", int(report->marked.size()),
                    int(m_printedSinceBackup.records().size()));
    for (const auto &[index, card] : std::as_const(report->markedByKey))
        Utils::WriteLogForced(tag, u"INDEX_ %s marked again by its key alone: card [%s]", QString::number(index), card);
    for (const auto &[index, card] : std::as_const(report->notMarked))
        Utils::WriteLogForced(tag, u"card of INDEX_ %s printed, no record to mark: card [%s]", QString::number(index),
                              card);
    return *report;
}

namespace {

QString line(const char *key, const QStringList &values)
{
    return Utils::PromptText({PromptKind::Info, QString::fromLatin1(key), values});
}

// A day's batch would grow a box off the screen: a list shows its first cards and how
// many more there are; the program log lists every one of them.
constexpr qsizetype kShownPerList = 10;

template <typename List, typename Line>
void appendCapped(QStringList &lines, const List &list, Line lineOf)
{
    const qsizetype shown = std::min(kShownPerList, qsizetype(list.size()));
    for (qsizetype i = 0; i < shown; ++i)
        lines << lineOf(list[i]);
    if (list.size() > shown)
        lines << line("DISCARD_REPORT_MORE", {QString::number(list.size() - shown), Utils::ProgramLogPath()});
}

QString notMarkedLine(const std::pair<qint64, QString> &card)
{
    return line("DISCARD_NOT_MARKED_LINE", {QString::number(card.first), card.second});
}

} // namespace

QStringList CVantaDB::markReportLines(const PrintedSinceBackup::MarkReport &report)
{
    QStringList lines;
    if (!report.markedByKey.isEmpty())
        lines << QString() << Utils::GetMsgString(u"DISCARD_MARKED_BY_KEY")
              << cardLines("DISCARD_NOT_MARKED_LINE", report.markedByKey);
    if (!report.notMarked.isEmpty()) {
        lines << QString() << Utils::GetMsgString(u"DISCARD_NOT_MARKED");
        appendCapped(lines, report.notMarked, [](const auto &card) { return notMarkedLine({card.first, card.second}); });
    }
    if (!report.notMatching.isEmpty())
        lines << QString() << Utils::GetMsgString(u"DISCARD_NOT_MATCHING")
              << cardLines("DISCARD_NOT_MARKED_LINE", report.notMatching);
    return lines;
}

QStringList CVantaDB::cardLines(const char *key, const QList<std::pair<qint64, QString>> &cards)
{
    QStringList lines;
    appendCapped(lines, cards, [key](const auto &card) { return line(key, {QString::number(card.first), card.second}); });
    return lines;
}

QStringList CVantaDB::recordLines(const QList<qint64> &keys)
{
    QStringList lines;
    appendCapped(lines, keys, [](qint64 key) { return line("RECORD_LINE", {QString::number(key)}); });
    return lines;
}

QStringList CVantaDB::pendingCardLines() const
{
    return cardLines("DISCARD_NOT_MARKED_LINE", m_printedSinceBackup.cards());
}

bool CVantaDB::takeOwnPendingMarks(std::optional<PendingMarksFile::Content> &pending)
{
    if (!pending)
        return true;
    const PendingMarksFile::Owner now = pendingMarksOwner();
    const std::optional<PendingMarksFile::Owner> &owner = pending->owner;
    const bool restoring = pending->stage == PendingMarksFile::Stage::Restoring;
    // A list of the previous version named nothing it belongs to: only its marks, judged
    // card by card, are taken; a restore of unknown copies never is.
    bool own = owner ? owner->project == now.project && owner->database == now.database : !restoring;
    const bool sameBackupSet = owner && owner->backupSet == now.backupSet;
    // A restore copies files, so it needs the very copies it was written against; a
    // restore whose Backup copy is gone is this project's still: the open says what is
    // missing and what can be done by hand. Marks alone are set card by card wherever
    // the copies went since (a Backup refresh, a repaired database, a moved folder).
    if (own && restoring && !sameBackupSet)
        own = !backupCopiesPresent();
    if (own)
        return true;
    const QStringList cards = cardLines("DISCARD_NOT_MARKED_LINE", pending->printed.cards());
    const QString aside = PendingMarksFile::setAside(m_projectFolder, pendingMarksPath());
    Utils::WriteLogForced(u"CVantaDB::OpenProjectFile", u"PENDING MARKS OF ANOTHER SET: %s -> %s",
                          pendingMarksPath(), aside);
    pending.reset();
    if (aside.isEmpty()) {
        // Left in place it would be met again at every open: the open stops here.
        Prompts::show(PromptKind::Error, kMsgPendingMarksNotSetAside,
                      {QDir::toNativeSeparators(pendingMarksPath()), cards.join(u'\n')});
        return false;
    }
    Prompts::show(PromptKind::Error, kMsgPendingMarksSetAside,
                  {QDir::toNativeSeparators(pendingMarksPath()), QDir::toNativeSeparators(aside), cards.join(u'\n')});
    return true;
}


void CVantaDB::setAsideUnreadable(const QString &path, const QString &reason, const QString &unreadableKey)
{
    constexpr QStringView tag = u"CVantaDB::OpenProjectFile";
    QString aside;
    offGuiThread([&] { aside = BesideProjectJson::setAside(m_projectFolder, path, QStringLiteral("unreadable")); });
    if (aside.isEmpty()) {
        Utils::WriteLogForced(tag, u"LIST NOT READ AND NOT SET ASIDE: %s", reason);
        Prompts::show(PromptKind::Error, kMsgListNotSetAside, {reason, QDir::toNativeSeparators(path)});
        return;
    }
    Utils::WriteLogForced(tag, u"LIST NOT READ, SET ASIDE AS %s: %s", aside, reason);
    Prompts::show(PromptKind::Error, unreadableKey, {reason, QDir::toNativeSeparators(aside)});
}

std::optional<PendingMarksFile::Content> CVantaDB::readPendingMarks()
{
    QString unreadable;
    std::optional<PendingMarksFile::Content> pending;
    offGuiThread([&] { pending = PendingMarksFile::read(m_projectFolder, pendingMarksPath(), &unreadable); });
    if (!unreadable.isEmpty())
        setAsideUnreadable(pendingMarksPath(), unreadable, kMsgPendingMarksUnreadable);
    return pending;
}

QHash<QString, QString> CVantaDB::columnOfField() const
{
    QHash<QString, QString> bound;
    const QStringList designNames = m_vdzFields.split(u'|');
    const QStringList tableNames = m_tblFields.isEmpty() ? designNames : m_tblFields.split(u'|');
    for (qsizetype i = 0; i < designNames.size() && i < tableNames.size(); ++i)
        bound.insert(designNames[i], tableNames[i]);
    return bound;
}

namespace {

// What identifies a list as it was when told: another write or note changes it.
QString identityOf(const HandedCardsFile::Stamp &stamp)
{
    return QStringLiteral("%1:%2:%3:%4:%5")
        .arg(stamp.device)
        .arg(stamp.inode)
        .arg(stamp.size)
        .arg(stamp.modified)
        .arg(stamp.changed);
}

} // namespace

void CVantaDB::markCardsLeftAtPrinter()
{
    constexpr QStringView tag = u"CVantaDB::OpenProjectFile";
    const QString path = handedCardsPath();
    // A list this account may neither rewrite nor remove (another account's, in a folder
    // with the sticky bit) stays as it is: it is told once, with its owner, and passed over
    // while it stays so. Read again it would be named at every open, and its failed cards
    // would lose a mark a later print gave them.
    QString keptAs;
    bool told = false;
    offGuiThread([&] {
        if (!BesideProjectJson::keptFromAccount(path))
            return;
        if (const std::optional<HandedCardsFile::Stamp> stamp = HandedCardsFile::stampOf(path))
            keptAs = identityOf(*stamp);
        told = !keptAs.isEmpty() && ToldAtOpen::wasTold(ToldAtOpen::Subject::ListKeptFromAccount, path, keptAs);
    });
    if (told) {
        Utils::WriteLogForced(tag, u"LIST THIS ACCOUNT MAY NOT CHANGE, TOLD BEFORE, NOT READ: %s", path);
        return;
    }
    QString unreadable;
    std::optional<QList<HandedCardsFile::Card>> cards;
    // Read off the window thread: a list is read in time linear in its size, but a damaged
    // one may be large.
    offGuiThread([&] { cards = HandedCardsFile::read(m_projectFolder, path, &unreadable); });
    if (!unreadable.isEmpty()) {
        // Set aside before any card of a run is listed: the cards it names are not
        // written over.
        setAsideUnreadable(handedCardsPath(), unreadable, kMsgCardsAtPrinterUnreadable);
        return;
    }
    if (!cards || cards->isEmpty())
        return;
    Utils::WriteLogForced(tag, u"CARDS AT A PRINTER WHEN THE PROGRAM ENDED: %d", int(cards->size()));
    // A card's fields by the columns they are bound to now.
    const QHash<QString, QString> bound = columnOfField();
    CardsLeftAtPrinter::Report report;
    if (m_cardDatabase->isOpen()) {
        stopReaders();
        offGuiThread([&] {
            report = CardsLeftAtPrinter::mark(*m_cardDatabase, m_tableName, kPrintMarkColumn, bound, *cards);
        });
        recordsChanged();
    } else {
        report = CardsLeftAtPrinter::unjudged(*cards, QDir::toNativeSeparators(m_databasePath));
    }
    // Only the cards whose marks wait stay listed, and the failed ones whose marks could
    // not be cleared: the others are marked, cleared or named now. They leave the list as
    // it is now, not as it was read: a card a run of this project still printing handed
    // over meanwhile (the project opened again while it printed) stays listed.
    const QList<HandedCardsFile::Card> stay = report.refused + report.notCleared;
    QList<HandedCardsFile::Card> handled = *cards;
    for (const HandedCardsFile::Card &card : stay)
        handled.removeOne(card);
    Status kept = Status::success();
    offGuiThread([&] {
        std::lock_guard turn(HandedCardsFile::turn());
        kept = HandedCardsFile::leaveOut(m_projectFolder, handedCardsPath(), handled);
    });
    if (!kept)
        Utils::WriteLogForced(tag, u"%s", kept.message());
    const bool keptFromAccount = !kept && !keptAs.isEmpty();
    // Held, so that Clear Printed Mark takes them off the list as well.
    for (const HandedCardsFile::Card &card : stay)
        m_cardStates->hold(card.recordIndex);

    // A card the pending marks' box names (their marks refused at this open too) is told
    // there alone: one box, one promise for each card.
    QSet<qint64> toldWithPendingMarks;
    if (m_marksPending) {
        const QList<qint64> pendingKeys = m_printedSinceBackup.records();
        toldWithPendingMarks = QSet<qint64>(pendingKeys.cbegin(), pendingKeys.cend());
    }
    const auto lines = [&](const QList<HandedCardsFile::Card> &list) {
        QList<HandedCardsFile::Card> named;
        for (const HandedCardsFile::Card &card : list)
            if (!toldWithPendingMarks.contains(card.recordIndex))
                named.append(card);
        QStringList shown;
        appendCapped(shown, named, [](const HandedCardsFile::Card &card) { return HandedCardsFile::line(card); });
        return shown.join(u'\n');
    };
    // Oldest first, as the printers took them: both lists keep the list's order.
    QList<HandedCardsFile::Card> atPrinter;
    QList<HandedCardsFile::Card> cameOut;
    qsizetype nextMarked = 0, nextAlreadyMarked = 0;
    for (const HandedCardsFile::Card &card : std::as_const(*cards)) {
        if (nextMarked < report.marked.size() && report.marked[nextMarked] == card)
            ++nextMarked;
        else if (nextAlreadyMarked < report.alreadyMarked.size() && report.alreadyMarked[nextAlreadyMarked] == card)
            ++nextAlreadyMarked;
        else
            continue;
        (card.printed ? cameOut : atPrinter).append(card);
    }
    QList<PromptRequest> sections;
    if (!atPrinter.isEmpty())
        sections.append({PromptKind::Info, kMsgCardsAtPrinterAtOpen, {lines(atPrinter)}});
    if (!cameOut.isEmpty())
        sections.append({PromptKind::Info, kMsgCardsPrintedMarkedAtOpen, {lines(cameOut)}});
    if (const QString refused = lines(report.refused); !refused.isEmpty())
        sections.append({PromptKind::Error, kMsgCardsAtPrinterNotMarked, {Utils::ReasonClause(report.refusal), refused}});
    if (!report.notMatching.isEmpty())
        sections.append({PromptKind::Error, kMsgCardsAtPrinterNotMatching, {lines(report.notMatching)}});
    if (!report.failedNotMatching.isEmpty())
        sections.append({PromptKind::Error, kMsgFailedCardsNotMatching, {lines(report.failedNotMatching)}});
    if (!report.notCleared.isEmpty())
        sections.append({PromptKind::Error, kMsgFailedCardsNotCleared,
                         {Utils::ReasonClause(report.refusal), lines(report.notCleared)}});
    if (keptFromAccount) {
        sections.append({PromptKind::Error, kMsgListKeptFromAccount,
                         {QDir::toNativeSeparators(path), Utils::AccountName(QFileInfo(path).ownerId())}});
        offGuiThread([&] { ToldAtOpen::remember(ToldAtOpen::Subject::ListKeptFromAccount, path, keptAs); });
    }
    std::optional<PromptRequest> box = Utils::OneBox(sections);
    if (!box)
        return;
    // A report of what the open did is information; a mark it could not write, or a card
    // it could not match, makes the box an error.
    for (const PromptRequest &section : std::as_const(sections))
        if (section.kind == PromptKind::Error)
            box->kind = PromptKind::Error;
    Prompts::show(*box);
}

void CVantaDB::keepMarksThroughRestore(const Result<MarksThroughRestore::Marked> &printed)
{
    constexpr QStringView tag = u"CVantaDB::restoreFromBackup";
    const auto notKept = [&](const QString &reason) {
        Utils::WriteLogForced(tag, u"MARKS OF CARDS PRINTED SINCE THE BACKUP COPY NOT KEPT: %s", reason);
        m_restoreMarksBox = PromptRequest{PromptKind::Error, kMsgRestoreMarksNotKept, {Utils::ReasonClause(reason)}};
    };
    if (!printed)
        return notKept(printed.status().message());
    if (printed->records.isEmpty() && printed->cleared.isEmpty())
        return;
    std::optional<Result<MarksThroughRestore::Report>> report;
    if (m_cardDatabase->isOpen()) {
        stopReaders();
        // A copy made before an open gave a hand-named table the project's name still holds
        // the old one: renamed here as the open renames it, so that the marks reach it (the
        // Backup copies are left as chosen).
        if (QString held; findCardTable(*m_cardDatabase, m_tableName, held) == TableCheck::NotRenamed)
            m_cardDatabase->RenameTable(held, m_tableName);
        offGuiThread([&] {
            report = MarksThroughRestore::markAgain(*m_cardDatabase, m_tableName, kPrintMarkColumn, *printed);
        });
        recordsChanged();
    }
    if (!report || !*report)
        return notKept(report ? report->status().message() : QDir::toNativeSeparators(m_databasePath));
    QList<PromptRequest> sections;
    if (!(*report)->kept.isEmpty())
        sections.append({PromptKind::Info, kMsgRestoreMarksKept,
                         {cardLines("DISCARD_NOT_MARKED_LINE", (*report)->kept).join(u'\n')}});
    if (!(*report)->other.isEmpty()) {
        QStringList others;
        appendCapped(others, (*report)->other, [](const MarksThroughRestore::Report::Other &other) {
            return line("DISCARD_MARKED_OTHER_LINE", {QString::number(other.index), other.now, other.card});
        });
        sections.append({PromptKind::Info, kMsgRestoreMarksOther, {others.join(u'\n')}});
    }
    if (!(*report)->clearedKept.isEmpty())
        sections.append({PromptKind::Info, kMsgRestoreMarksCleared,
                         {cardLines("DISCARD_NOT_MARKED_LINE", (*report)->clearedKept).join(u'\n')}});
    m_restoreMarksBox = Utils::OneBox(sections);
}

void CVantaDB::tellMarksThroughRestore()
{
    if (const std::optional<PromptRequest> box = std::exchange(m_restoreMarksBox, std::nullopt))
        Prompts::show(*box);
}
