/*
 * Defines the virtual destructor out of line, in one translation unit.
 */
#include "DesignFileHost.h"

DesignFileHost::~DesignFileHost() = default;
