/*
 * Keeps the environment in one process-wide pointer; passing setCurrent's return value back to it
 * restores the previous one.
 */
#include "ModelEnvironment.h"

namespace {
ModelEnvironment *g_environment = nullptr;
}

ModelEnvironment::~ModelEnvironment() = default;

ModelEnvironment *ModelEnvironment::current()
{
    return g_environment;
}

ModelEnvironment *ModelEnvironment::setCurrent(ModelEnvironment *env)
{
    ModelEnvironment *old = g_environment;
    g_environment = env;
    return old;
}
