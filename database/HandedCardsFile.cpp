#include "HandedCardsFile.h"

#include "BesideProjectJson.h"
#include "ProjectFileCopy.h"

#include "platform/win/NoLinkFile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <cerrno>

namespace HandedCardsFile {

namespace {

// Far above any run's cards; a larger file is not ours.
constexpr qint64 kLargestFile = 64LL * 1024 * 1024;

const QString kCardsKey = QStringLiteral("cards");
const QString kIndexKey = QStringLiteral("index");
const QString kPrinterKey = QStringLiteral("printer");
const QString kValuesKey = QStringLiteral("values");

} // namespace

QString pathFor(const QString &projectFolder, const QString &projectName)
{
    return BesideProjectJson::pathFor(projectFolder, projectName, QStringLiteral("cards"));
}

Status write(const QString &projectFolder, const QString &path, const QList<Card> &cards)
{
    if (cards.isEmpty()) {
        if (NoLinkFile::remove(projectFolder, path) || errno == ENOENT)
            return Status::success();
        return Status::failure(ProjectFileCopy::failureText(path, errno ? errno : EIO));
    }
    QJsonArray list;
    for (const Card &card : cards)
        list.append(QJsonObject{{kIndexKey, QString::number(card.recordIndex)},
                                {kPrinterKey, card.printer},
                                {kValuesKey, QJsonArray::fromStringList(card.values)}});
    return BesideProjectJson::write(projectFolder, path, QJsonObject{{kCardsKey, list}});
}

std::optional<QList<Card>> read(const QString &projectFolder, const QString &path, QString *reason)
{
    const std::optional<QJsonObject> object = BesideProjectJson::read(projectFolder, path, kLargestFile, reason);
    if (!object)
        return std::nullopt;
    const auto fail = [&](const QString &why) -> std::optional<QList<Card>> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    if (!object->value(kCardsKey).isArray())
        return fail(QStringLiteral("%1: no list of cards").arg(QDir::toNativeSeparators(path)));
    QList<Card> cards;
    for (const QJsonValue &entry : object->value(kCardsKey).toArray()) {
        const QJsonObject object = entry.toObject();
        bool number = false;
        Card card;
        card.recordIndex = object.value(kIndexKey).toString().toLongLong(&number);
        if (!number)
            return fail(QStringLiteral("%1: a card without its record").arg(QDir::toNativeSeparators(path)));
        card.printer = object.value(kPrinterKey).toString();
        for (const QJsonValue &value : object.value(kValuesKey).toArray())
            card.values.append(value.toString());
        cards.append(card);
    }
    return cards;
}

QStringList lines(const QList<Card> &cards)
{
    QStringList result;
    for (const Card &card : cards)
        result.append(QStringLiteral("INDEX_ %1: %2 (%3)").arg(card.recordIndex).arg(card.values.join(QStringLiteral(", ")), card.printer));
    return result;
}

} // namespace HandedCardsFile
