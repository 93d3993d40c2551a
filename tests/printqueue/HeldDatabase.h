#pragma once

// The database mutex held by a thread of its own, as a long write of another thread
// holds it: what waits for it stays waiting until letGo(), and a little longer.

#include "foundation/sqlite/DbLock.h"

#include <chrono>
#include <semaphore>
#include <thread>

class HeldDatabase
{
public:
    HeldDatabase()
        : m_holder([this] {
              DbLock lock;
              m_held.release();
              m_letGo.acquire();
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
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

    // The holder lets the mutex go 50 ms from now.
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
    bool m_released = false;
    std::thread m_holder; // last: started once the semaphores are made
};
