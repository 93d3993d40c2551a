// Linked into every executable of a ThreadSanitizer build (never into another build).
//
// Qt starts a QProcess child with clone(CLONE_VM | CLONE_VFORK): the child runs in the
// parent's memory, on the parent thread's state, until it executes the program. The
// runtime's clone interceptor treats every clone as a fork, so the child's "after
// fork" steps rewrite the parent's state (clang's runtime then fails its own check,
// gcc's stops the parent starting threads). This definition replaces the runtime's
// weak clone: such a child gets its own copy of the memory, which is the fork the
// runtime expects, and the parent still waits for its exec. Every other clone goes to
// the runtime's interceptor unchanged.

#include <sched.h>

#include <cstdarg>

extern "C" int __interceptor_clone(int (*fn)(void*), void* stack, int flags, void* arg,
                                   int* parentTid, void* tls, int* childTid);

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    va_list rest;
    va_start(rest, arg);
    int* const parentTid = va_arg(rest, int*);
    void* const tls = va_arg(rest, void*);
    int* const childTid = va_arg(rest, int*);
    va_end(rest);
    if ((flags & CLONE_VM) && (flags & CLONE_VFORK) && !(flags & CLONE_THREAD))
        flags &= ~CLONE_VM;
    return __interceptor_clone(fn, stack, flags, arg, parentTid, tls, childTid);
}
