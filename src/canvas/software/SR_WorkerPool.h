#pragma once

#include <functional>

// Threads kept from frame to frame: a frame's bands and its layers'
// preparation start on threads that already run instead of new ones.
namespace SR_WorkerPool {
// Calls work on `threads` threads at once, the calling thread among them,
// and returns when every call has returned. While another caller uses the
// kept threads, the call starts threads of its own.
void Run(int threads, const std::function<void()>& work);
} // namespace SR_WorkerPool
