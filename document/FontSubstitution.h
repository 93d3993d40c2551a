#pragma once

// The face-name table lives in the foundation, where the grids use it too.
#include "foundation/FontSubstitution.h"
