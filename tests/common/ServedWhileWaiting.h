#pragma once

// A call the window serves at the next turn of its event loop: it notes whether the window
// was waiting on a worker then (the turn a wait keeps going), and lets held work go. Work
// held until the window serves it proves the window was not blocked while it waited.

#include "foundation/OffGuiThread.h"

#include <QCoreApplication>
#include <QList>

#include <semaphore>

inline void letGoWhenTheWindowServes(std::binary_semaphore &letGo, QList<bool> &served)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&letGo, &served] {
            served.append(OffGuiThread::waiting());
            letGo.release();
        },
        Qt::QueuedConnection);
}
