/*
 * Runs a key query on a detached thread and hands its result over once. start waits only until the
 * thread's connection is open; take waits for the end and gives the keys out only if query and
 * generation match. Both threads share ownership of the read's state, and two semaphores mark
 * these two moments.
 */
#include "KeyPrefetch.h"

#include "foundation/OffGuiThread.h"
#include "foundation/sqlite/SQLiteWrapper.h"

#include <semaphore>
#include <thread>
#include <utility>

struct KeyPrefetch::Read
{
    SqlStatement query;
    quint64 generation = 0;
    std::vector<qint64> keys;
    bool ok = false;
    std::binary_semaphore connected{0};
    // Released after ok and keys are written, so they may be read only once this is acquired.
    std::binary_semaphore done{0};
    bool waited = false;
};

void KeyPrefetch::start(SQLiteWrapper &database, const SqlStatement &query, quint64 generation)
{
    drop();
    auto read = std::make_shared<Read>();
    read->query = query;
    read->generation = generation;
    std::thread([read, &database] {
        bool told = false;
        // The database is touched only until the own connection is open.
        database.readOnOwnConnection([&](SQLiteWrapper &own) {
            told = true;
            read->connected.release();
            QString error;
            read->ok = own.SelectInt64Column(read->query.sql, read->query.values, read->keys, &error);
        });
        // Without a connection the callback never ran, and start would wait forever.
        if (!told)
            read->connected.release();
        read->done.release();
    }).detach();
    // Waited for with the window served: the connection opens in a moment, unless the
    // machine is busy.
    RunOffGuiThread([read] { read->connected.acquire(); });
    m_read = std::move(read);
}

void KeyPrefetch::settle()
{
    // done is released a single time: a second acquire would never return.
    if (!m_read || m_read->waited)
        return;
    const std::shared_ptr<Read> read = m_read;
    RunOffGuiThread([read] { read->done.acquire(); });
    read->waited = true;
}

std::shared_ptr<const std::vector<qint64>> KeyPrefetch::take(const SqlStatement &query, quint64 generation)
{
    settle();
    // Emptied even when the read does not match, so a second take gets nullptr.
    const std::shared_ptr<Read> read = std::exchange(m_read, nullptr);
    if (!read || !read->ok || read->generation != generation || read->query.sql != query.sql
        || read->query.values != query.values)
        return nullptr;
    return std::make_shared<const std::vector<qint64>>(std::move(read->keys));
}

void KeyPrefetch::drop()
{
    settle();
    m_read.reset();
}
