#pragma once
// The largest single heap allocation made while a piece of code runs, seen
// through the address sanitizer's allocation hooks (the test build always
// has them). A decoder that believes a damaged header asks for gigabytes in
// one block: this catches the request itself, whether or not the machine
// could have granted it.

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own entry point (not every compiler ships its header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace alloc_watch {

inline std::atomic<bool>& Watching()
{
    static std::atomic<bool> on{false};
    return on;
}

inline std::atomic<size_t>& Largest()
{
    static std::atomic<size_t> largest{0};
    return largest;
}

// False without the sanitizer: nothing is seen.
inline bool Available()
{
#if defined(__SANITIZE_ADDRESS__)
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(
                                      [](const volatile void*, size_t size) {
                                          if (!Watching().load(std::memory_order_relaxed))
                                              return;
                                          size_t seen = Largest().load(std::memory_order_relaxed);
                                          while (size > seen && !Largest().compare_exchange_weak(seen, size)) {
                                          }
                                      },
                                      [](const volatile void*) {}) != 0;
    return installed;
#else
    return false;
#endif
}

// Runs f and returns the largest block allocated meanwhile (by any thread).
template <class F>
size_t LargestAllocationDuring(F&& f)
{
    Available();
    Largest().store(0);
    Watching().store(true);
    f();
    Watching().store(false);
    return Largest().load();
}

} // namespace alloc_watch
