#pragma once
// Threads of the platform layer: a thread object whose work is Run(), and a
// thread that runs one plain function with one argument.

#include <QThread>

class PL_Thread : public QThread {
public:
    PL_Thread() : QThread(nullptr) {}

    // Starts the thread with the creator's priority and returns at once.
    virtual void Start();
    virtual void Run() = 0;

    // The calling thread sleeps for the given number of milliseconds.
    static void Snooze(unsigned long ms);

protected:
    void run() override;
};

// Destroying it neither stops nor joins the thread: the owner waits first.
class PL_SimpleThread : public PL_Thread {
public:
    PL_SimpleThread(void (*function)(void*), void* argument)
        : m_function(function), m_argument(argument) {}
    void Run() override;

private:
    void (*m_function)(void*);
    void* m_argument;
};
