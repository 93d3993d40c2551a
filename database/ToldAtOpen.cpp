/*
 * Keeps one text per subject and file in the account's profile and compares it with what is to be
 * told now. The three calls build the same key, from the subject's group and a digest of the path,
 * so they meet on one value.
 */
#include "ToldAtOpen.h"

#include "foundation/RegistryStore.h"

#include <QCryptographicHash>
#include <QDir>

namespace ToldAtOpen {

namespace {

QString keyPathOf(Subject subject)
{
    return subject == Subject::DamageWithoutGoodCopy ? QStringLiteral("ToldAtOpen\\Damage")
                                                     : QStringLiteral("ToldAtOpen\\KeptList");
}

// A path holds the profile's separators: the value is named by its digest.
QString nameOf(const QString &path)
{
    // The path is cleaned first, so a//b and a/./b give one name.
    return QString::fromLatin1(
        QCryptographicHash::hash(QDir::cleanPath(path).toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString keyOf(Subject subject, const QString &path)
{
    return RegistryStore::groupOf(keyPathOf(subject)) + u'/' + nameOf(path);
}

} // namespace

bool wasTold(Subject subject, const QString &path, const QString &what)
{
    const QVariant told = RegistryStore::profile()->value(keyOf(subject, path));
    // The validity test keeps an absent value from passing for an empty text.
    return told.isValid() && told.toString() == what;
}

void remember(Subject subject, const QString &path, const QString &what)
{
    RegistryStore::writeProfileLater(
        [key = keyOf(subject, path), what](QSettings &settings) { settings.setValue(key, what); });
}

void forget(Subject subject, const QString &path)
{
    const QString key = keyOf(subject, path);
    if (!RegistryStore::profile()->contains(key))
        return;
    RegistryStore::writeProfileLater([key](QSettings &settings) { settings.remove(key); });
}

} // namespace ToldAtOpen
