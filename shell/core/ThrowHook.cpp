// Stands in front of the C++ run time's throw for the whole process (the program
// exports it, so libraries' throws come here too): while the recorder is installed it
// records the throwing stack, then throws through the run time's own function.

#include <dlfcn.h>

bool kalvioRecorderInstalled();
void kalvioRecordThrow();

extern const bool kalvioThrowHookPresent = true;

namespace {
// The compiler declares the run time function with the type information as void *.
using ThrowFunction = void (*)(void *, void *, void (*)(void *));
}

extern "C" [[noreturn]] void __cxa_throw(void *object, void *type, void (*destructor)(void *))
{
    if (kalvioRecorderInstalled())
        kalvioRecordThrow();
    static const ThrowFunction realThrow = reinterpret_cast<ThrowFunction>(dlsym(RTLD_NEXT, "__cxa_throw"));
    realThrow(object, type, destructor);
    __builtin_unreachable();
}
