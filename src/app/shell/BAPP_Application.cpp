/*
 * Holds the GUI thread's id in an atomic that any thread may read; a default id means none is
 * recorded.
 */
#include "app/shell/BAPP_Application.h"

#include <atomic>
#include <thread>

namespace {
std::atomic<std::thread::id> g_mainThread{};
}

void BAPP_Application::setupMainThread()
{
    g_mainThread.store(std::this_thread::get_id());
}

bool BAPP_Application::isMainThread()
{
    const std::thread::id recorded = g_mainThread.load();
    return recorded != std::thread::id() && recorded == std::this_thread::get_id();
}
