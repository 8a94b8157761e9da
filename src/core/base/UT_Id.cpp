#include "core/base/UT_Id.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <random>

namespace {

// The counter starts at a random value so that ids made by two runs of the
// program within the same millisecond of the year do not collide.
uint32_t initialCounter()
{
    std::random_device rd;
    return rd() & 0xFFFFF;
}

// Ids are made on the render threads too: one atomic step each, so two
// threads in one millisecond never take the same counter value.
std::atomic<uint32_t> g_counter{initialCounter()};
std::function<UT_IdTime()> g_clock;

UT_IdTime systemTime()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    UT_IdTime t;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec + static_cast<double>(ms % 1000) / 1000.0;
    return t;
}

} // namespace

int64_t UT_ComposeId(const UT_IdTime& t, uint32_t counter)
{
    uint64_t s = static_cast<uint64_t>(t.second);
    uint64_t ms = static_cast<uint64_t>((t.second - static_cast<double>(s)) * 1000.0);
    // The day is shifted by 4, not 5: bit 4 holds day bit 0 or-ed with hour bit 4.
    // Stored ids depend on this layout, so it stays.
    uint64_t v = (static_cast<uint64_t>(t.month) << 9) | (static_cast<uint64_t>(t.day) << 4) |
                 static_cast<uint64_t>(t.hour);
    v = (v << 6) | static_cast<uint64_t>(t.minute);
    v = (v << 6) | s;
    v = (v << 10) | ms;
    return static_cast<int64_t>((v << 20) | (counter & 0xFFFFF));
}

int64_t Sg_GiveUniqueID()
{
    UT_IdTime t = g_clock ? g_clock() : systemTime();
    return UT_ComposeId(t, g_counter.fetch_add(1, std::memory_order_relaxed));
}

void UT_SetIdClock(std::function<UT_IdTime()> clock) { g_clock = std::move(clock); }
void UT_SetIdCounter(uint32_t value) { g_counter = value; }
uint32_t UT_GetIdCounter() { return g_counter; }

UT_Id::UT_Id()
{
    int64_t v = Sg_GiveUniqueID();
    m_low = static_cast<uint32_t>(v);
    m_high = static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32);
}

UT_Id::UT_Id(int value)
    : m_low(static_cast<uint32_t>(value)), m_high(value < 0 ? 0xFFFFFFFFu : 0u)
{
}

UT_Id UT_Id::FromInt64(int64_t value)
{
    UT_Id id(0);
    id.m_low = static_cast<uint32_t>(value);
    id.m_high = static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32);
    return id;
}

UT_String UT_Id::AsString() const
{
    return UT_FormatMessage("%08lx%08lx", static_cast<unsigned long>(m_high), static_cast<unsigned long>(m_low));
}
