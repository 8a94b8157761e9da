/* SANE's thread helper lets a backend's reader thread be cancelled at any
 * instruction (asynchronously). A scan that ends or stops while the reader is
 * still freeing its buffers cancels it inside the allocator, with the
 * allocator's lock held: the scanning process then hangs at its next
 * allocation or at exit, now and then, more often on a busy machine.
 * Interposed before the C library (LD_PRELOAD for scanimage, linked into the
 * test programs that load SANE themselves without the acquisition library,
 * which has its own: src/acquisition/sane/TW_SaneReaderCancel.cpp), this
 * keeps every cancellation deferred: the reader stops at its next write or
 * sleep instead. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>

int pthread_setcanceltype(int type, int* old)
{
    typedef int (*Real)(int, int*);
    static Real real;
    (void)type;
    if (!real)
        real = (Real)dlsym(RTLD_NEXT, "pthread_setcanceltype");
    return real ? real(PTHREAD_CANCEL_DEFERRED, old) : ENOSYS;
}
