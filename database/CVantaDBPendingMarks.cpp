// The cards printed since the Backup copy of the card database: their marks set again
// after a discard, and the file that keeps them until that is done.

#include "CVantaDB.h"

#include "DatabaseConstants.h"
#include "FileDigests.h"
#include "HandedCardsFile.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"

#include <QDir>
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
    Utils::WriteLog(tag, u"%d of %d printed records marked again", int(report->marked.size()),
                    int(m_printedSinceBackup.records().size()));
    for (const PrintedSinceBackup::MarkReport::Other &other : std::as_const(report->markedOther))
        Utils::WriteLogForced(tag, u"INDEX_ %s marked again, its values differ from its card: now [%s], card [%s]",
                              QString::number(other.index), other.now, other.card);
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
    if (!report.markedOther.isEmpty()) {
        lines << QString() << Utils::GetMsgString(u"DISCARD_MARKED_OTHER");
        appendCapped(lines, report.markedOther, [](const PrintedSinceBackup::MarkReport::Other &other) {
            return line("DISCARD_MARKED_OTHER_LINE", {QString::number(other.index), other.now, other.card});
        });
    }
    if (!report.notMarked.isEmpty()) {
        lines << QString() << Utils::GetMsgString(u"DISCARD_NOT_MARKED");
        appendCapped(lines, report.notMarked, [](const auto &card) { return notMarkedLine({card.first, card.second}); });
    }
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
    bool own = owner && owner->project == now.project && owner->database == now.database;
    // A restore whose Backup copy is gone is this project's still: the open says what is
    // missing and what can be done by hand.
    if (own && owner->backupSet != now.backupSet)
        own = pending->stage == PendingMarksFile::Stage::Restoring && !backupCopiesPresent();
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

