#pragma once

// Long work asked for on the GUI thread, run on a worker instead: meanwhile the GUI
// thread turns a local event loop that keeps painting and timers going and serves the
// operator's pointer moves, and the input that the windows asking for it take (a grid's
// clicks on rows, navigation keys and scrolling); every other click and key is dropped,
// so no command starts in the middle of the work (a box that opens meanwhile, asked for
// by another thread, takes its input). Called anywhere else (a worker, or before the
// application object exists) the work runs inline.
//
// The work must not touch widgets; it may switch the busy state and post to the GUI
// thread.
//
// What must not run in the middle of such work (it needs what the work has taken away,
// such as the card database closed for a copy) is held back while the GUI thread
// waits and handled after the wait, in the order it came.

#include <functional>

class QEvent;
class QObject;

namespace OffGuiThread {

// What a wait leaves in place for the events it serves.
enum class Wait {
    Any,
    // A wait for a write's turn or its commit: the card database stays open and readable.
    DatabaseKept,
};

} // namespace OffGuiThread

void RunOffGuiThread(const std::function<void()> &work, OffGuiThread::Wait kind = OffGuiThread::Wait::Any);

namespace OffGuiThread {

// The window message `id` posted to the receiver waits while the GUI thread waits; with
// `passesDatabaseKept`, not while every wait under way keeps the card database.
void holdBackMessage(QObject *receiver, unsigned id, bool passesDatabaseKept = false);
// The timer's events wait: an active timer fires again once the wait is over.
void holdBackTimer(QObject *timer);
// On the GUI thread while it waits: queues the call to run after the wait and returns
// true. Otherwise false (the caller goes on at once).
bool deferWhileWaiting(std::function<void()> call);
// Whether the GUI thread waits on a worker now.
bool waiting();
// While the GUI thread waits, an input event (a click, a key, the wheel) goes to its
// receiver when `takes` says so for it; asked as long as `owner` lives. Whatever the
// input starts must not write, print, or switch or close the project.
void serveWhileWaiting(QObject *owner, std::function<bool(QObject *receiver, QEvent *event)> takes);

// Tests: the work runs inline on the calling thread while the object lives, as it ran
// before it was handed to a worker.
class InlineForTests
{
public:
    InlineForTests();
    ~InlineForTests();
    InlineForTests(const InlineForTests &) = delete;
    InlineForTests &operator=(const InlineForTests &) = delete;
};

} // namespace OffGuiThread
