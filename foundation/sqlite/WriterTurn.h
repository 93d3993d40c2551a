#pragma once

// The turn of the program's own writes to one database file. An operator's record
// command, each batch of an import, each commit of the printed marks and a close for a
// copy hold it from before their transaction begins until it ends, so no write of the
// program ever meets another of its own inside SQLite: SQLite's busy retry is left to
// other programs' locks. A write waits for the turn without a time limit; on the GUI
// thread the window is served meanwhile (RunOffGuiThread). The turn is taken with no
// statement lock held and no read of the connection under way, and the thread holding
// it never waits for the GUI thread. It is re-entrant on the thread that holds it.

#include <condition_variable>
#include <mutex>
#include <thread>

class WriterTurn
{
public:
    WriterTurn() = default;
    WriterTurn(const WriterTurn &) = delete;
    WriterTurn &operator=(const WriterTurn &) = delete;

    void take();
    void release();
    bool heldHere() const;
    // Whether any thread holds the turn now.
    bool taken() const;
    // How many threads wait for it now.
    int waiting() const;

    // Holds the turn for the life of the object.
    class Held
    {
    public:
        explicit Held(WriterTurn &turn) : m_turn(turn) { m_turn.take(); }
        ~Held() { m_turn.release(); }
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;

    private:
        WriterTurn &m_turn;
    };

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_free;
    std::thread::id m_owner;
    int m_depth = 0;
    int m_waiting = 0;
};
