#pragma once

// The card database's file held by a long write of another connection, from a thread of
// its own: a write to the file waits until letGo(), and a little longer.

#include <QString>

#include <chrono>
#include <semaphore>
#include <thread>

#include <sqlite3.h>

class HeldDatabase
{
public:
    explicit HeldDatabase(const QString &path)
        : m_holder([this, file = path.toUtf8()] {
              sqlite3 *db = nullptr;
              sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
              m_holding = sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK;
              m_held.release();
              m_letGo.acquire();
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
              sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
              sqlite3_close(db);
          })
    {
        m_held.acquire();
    }
    ~HeldDatabase()
    {
        letGo();
        m_holder.join();
    }
    HeldDatabase(const HeldDatabase &) = delete;
    HeldDatabase &operator=(const HeldDatabase &) = delete;

    // Whether the file's write lock was taken.
    bool holding() const { return m_holding; }
    // The holder lets the file go 50 ms from now.
    void letGo()
    {
        if (!m_released) {
            m_released = true;
            m_letGo.release();
        }
    }

private:
    std::binary_semaphore m_held{0};
    std::binary_semaphore m_letGo{0};
    bool m_holding = false;
    bool m_released = false;
    std::thread m_holder; // last: started once the semaphores are made
};
