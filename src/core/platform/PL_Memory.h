#pragma once
// Freed memory kept for reuse by the process instead of returned to the
// system at once (see PL_Memory.cpp). Done when the core library loads;
// callable again, it changes nothing then.
void PL_KeepFreedMemory();
