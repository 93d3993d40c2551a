#include "foundation/RegistryStore.h"

#include "foundation/ProfileWriteLock.h"

#include <QCoreApplication>

namespace RegistryStore {

std::unique_ptr<QSettings> profile()
{
    return std::make_unique<QSettings>(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

bool writeProfile(const std::function<void(QSettings &)> &change)
{
    auto settings = profile();
    const ProfileWriteLock lock(settings->fileName());
    // Changed only when it may be written: a changed profile writes itself as it goes.
    if (!lock.mayWrite())
        return false;
    change(*settings);
    settings->sync();
    return settings->status() == QSettings::NoError;
}

QString groupOf(const QString &keyPath)
{
    QStringList parts = keyPath.split(u'\\', Qt::SkipEmptyParts);
    const QStringList own = {QStringLiteral("Software"), QCoreApplication::organizationName(),
                             QCoreApplication::applicationName()};
    bool underOwnKey = parts.size() > own.size();
    for (qsizetype i = 0; underOwnKey && i < own.size(); ++i)
        underOwnKey = parts[i].compare(own[i], Qt::CaseInsensitive) == 0;
    if (underOwnKey)
        parts.remove(0, own.size());
    // Slashes are QSettings' separators; a component may not carry one of its own.
    for (QString &part : parts)
        part.replace(u'/', u'_');
    return parts.join(u'/');
}

namespace {

QString keyOf(const QString &keyPath, const QString &name)
{
    const QString group = groupOf(keyPath);
    return group.isEmpty() ? name : group + u'/' + name;
}

bool store(const QString &keyPath, const QString &name, const QVariant &value)
{
    if (groupOf(keyPath).isEmpty() || name.isEmpty())
        return false;
    return writeProfile([&](QSettings &settings) { settings.setValue(keyOf(keyPath, name), value); });
}

} // namespace

std::optional<std::uint32_t> readDword(const QString &keyPath, const QString &name)
{
    if (groupOf(keyPath).isEmpty())
        return std::nullopt;
    const QVariant value = profile()->value(keyOf(keyPath, name));
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok || number < INT32_MIN || number > UINT32_MAX)
        return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

std::optional<QString> readString(const QString &keyPath, const QString &name)
{
    if (groupOf(keyPath).isEmpty())
        return std::nullopt;
    const QVariant value = profile()->value(keyOf(keyPath, name));
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

bool writeDword(const QString &keyPath, const QString &name, std::uint32_t value)
{
    return store(keyPath, name, QVariant::fromValue<qlonglong>(value));
}

bool writeString(const QString &keyPath, const QString &name, const QString &value)
{
    return store(keyPath, name, value);
}

} // namespace RegistryStore
