#pragma once

#include <functional>

// Threads kept from call to call: a frame's bands, its layers' preparation
// and an edit batch's crossing searches start on threads that already run
// instead of new ones.
namespace PL_WorkerPool {
// Calls work on `threads` threads at once, the calling thread among them,
// and returns when every call has returned. While another caller uses the
// kept threads, the call starts threads of its own.
void Run(int threads, const std::function<void()>& work);
} // namespace PL_WorkerPool
