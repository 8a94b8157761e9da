#pragma once

// The process allocator's upkeep.
namespace PL_Memory {
// Takes back onto the calling thread's heap the blocks it handed out that
// other threads have freed since. The allocator does this itself when the
// thread next needs a fresh page, walking every such block then: a thread
// that is about to make thousands of blocks (a split's pieces) can have it
// done earlier, while it would otherwise wait. Does nothing on an allocator
// without per-thread heaps.
void TakeBackFreed();
} // namespace PL_Memory
