#pragma once

// Long work asked for on the GUI thread, run on a worker instead: meanwhile the GUI
// thread turns a local event loop that keeps painting and timers going and holds the
// operator's input back, to be delivered once the work is done (input already posted
// to a widget is dropped). Called anywhere else
// (a worker, or before the application object exists) the work runs inline.
//
// The work must not touch widgets; it may switch the busy state and post to the GUI
// thread.

#include <functional>

void RunOffGuiThread(const std::function<void()> &work);
