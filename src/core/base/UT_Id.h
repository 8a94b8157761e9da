#pragma once
// 64-bit identifiers for media, template nodes, page elements, styles, drag
// sources and cache entries: a date stamp and a per-process counter.

#include "core/strings/UT_String.h"

#include <cstdint>
#include <functional>

struct UT_IdTime {
    int month = 1;      // 1-12
    int day = 1;        // 1-31
    int hour = 0;       // 0-23
    int minute = 0;     // 0-59
    double second = 0;  // 0 <= second < 60
};

class UT_Id {
public:
    UT_Id();                       // a new unique id
    UT_Id(int value);              // sign-extended: UT_Id(-1) is all ones
    static UT_Id FromInt64(int64_t value);

    int64_t Value() const { return (static_cast<int64_t>(m_high) << 32) | m_low; }
    uint32_t Low() const { return m_low; }
    uint32_t High() const { return m_high; }

    UT_String AsString() const;

    friend bool operator==(const UT_Id& a, const UT_Id& b) { return a.Value() == b.Value(); }
    friend bool operator!=(const UT_Id& a, const UT_Id& b) { return a.Value() != b.Value(); }
    friend bool operator<(const UT_Id& a, const UT_Id& b) { return a.Value() < b.Value(); }
    friend bool operator>(const UT_Id& a, const UT_Id& b) { return a.Value() > b.Value(); }
    friend bool operator<=(const UT_Id& a, const UT_Id& b) { return a.Value() <= b.Value(); }
    friend bool operator>=(const UT_Id& a, const UT_Id& b) { return a.Value() >= b.Value(); }

private:
    uint32_t m_low = 0;
    uint32_t m_high = 0;
};

// A new id from the current time (GMT) and the process counter.
int64_t Sg_GiveUniqueID();

// The id layout for one moment and counter value.
int64_t UT_ComposeId(const UT_IdTime& t, uint32_t counter);

// Test seams: the clock (null restores the system clock) and the counter.
void UT_SetIdClock(std::function<UT_IdTime()> clock);
void UT_SetIdCounter(uint32_t value);
uint32_t UT_GetIdCounter();

template <>
struct std::hash<UT_Id> {
    size_t operator()(const UT_Id& id) const noexcept { return std::hash<int64_t>()(id.Value()); }
};
