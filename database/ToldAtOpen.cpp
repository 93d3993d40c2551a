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
    return QString::fromLatin1(
        QCryptographicHash::hash(QDir::cleanPath(path).toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

bool wasTold(Subject subject, const QString &path, const QString &what)
{
    return RegistryStore::readString(keyPathOf(subject), nameOf(path)) == what;
}

void remember(Subject subject, const QString &path, const QString &what)
{
    RegistryStore::writeString(keyPathOf(subject), nameOf(path), what);
}

void forget(Subject subject, const QString &path)
{
    const QString keyPath = keyPathOf(subject);
    if (!RegistryStore::readString(keyPath, nameOf(path)))
        return;
    RegistryStore::writeProfile([key = RegistryStore::groupOf(keyPath) + u'/' + nameOf(path)](QSettings &settings) {
        settings.remove(key);
    });
}

} // namespace ToldAtOpen
