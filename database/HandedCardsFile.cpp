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

#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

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

// The same key as numbers, as a note's three texts give it when each is written as the
// number's own text.
struct Key
{
    qint64 index = 0;
    quint64 run = 0;
    quint64 sequence = 0;
    auto operator<=>(const Key &) const = default;
};

Key keyOf(const Card &card)
{
    return {card.recordIndex, card.run, card.sequence};
}

std::optional<Key> keyOf(const QJsonArray &parts)
{
    if (parts.size() != 3)
        return std::nullopt;
    QString text[3];
    for (int i = 0; i < 3; ++i) {
        if (!parts[i].isString())
            return std::nullopt;
        text[i] = parts[i].toString();
    }
    bool numbers[3] = {};
    const Key key{text[0].toLongLong(&numbers[0]), text[1].toULongLong(&numbers[1]),
                  text[2].toULongLong(&numbers[2])};
    // "07" is not the card 7 was written as.
    if (!numbers[0] || !numbers[1] || !numbers[2] || QString::number(key.index) != text[0]
        || QString::number(key.run) != text[1] || QString::number(key.sequence) != text[2])
        return std::nullopt;
    return key;
}

// The notes applied in one pass: each names its card by key, and the earliest listed card
// of that key not yet printed or settled is the one it means. A card leaves that state
// only through a note of its own key, so each key's cards are taken in list order. The
// waiting cards are kept sorted by key, each key's in list order: a few bytes a card.
class NoteIndex
{
public:
    explicit NoteIndex(QList<Card> &cards) : m_cards(cards), m_settled(size_t(cards.size()), false)
    {
        for (qsizetype i = 0; i < m_cards.size(); ++i) {
            if (!m_cards[i].printed)
                m_waiting.push_back({keyOf(m_cards[i]), i});
        }
        std::stable_sort(m_waiting.begin(), m_waiting.end(),
                         [](const Waiting &a, const Waiting &b) { return a.key < b.key; });
        m_next.assign(m_waiting.size(), 0);
    }

    // What the index holds beside the cards, for a card count: its sort takes a second
    // array of the waiting cards for a moment.
    static qint64 cost(qsizetype cards)
    {
        return qint64(cards) * qint64(2 * sizeof(Waiting) + sizeof(qsizetype) + 1);
    }

    // One appended line; a line cut short or not understood is passed over, which leaves
    // its card listed as it was.
    void apply(QByteArrayView line)
    {
        // A note is a short line; a longer one is not one, and is never parsed.
        if (line.size() > kLongestNote)
            return;
        const QJsonObject object = QJsonDocument::fromJson(line.toByteArray()).object();
        std::optional<Note> note;
        for (const Note kind : {Note::Settled, Note::Printed, Note::Failed}) {
            if (object.contains(noteName(kind)))
                note = kind;
        }
        if (!note)
            return;
        const std::optional<Key> key = keyOf(object.value(noteName(*note)).toArray());
        if (!key)
            return;
        const auto first = std::lower_bound(m_waiting.begin(), m_waiting.end(), *key,
                                             [](const Waiting &a, const Key &k) { return a.key < k; });
        if (first == m_waiting.end() || first->key != *key)
            return;
        // The count of the key's cards taken so far is kept at its first.
        qsizetype &next = m_next[size_t(first - m_waiting.begin())];
        const auto taken = first + next;
        if (taken == m_waiting.end() || taken->key != *key)
            return;
        // A failed card waits for its clear's result, which settles it.
        const qsizetype at = taken->position;
        if (*note != Note::Failed)
            ++next;
        if (*note == Note::Printed)
            m_cards[at].printed = true;
        else if (*note == Note::Failed)
            m_cards[at].failed = true;
        else
            m_settled[size_t(at)] = true;
    }

    // The settled cards left out, in place.
    void dropSettled()
    {
        qsizetype kept = 0;
        for (qsizetype i = 0; i < m_cards.size(); ++i) {
            if (m_settled[size_t(i)])
                continue;
            if (kept != i)
                m_cards[kept] = std::move(m_cards[i]);
            ++kept;
        }
        m_cards.resize(kept);
    }

private:
    // Far above the longest note: three 20-digit numbers and a name.
    static constexpr qsizetype kLongestNote = 1024;
    struct Waiting
    {
        Key key;
        qsizetype position = 0;
    };
    QList<Card> &m_cards;
    std::vector<bool> m_settled;
    std::vector<Waiting> m_waiting;
    std::vector<qsizetype> m_next;
};

// What a card read from the list holds, in bytes: its texts (UTF-16, with their
// allocations) and its lists; the Card itself is counted with the list.
qint64 textCost(const QString &text)
{
    return text.isEmpty() ? 0 : 2 * qint64(text.size()) + 48;
}

qint64 costOf(const Card &card, bool printerShared)
{
    qint64 cost = printerShared ? 0 : textCost(card.printer);
    cost += 48 + qint64(card.values.capacity()) * qint64(sizeof(QString));
    for (const QString &value : card.values)
        cost += textCost(value);
    cost += 48 + qint64(card.fields.capacity()) * qint64(sizeof(std::pair<QString, QString>));
    for (const auto &[name, value] : card.fields)
        cost += textCost(name) + textCost(value);
    return cost;
}

// The printers' names and the field names repeat on every card: each card of a long list
// shares one copy of them.
class SharedTexts
{
public:
    // True when the text is now the shared copy.
    bool share(QString &text)
    {
        if (text.isEmpty())
            return true;
        if (const auto found = m_texts.constFind(text); found != m_texts.constEnd()) {
            text = *found;
            return true;
        }
        if (m_texts.size() < kMost)
            m_texts.insert(text, text);
        return false;
    }

private:
    static constexpr qsizetype kMost = 256;
    QHash<QString, QString> m_texts;
};

// A card as the list holds it; nullopt with the reason at a damaged one.
std::optional<Card> cardOf(const QJsonObject &object, const QString &path, SharedTexts &shared, bool &printerShared,
                           QString *reason)
{
    const auto fail = [&](const QString &why) -> std::optional<Card> {
        if (reason)
            *reason = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why);
        return std::nullopt;
    };
    bool number = false;
    Card card;
    card.recordIndex = object.value(kIndexKey).toString().toLongLong(&number);
    if (!number)
        return fail(QStringLiteral("a card without its record"));
    card.printer = object.value(kPrinterKey).toString();
    printerShared = shared.share(card.printer);
    const QJsonArray values = object.value(kValuesKey).toArray();
    card.values.reserve(values.size());
    for (const QJsonValue &value : values)
        card.values.append(value.toString());
    // The previous version wrote none of these: the card is known by its values.
    if (object.contains(kRunKey)) {
        const std::optional<quint64> run = unsignedOf(object.value(kRunKey));
        const std::optional<quint64> sequence = unsignedOf(object.value(kSequenceKey));
        if (!run || !sequence || !object.value(kFieldsKey).isArray())
            return fail(QStringLiteral("a damaged card of record %1").arg(card.recordIndex));
        card.run = *run;
        card.sequence = *sequence;
        const QJsonArray fields = object.value(kFieldsKey).toArray();
        card.fields.reserve(fields.size());
        for (const QJsonValue &field : fields) {
            const QJsonArray pair = field.toArray();
            QString name = pair.at(0).toString();
            shared.share(name);
            card.fields.append({name, pair.at(1).toString()});
        }
        card.printed = object.value(kPrintedKey).toBool();
        card.failed = object.value(kFailedKey).toBool();
    }
    return card;
}

// The list of the file's bytes, its notes applied, read one card at a time within what
// the file may cost (BesideProjectJson::readBound).
std::optional<QList<Card>> cardsOf(const QByteArray &bytes, const QString &path, QString *reason)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    const auto fail = [&](const QString &why) -> std::optional<QList<Card>> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    const auto damaged = [&](QJsonParseError::ParseError error) {
        QJsonParseError parsed;
        parsed.error = error;
        return fail(QStringLiteral("%1: %2").arg(shownPath, parsed.errorString()));
    };
    const auto tooLarge = [&] { return fail(ProjectFileCopy::failureText(path, EFBIG)); };
    // The file's bytes are held throughout.
    qint64 left = BesideProjectJson::readBound(bytes.size()) - bytes.size();
    QJsonParseError::ParseError error = QJsonParseError::NoError;
    // The list is written as one compact object and the notes follow it, a line each.
    const std::optional<BesideProjectJson::ValueSpan> list = BesideProjectJson::valueAt(bytes, 0, &error);
    if (!list)
        return damaged(error);
    qsizetype lineEnd = list->end;
    while (lineEnd < bytes.size() && bytes[lineEnd] != '\n') {
        if (!QByteArrayView(" \t\r").contains(bytes[lineEnd]))
            return damaged(QJsonParseError::GarbageAtEnd);
        ++lineEnd;
    }
    if (bytes[list->begin] != '{')
        return damaged(QJsonParseError::IllegalValue);
    std::optional<BesideProjectJson::ValueSpan> cardsSpan;
    if (!BesideProjectJson::forEachMember(bytes, *list, &error,
                                          [&](QByteArrayView name, const BesideProjectJson::ValueSpan &value) {
                                              if (name == QByteArrayView("\"cards\""))
                                                  cardsSpan = value;
                                              return true;
                                          }))
        return damaged(error);
    if (!cardsSpan || bytes[cardsSpan->begin] != '[')
        return fail(QStringLiteral("%1: no list of cards").arg(shownPath));
    // Counted first, so the list is allocated once at its size.
    qsizetype count = 0;
    if (!BesideProjectJson::forEachElement(bytes, *cardsSpan, &error, [&](const BesideProjectJson::ValueSpan &) {
            ++count;
            return true;
        }))
        return damaged(error);
    left -= qint64(count) * qint64(sizeof(Card)) + NoteIndex::cost(count);
    if (left < 0)
        return tooLarge();
    QList<Card> cards;
    cards.reserve(count);
    SharedTexts shared;
    bool within = true;
    std::optional<QString> cardFault;
    if (!BesideProjectJson::forEachElement(bytes, *cardsSpan, &error, [&](const BesideProjectJson::ValueSpan &span) {
            if (span.parseCost() > left) {
                within = false;
                return false;
            }
            QJsonParseError parsed;
            const QJsonDocument entry = QJsonDocument::fromJson(
                QByteArray::fromRawData(bytes.constData() + span.begin, span.end - span.begin), &parsed);
            if (parsed.error != QJsonParseError::NoError) {
                error = parsed.error;
                return false;
            }
            bool printerShared = false;
            QString why;
            std::optional<Card> card = cardOf(entry.object(), path, shared, printerShared, &why);
            if (!card) {
                cardFault = why;
                return false;
            }
            left -= costOf(*card, printerShared);
            if (left < 0) {
                within = false;
                return false;
            }
            cards.append(std::move(*card));
            return true;
        })) {
        if (!within)
            return tooLarge();
        if (cardFault)
            return fail(*cardFault);
        return damaged(error);
    }
    if (lineEnd >= bytes.size())
        return cards;
    NoteIndex notes(cards);
    for (qsizetype at = lineEnd + 1; at <= bytes.size();) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        notes.apply(QByteArrayView(bytes).sliced(at, end - at));
        at = end + 1;
    }
    notes.dropSettled();
    return cards;
}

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

Status leaveOut(const QString &projectFolder, const QString &path, const QList<Card> &handled)
{
    if (handled.isEmpty())
        return Status::success();
    QString unreadable;
    std::optional<QList<Card>> cards = read(projectFolder, path, &unreadable);
    if (!unreadable.isEmpty())
        return Status::failure(unreadable);
    if (!cards)
        return Status::success();
    const auto same = [](const Card &a, const Card &b) {
        return a.recordIndex == b.recordIndex && a.printer == b.printer && a.run == b.run && a.sequence == b.sequence;
    };
    qsizetype left = 0;
    for (const Card &card : handled) {
        const auto found = std::find_if(cards->begin(), cards->end(), [&](const Card &c) { return same(c, card); });
        if (found != cards->end()) {
            cards->erase(found);
            ++left;
        }
    }
    return left == 0 ? Status::success() : write(projectFolder, path, *cards);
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
    // A list as large as its bound allows, or one that cannot be read within what it may
    // cost, is told as a damaged one is: the open goes on without it.
    try {
        const std::optional<QByteArray> bytes = BesideProjectJson::readBytes(projectFolder, path, kLargestFile, reason);
        if (!bytes)
            return std::nullopt;
        return cardsOf(*bytes, path, reason);
    } catch (const std::bad_alloc &) {
        if (reason)
            *reason = ProjectFileCopy::failureText(path, ENOMEM);
        return std::nullopt;
    }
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
