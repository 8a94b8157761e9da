#pragma once

#include <cstddef>
#include <cstdint>

// Whether an edit batch's many crossing searches run on several threads.
// The cuts are the same either way; off, every search runs on the caller's
// thread (tests compare the two).
namespace GR_CrossingSearch {
void SetParallel(bool on);
bool Parallel();
// The work (in searches of a short stroke against another) a batch's
// searches run on the caller's thread before the rest wait to be shared
// out; below it none are. A pass of that much work in all may be walked on
// several threads (ApartWalks). Tests set 0 to share out every batch's.
void SetParallelFrom(std::size_t work);
std::size_t ParallelFrom();
// How many times so far a batch's searches were shared out among threads.
uint64_t ParallelRounds();
// How many times so far a batch's pass was walked on several threads: each
// stroke's candidates gathered and searched there, not only the searches.
uint64_t ApartWalks();
// How many of those walks went on while the pass's new strokes were entered
// in their layers.
uint64_t ExecutedWalks();
// How many times so far a batch's clean-up told the changed joints holding
// overlapping strokes from the rest on several threads.
uint64_t ApartCleanUps();
// How many times so far a batch's cut strokes were cut into their pieces on
// several threads.
uint64_t ApartSplits();
// How many times so far a pass's new strokes had their joints entered on
// several threads.
uint64_t ApartEntries();
} // namespace GR_CrossingSearch
