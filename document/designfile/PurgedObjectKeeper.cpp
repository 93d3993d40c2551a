/*
 * Gives the keeper interface its virtual destructor's single out-of-line definition.
 */
#include "PurgedObjectKeeper.h"

PurgedObjectKeeper::~PurgedObjectKeeper() = default;
