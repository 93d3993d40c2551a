#pragma once

// The card table's keys in the record query's order, read ahead on a read-only connection
// of their own while an open does its long file work (the Backup copy, or both files'
// digests): the record grid's first read takes them instead of scanning the whole table
// again after that work. Used from the GUI thread.

#include "foundation/sqlite/SqlText.h"

#include <QtGlobal>

#include <memory>
#include <vector>

class SQLiteWrapper;

class KeyPrefetch
{
public:
    KeyPrefetch() = default;
    KeyPrefetch(const KeyPrefetch &) = delete;
    KeyPrefetch &operator=(const KeyPrefetch &) = delete;

    // Starts reading the query's keys from the database's file as its records stand at
    // generation; returns once the read has its own connection (or could not get one),
    // so the database may be closed right after.
    void start(SQLiteWrapper &database, const SqlStatement &query, quint64 generation);
    // Waits for a read in flight to end, the window served meanwhile: a write of the card
    // database must not meet it.
    void settle();
    // The keys read for that query at that generation, once; nullptr when no such read
    // ended well. A read in flight is waited for first.
    std::shared_ptr<const std::vector<qint64>> take(const SqlStatement &query, quint64 generation);
    // A read in flight ended and its keys let go.
    void drop();

private:
    struct Read;
    std::shared_ptr<Read> m_read;
};
