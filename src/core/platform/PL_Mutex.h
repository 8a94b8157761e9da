#pragma once
// The one lock primitive of the platform layer: a non-recursive mutex. A
// thread must not lock it twice.

#include <pthread.h>

class PL_Mutex {
public:
    PL_Mutex();   // std::runtime_error "can't create mutex" when the system refuses
    ~PL_Mutex();
    PL_Mutex(const PL_Mutex&) = delete;
    PL_Mutex& operator=(const PL_Mutex&) = delete;

    int Lock();   // 0 or the system's error
    int Unlock();

private:
    pthread_mutex_t m_mutex;
};
