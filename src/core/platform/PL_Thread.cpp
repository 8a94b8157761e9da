/*
 * Routes QThread's run() entry point to the subclass's Run() on the new thread.
 */
#include "core/platform/PL_Thread.h"

void PL_Thread::Start()
{
    start(QThread::InheritPriority);
}

void PL_Thread::Snooze(unsigned long ms)
{
    QThread::msleep(ms);
}

void PL_Thread::run()
{
    Run();
}

void PL_SimpleThread::Run()
{
    if (m_function)
        m_function(m_argument);
}
