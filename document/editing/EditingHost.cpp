/*
 * Gives the host interface's virtual destructor its one out-of-line definition.
 */
#include "EditingHost.h"

EditingHost::~EditingHost() = default;
