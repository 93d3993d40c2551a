#include "HandedCardsFile.h"

#include "ProjectFileCopy.h"

#include "platform/win/NoLinkFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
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
    QString folder = projectFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + u'.' + projectName + QStringLiteral(".cards");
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
    if (!NoLinkFile::replace(projectFolder, path, QJsonDocument(QJsonObject{{kCardsKey, list}}).toJson(QJsonDocument::Compact)))
        return Status::failure(ProjectFileCopy::failureText(path, errno ? errno : EIO));
    return Status::success();
}

std::optional<QList<Card>> read(const QString &projectFolder, const QString &path, QString *reason)
{
    const auto fail = [&](const QString &why) -> std::optional<QList<Card>> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    if (reason)
        reason->clear();
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return std::nullopt;
    QFile file;
    if (!NoLinkFile::openRead(file, projectFolder, path))
        return fail(ProjectFileCopy::failureText(path, errno ? errno : EIO));
    if (file.size() > kLargestFile)
        return fail(ProjectFileCopy::failureText(path, EFBIG));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(ProjectFileCopy::failureText(path, EIO));
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parsed);
    if (parsed.error != QJsonParseError::NoError || !document.isObject() ||
        !document.object().value(kCardsKey).isArray())
        return fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), parsed.errorString()));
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
