// How this program's processes keep the memory an edit frees. glibc gives
// the top of its heap back to the system once 128 KB lie free there, and
// serves each block over 128 KB from a fresh mapping: every large edit of a
// dense drawing (the cutter's working copy, a stroke index, a layer's
// topology) then paid again for pages the kernel zeroes, about a seventh of
// a cut's time at 10,000 strokes. Freed memory now stays with the process
// for the next edit, up to a bound.
#include "core/platform/PL_Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void PL_KeepFreedMemory()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
#endif
}

namespace {
// Before main: the first large edit already finds the settings.
[[maybe_unused]] const bool s_kept = [] {
    PL_KeepFreedMemory();
    return true;
}();
} // namespace
