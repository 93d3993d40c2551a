#include "HandedCardsFile.h"

#include "BesideProjectJson.h"
#include "ProjectFileCopy.h"

#include "foundation/PromptService.h"
#include "foundation/texts/MessageBoxes.h"
#include "platform/win/NoLinkFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>

#include <sys/stat.h>

namespace HandedCardsFile {

namespace {

// Far above any run's cards; a larger file is not ours.
constexpr qint64 kLargestFile = 64LL * 1024 * 1024;

const QString kCardsKey = QStringLiteral("cards");
const QString kIndexKey = QStringLiteral("index");
const QString kPrinterKey = QStringLiteral("printer");
const QString kValuesKey = QStringLiteral("values");
const QString kRunKey = QStringLiteral("run");
const QString kSequenceKey = QStringLiteral("sequence");
const QString kFieldsKey = QStringLiteral("fields");
const QString kPrintedKey = QStringLiteral("printed");
const QString kSettledKey = QStringLiteral("settled");
const QString kFailedKey = QStringLiteral("failed");

// The key a note is written under.
const QString &noteName(Note note)
{
    switch (note) {
    case Note::Printed:
        return kPrintedKey;
    case Note::Failed:
        return kFailedKey;
    case Note::Settled:
        break;
    }
    return kSettledKey;
}

// 64-bit numbers go as decimal text, which a JSON number would round.
std::optional<quint64> unsignedOf(const QJsonValue &value)
{
    bool number = false;
    const quint64 n = value.toString().toULongLong(&number);
    return number ? std::optional(n) : std::nullopt;
}

// A note names its card by record, Print press and hand-over: [index, run, sequence].
QStringList noteKey(const Card &card)
{
    return {QString::number(card.recordIndex), QString::number(card.run), QString::number(card.sequence)};
}

// The notes applied in one pass: each names its card by key, and the earliest listed card
// of that key not yet printed or settled is the one it means. A card leaves that state
// only through a note of its own key, so each key's cards are taken in list order.
class NoteIndex
{
public:
    explicit NoteIndex(QList<Card> cards) : m_cards(std::move(cards)), m_settled(m_cards.size(), false)
    {
        for (qsizetype i = 0; i < m_cards.size(); ++i) {
            if (!m_cards[i].printed)
                m_waiting[noteKey(m_cards[i])].positions.append(i);
        }
    }

    // One appended line; a line cut short or not understood is passed over, which leaves
    // its card listed as it was.
    void apply(const QByteArray &line)
    {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        std::optional<Note> note;
        for (const Note kind : {Note::Settled, Note::Printed, Note::Failed}) {
            if (object.contains(noteName(kind)))
                note = kind;
        }
        if (!note)
            return;
        const QJsonArray key = object.value(noteName(*note)).toArray();
        if (key.size() != 3)
            return;
        QStringList parts;
        for (const QJsonValue &part : key) {
            if (!part.isString())
                return;
            parts.append(part.toString());
        }
        const auto found = m_waiting.find(parts);
        if (found == m_waiting.end() || found->next == found->positions.size())
            return;
        // A failed card waits for its clear's result, which settles it.
        const qsizetype at = found->positions[*note == Note::Failed ? found->next : found->next++];
        if (*note == Note::Printed)
            m_cards[at].printed = true;
        else if (*note == Note::Failed)
            m_cards[at].failed = true;
        else
            m_settled[at] = true;
    }

    QList<Card> cards() const
    {
        QList<Card> left;
        for (qsizetype i = 0; i < m_cards.size(); ++i) {
            if (!m_settled[i])
                left.append(m_cards[i]);
        }
        return left;
    }

private:
    struct Waiting
    {
        QList<qsizetype> positions;
        qsizetype next = 0;
    };
    QList<Card> m_cards;
    QList<bool> m_settled;
    QHash<QStringList, Waiting> m_waiting;
};

} // namespace

QString pathFor(const QString &projectFolder, const QString &projectName)
{
    return BesideProjectJson::pathFor(projectFolder, projectName, QStringLiteral("cards"));
}

Status write(const QString &projectFolder, const QString &path, const QList<Card> &cards)
{
    if (cards.isEmpty())
        return BesideProjectJson::remove(projectFolder, path);
    QJsonArray list;
    for (const Card &card : cards) {
        QJsonArray fields;
        for (const auto &[name, value] : card.fields)
            fields.append(QJsonArray{name, value});
        QJsonObject object{{kIndexKey, QString::number(card.recordIndex)},
                           {kPrinterKey, card.printer},
                           {kValuesKey, QJsonArray::fromStringList(card.values)},
                           {kRunKey, QString::number(card.run)},
                           {kSequenceKey, QString::number(card.sequence)},
                           {kFieldsKey, fields},
                           {kPrintedKey, card.printed}};
        // Only a failed card says so: every other list reads as the previous version wrote it.
        if (card.failed)
            object.insert(kFailedKey, true);
        list.append(object);
    }
    return BesideProjectJson::write(projectFolder, path, QJsonObject{{kCardsKey, list}});
}

Status note(const QString &projectFolder, const QString &path, const Card &card, Note note)
{
    const QJsonObject line{{noteName(note), QJsonArray::fromStringList(noteKey(card))}};
    QFile file;
    if (!NoLinkFile::openAppendExisting(file, projectFolder, path))
        return Status::failure(ProjectFileCopy::failureText(path, errno ? errno : EIO));
    // The line break first: a note cut short never runs into the next one.
    const QByteArray bytes = '\n' + QJsonDocument(line).toJson(QJsonDocument::Compact);
    if (file.write(bytes) != bytes.size() || !file.flush())
        return Status::failure(ProjectFileCopy::failureText(path, EIO));
    return Status::success();
}

std::optional<QList<Card>> read(const QString &projectFolder, const QString &path, QString *reason)
{
    const std::optional<QByteArray> bytes = BesideProjectJson::readBytes(projectFolder, path, kLargestFile, reason);
    if (!bytes)
        return std::nullopt;
    const auto fail = [&](const QString &why) -> std::optional<QList<Card>> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    // The list is written as one line (a compact object holds no line break) and the notes
    // follow it; a file that is one object whole has none.
    QList<QByteArray> lines{*bytes};
    QJsonParseError parsed;
    QJsonDocument document = QJsonDocument::fromJson(*bytes, &parsed);
    if (parsed.error != QJsonParseError::NoError && bytes->contains('\n')) {
        lines = bytes->split('\n');
        document = QJsonDocument::fromJson(lines.value(0), &parsed);
    }
    if (parsed.error != QJsonParseError::NoError || !document.isObject())
        return fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), parsed.errorString()));
    if (!document.object().value(kCardsKey).isArray())
        return fail(QStringLiteral("%1: no list of cards").arg(QDir::toNativeSeparators(path)));
    QList<Card> cards;
    for (const QJsonValue &entry : document.object().value(kCardsKey).toArray()) {
        const QJsonObject object = entry.toObject();
        bool number = false;
        Card card;
        card.recordIndex = object.value(kIndexKey).toString().toLongLong(&number);
        if (!number)
            return fail(QStringLiteral("%1: a card without its record").arg(QDir::toNativeSeparators(path)));
        card.printer = object.value(kPrinterKey).toString();
        for (const QJsonValue &value : object.value(kValuesKey).toArray())
            card.values.append(value.toString());
        // The previous version wrote none of these: the card is known by its values.
        if (object.contains(kRunKey)) {
            const std::optional<quint64> run = unsignedOf(object.value(kRunKey));
            const std::optional<quint64> sequence = unsignedOf(object.value(kSequenceKey));
            if (!run || !sequence || !object.value(kFieldsKey).isArray())
                return fail(QStringLiteral("%1: a damaged card of record %2")
                                .arg(QDir::toNativeSeparators(path))
                                .arg(card.recordIndex));
            card.run = *run;
            card.sequence = *sequence;
            for (const QJsonValue &field : object.value(kFieldsKey).toArray()) {
                const QJsonArray pair = field.toArray();
                card.fields.append({pair.at(0).toString(), pair.at(1).toString()});
            }
            card.printed = object.value(kPrintedKey).toBool();
            card.failed = object.value(kFailedKey).toBool();
        }
        cards.append(card);
    }
    NoteIndex notes(std::move(cards));
    for (qsizetype i = 1; i < lines.size(); ++i)
        notes.apply(lines[i]);
    return notes.cards();
}

void applyNote(QList<Card> &cards, const Card &card, Note note)
{
    const QStringList key = noteKey(card);
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (cards[i].printed || noteKey(cards[i]) != key)
            continue;
        if (note == Note::Settled)
            cards.removeAt(i);
        else if (note == Note::Printed)
            cards[i].printed = true;
        else
            cards[i].failed = true;
        return;
    }
}

std::optional<Stamp> stampOf(const QString &path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const auto ns = [](const timespec &time) { return qint64(time.tv_sec) * 1000000000 + time.tv_nsec; };
    return Stamp{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size), ns(status.st_mtim),
                 ns(status.st_ctim)};
}

std::mutex &turn()
{
    static std::mutex lock;
    return lock;
}

QString line(const Card &card)
{
    return Utils::PromptText({PromptKind::Info, QStringLiteral("CARDS_AT_PRINTER_LINE"),
                              {QString::number(card.recordIndex), card.values.join(QStringLiteral(", ")), card.printer}});
}

} // namespace HandedCardsFile
