#pragma once

// The program's busy state: on while long work runs, off again when it ends or when a
// message box is about to ask the operator something. It is on or off, not a count:
// one "off" ends any number of "on". Any thread may switch it; listeners (the main
// frame's and the dialogs' wait cursor) follow busyChanged, which is emitted once per
// real change and in the order of the changes.

#include <QObject>

#include <atomic>
#include <mutex>

class BusyState : public QObject
{
    Q_OBJECT

public:
    static BusyState &instance();

    bool isBusy() const { return m_busy.load(); }
    void setBusy(bool busy);
    void begin() { setBusy(true); }
    void end() { setBusy(false); }

    // Off, without telling listeners.
    void resetForTests() { m_busy.store(false); }

    // Busy on for the life of the object, off on every way out.
    class Scope
    {
    public:
        Scope() { instance().begin(); }
        ~Scope() { instance().end(); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    BusyState() = default;

    std::atomic<bool> m_busy{false};
    // Orders the changes and their signals; recursive so a directly connected
    // listener may switch the state again.
    std::recursive_mutex m_changeMutex;
};
