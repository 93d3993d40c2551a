/*
 * Defines the shared window pointer, which QPointer nulls when its object dies.
 */
#include "PrintEndWindow.h"

QPointer<QObject> g_printEndWindow;
