#include "foundation/RegistryStore.h"

#include "foundation/ProfileWriteLock.h"

#include <QCoreApplication>
#include <QList>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <unistd.h>

namespace RegistryStore {

namespace {

using Change = std::function<void(QSettings &)>;

// Changes whose write was refused, made again before the next one; and the writes
// themselves, one at a time within this copy.
struct Writes
{
    std::mutex mutex;
    QList<Change> kept;
};

Writes &writes()
{
    static Writes instance;
    return instance;
}

std::function<void(QThread *)> &syncHook()
{
    static std::function<void(QThread *)> hook;
    return hook;
}

std::unique_ptr<QSettings> openProfile()
{
    return std::make_unique<QSettings>(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

// What happens to the changes of a refused write.
enum class Refused {
    Kept, // made with the next write
    Lost, // no write comes after it: the program's end
};

// Writes the changes `take` gives once the profile's write lock is held (or refused):
// changes handed over while another copy's lock is waited for join the same write. What
// `take` sets `refused` to says what becomes of them if the write is refused.
bool writeNow(const std::function<QList<Change>(Refused &refused)> &take)
{
    Writes &all = writes();
    const std::lock_guard<std::mutex> one(all.mutex);
    auto settings = openProfile();
    ProfileWriteLock lock(settings->fileName());
    Refused refused = Refused::Kept;
    const QList<Change> changes = take(refused);
    const auto notWritten = [&] {
        all.kept << changes;
        if (refused == Refused::Lost) {
            ProfileWriteLock::log(QStringLiteral("SETTINGS LOST: %1 CHANGES NOT WRITTEN").arg(all.kept.size()));
            all.kept.clear();
        } else {
            ProfileWriteLock::log(QStringLiteral("SETTINGS KEPT FOR THE NEXT WRITE: %1 CHANGES").arg(all.kept.size()));
        }
        return false;
    };
    // Changed only when it may be written: a changed profile writes itself as it goes.
    if (!lock.mayWrite())
        return notWritten();
    lock.beginWrite();
    for (const Change &kept : std::as_const(all.kept))
        kept(*settings);
    for (const Change &change : changes)
        change(*settings);
    if (syncHook())
        syncHook()(QThread::currentThread());
    settings->sync();
    lock.endWrite();
    if (settings->status() != QSettings::NoError) {
        ProfileWriteLock::log(QStringLiteral("PROFILE NOT WRITTEN: %1 (STATUS %2)").arg(settings->fileName()).arg(int(settings->status())));
        return notWritten();
    }
    if (!all.kept.isEmpty())
        ProfileWriteLock::log(QStringLiteral("SETTINGS KEPT FROM REFUSED WRITES WRITTEN: %1 CHANGES").arg(all.kept.size()));
    all.kept.clear();
    return true;
}

bool anyKept()
{
    Writes &all = writes();
    const std::lock_guard<std::mutex> one(all.mutex);
    return !all.kept.isEmpty();
}

// The writer of the changes the window hands over: a thread of its own, so the window
// never waits for another copy's lock or for the disk.
struct Background
{
    std::mutex mutex;
    std::condition_variable changed;
    QList<Change> queued;
    bool writing = false;
    // Set by the program's end: the writer ends once nothing is left to write.
    bool stopping = false;
    std::thread thread;
};

void writeHandedOver(Background *writer)
{
    for (;;) {
        std::unique_lock<std::mutex> hold(writer->mutex);
        writer->changed.wait(hold, [writer] { return !writer->queued.isEmpty() || writer->stopping; });
        if (writer->queued.isEmpty()) {
            hold.unlock();
            // The program's end: what earlier writes kept has one more write, waiting for
            // a lock as long as any write does; after it nothing is kept any more.
            if (anyKept())
                writeNow([](Refused &refused) {
                    refused = Refused::Lost;
                    return QList<Change>{};
                });
            return;
        }
        writer->writing = true;
        hold.unlock();
        writeNow([writer](Refused &refused) {
            const std::lock_guard<std::mutex> take(writer->mutex);
            // Taken when the end was already asked for, the write is the last one.
            refused = writer->stopping ? Refused::Lost : Refused::Kept;
            return std::exchange(writer->queued, {});
        });
        hold.lock();
        writer->writing = false;
        writer->changed.notify_all();
    }
}

struct BackgroundOfProcess
{
    Background *writer = nullptr;
    pid_t process = 0;
};

BackgroundOfProcess &backgroundOfProcess()
{
    static BackgroundOfProcess current;
    return current;
}

std::mutex &starting()
{
    static std::mutex mutex;
    return mutex;
}

// The writer, started at the first change handed over; a forked child has none of its
// parent's threads and starts its own. The program's end stops and joins it
// (stopWriter); a change handed over after that starts a new one.
// The caller holds starting().
Background *background(bool start)
{
    BackgroundOfProcess &current = backgroundOfProcess();
    if (current.writer && current.process == ::getpid())
        return current.writer;
    if (!start)
        return nullptr;
    // The parent's writer of a forked child is not this process's thread: it is left
    // as it is (its memory is the child's copy).
    current.writer = new Background;
    current.process = ::getpid();
    current.writer->thread = std::thread(writeHandedOver, current.writer);
    return current.writer;
}

} // namespace

std::unique_ptr<QSettings> profile()
{
    return openProfile();
}

bool writeProfile(const std::function<void(QSettings &)> &change)
{
    return writeNow([&change](Refused &) { return QList<Change>{change}; });
}

void writeProfileLater(std::function<void(QSettings &)> change)
{
    // Handed over under the start's lock: a stop meanwhile never loses the change.
    const std::lock_guard<std::mutex> start(starting());
    Background *writer = background(true);
    const std::lock_guard<std::mutex> hold(writer->mutex);
    writer->queued << std::move(change);
    writer->changed.notify_all();
}

void finishWrites()
{
    Background *writer = nullptr;
    {
        const std::lock_guard<std::mutex> start(starting());
        writer = background(false);
    }
    if (!writer)
        return;
    std::unique_lock<std::mutex> hold(writer->mutex);
    writer->changed.wait(hold, [writer] { return writer->queued.isEmpty() && !writer->writing; });
}

void stopWriter()
{
    // Called once nothing else uses the store any more (the program's end, a test's).
    Background *writer = nullptr;
    {
        const std::lock_guard<std::mutex> hold(starting());
        BackgroundOfProcess &current = backgroundOfProcess();
        if (!current.writer || current.process != ::getpid())
            return;
        writer = std::exchange(current.writer, nullptr);
        current.process = 0;
    }
    {
        const std::lock_guard<std::mutex> hold(writer->mutex);
        writer->stopping = true;
        writer->changed.notify_all();
    }
    // Everything handed over before is written first: the writer ends only when its
    // queue is empty.
    writer->thread.join();
    delete writer;
}

void setSyncHookForTests(std::function<void(QThread *syncing)> hook)
{
    syncHook() = std::move(hook);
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
    return writeProfile([key = keyOf(keyPath, name), value](QSettings &settings) { settings.setValue(key, value); });
}

} // namespace

std::optional<std::uint32_t> readDword(const QString &keyPath, const QString &name)
{
    if (groupOf(keyPath).isEmpty())
        return std::nullopt;
    finishWrites();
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
    finishWrites();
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
