#pragma once

// Keeps the user-interface thread answering while it waits for a worker: handles every
// event waiting in the queue and returns when it is empty. Given a window, requests to
// close that window or one of its children are dropped meanwhile, so a waiting dialog
// cannot be closed under its own wait; every other window is served as usual.

class QObject;

namespace Utils {

void PumpMessages(QObject *window = nullptr);

} // namespace Utils
