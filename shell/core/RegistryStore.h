#pragma once

// The registry store lives in the foundation; the shell's includes keep working.
#include "foundation/RegistryStore.h"
