/*
 * Holds one process-wide finder pointer, null until setCurrent stores one.
 */
#include "FaceFinder.h"

namespace {
FaceFinder *installed = nullptr;
} // namespace

FaceFinder *FaceFinder::current()
{
    return installed;
}

void FaceFinder::setCurrent(FaceFinder *finder)
{
    installed = finder;
}
