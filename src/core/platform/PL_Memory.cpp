#include "core/platform/PL_Memory.h"

#if VZ_MIMALLOC
#include <mimalloc.h>
#endif

void PL_Memory::TakeBackFreed()
{
#if VZ_MIMALLOC
    // Not forced: the pages stay with the thread and nothing goes back to the system.
    mi_collect(false);
#endif
}
