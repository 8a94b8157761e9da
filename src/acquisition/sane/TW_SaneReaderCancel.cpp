// SANE's thread helper, built into many backends (the "test" device among
// them), makes each reader thread cancellable at any instruction, and
// the backend cancels and joins the reader as soon as the last bytes are
// read. A reader still freeing its buffer is then cancelled inside the
// allocator with its lock held: it waits for that lock itself on its way
// out, the GUI thread waits for it, and so does every thread allocating
// next. The program froze after a scan, now and then, more often on a busy
// machine.
// Defined in this library, which the program links ahead of the C library,
// this is the definition the backends bind to: a thread asking for
// asynchronous cancellation gets deferred cancellation, and the reader stops
// at its next write or sleep (where it blocks) instead. Nothing else in the
// program asks for asynchronous cancellation.
#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>

extern "C" __attribute__((visibility("default"))) int pthread_setcanceltype(int, int* old)
{
    using Real = int (*)(int, int*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    return real ? real(PTHREAD_CANCEL_DEFERRED, old) : ENOSYS;
}
