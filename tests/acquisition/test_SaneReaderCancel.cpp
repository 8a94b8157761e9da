// SANE's reader threads ask for asynchronous cancellation; in a process with
// the acquisition library they get deferred cancellation, so a reader
// cancelled as its scan ends never dies inside the allocator. Asked through
// the definition a backend loaded by SANE binds to. This program links the
// acquisition library as the program does, without the tests' own helper
// (tests/support/DeferredCancel.c), which would keep it deferred anyway.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

namespace {

struct Asked {
    int rc = -1;
    int before = -1;
    int after = -1;
};

void* AskAsynchronous(void* arg)
{
    auto* asked = static_cast<Asked*>(arg);
    using SetType = int (*)(int, int*);
    const auto set = reinterpret_cast<SetType>(dlsym(RTLD_DEFAULT, "pthread_setcanceltype"));
    if (!set)
        return nullptr;
    asked->rc = set(PTHREAD_CANCEL_ASYNCHRONOUS, &asked->before);
    // What the first call left in effect.
    set(PTHREAD_CANCEL_DEFERRED, &asked->after);
    return nullptr;
}

} // namespace

TEST(SaneReaderCancel, AThreadAskingForAsynchronousCancellationKeepsDeferredCancellation)
{
    Asked asked;
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, AskAsynchronous, &asked), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    EXPECT_EQ(asked.rc, 0);
    EXPECT_EQ(asked.before, PTHREAD_CANCEL_DEFERRED);
    EXPECT_EQ(asked.after, PTHREAD_CANCEL_DEFERRED) << "the thread's cancellation became asynchronous";
}
