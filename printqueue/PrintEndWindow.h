#pragma once

// The Print & Continue window a laser run's end is told to (UM_STOPPRINT): set when the
// window opens, cleared when it closes. GUI thread only.

#include <QObject>
#include <QPointer>

extern QPointer<QObject> g_printEndWindow;
