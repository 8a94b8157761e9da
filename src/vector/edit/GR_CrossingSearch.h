#pragma once

#include <cstdint>

// Whether an edit batch's many crossing searches run on several threads.
// The cuts are the same either way; off, every search runs on the caller's
// thread (tests compare the two).
namespace GR_CrossingSearch {
void SetParallel(bool on);
bool Parallel();
// How many times so far a batch's searches were shared out among threads.
uint64_t ParallelRounds();
} // namespace GR_CrossingSearch
