/*
 * Turns numeric SANE options into capability containers and reads them back, as one current value
 * or as a list of resolutions to offer. The container's type picks the keys to be read, so
 * building and reading have to agree on them. The functions keep no state; absent numbers travel
 * as an empty optional rather than as 0.
 */
#include "IMAIC_Capability.h"

#include <algorithm>
#include <cmath>

std::optional<double> IMAIC_Capability::number(const char* key) const
{
    auto it = numbers.find(key);
    if (it == numbers.end())
        return std::nullopt;
    return it->second;
}

std::optional<double> IMAIC_Capability::currentValue() const
{
    if (type == IMAIC_TYPE_ONEVALUE)
        return number("value");
    if (type == IMAIC_TYPE_RANGE || type == IMAIC_TYPE_ENUMERATION)
        return number("current");
    return std::nullopt;
}

IMAIC_Capability IMAIC_Capability::oneValue(double value)
{
    IMAIC_Capability c;
    c.type = IMAIC_TYPE_ONEVALUE;
    c.numbers["value"] = value;
    return c;
}

void IMAIC_AddToArrayIfAbsent(std::vector<double>& array, double value)
{
    if (std::find(array.begin(), array.end(), value) == array.end())
        array.push_back(value);
}

void IMAIC_AddToArrayIfAbsent(std::vector<double>& array, double value, double min, double max)
{
    if (value < min || value > max)
        return;
    IMAIC_AddToArrayIfAbsent(array, value);
}

// A range of 75 to 600 with current 300 and default 100 gives 75, 100, 150, 200, 250, 300, 600: 72
// and 1200 fall outside, and 100 is already there.
std::optional<std::vector<double>> IMAIC_ResolutionsToArray(const IMAIC_Capability* capability)
{
    if (!capability || capability->type.empty())
        return std::nullopt;
    std::vector<double> result;
    if (capability->type == IMAIC_TYPE_RANGE) {
        // A NaN would break the ordering std::sort relies on, so non-finite numbers are left out
        // before the sort.
        for (const char* key : {"min", "max", "current", "default"})
            if (auto v = capability->number(key); v && std::isfinite(*v))
                IMAIC_AddToArrayIfAbsent(result, *v);
        // A missing bound counts as open on that side.
        const double min = capability->number("min").value_or(-HUGE_VAL);
        const double max = capability->number("max").value_or(HUGE_VAL);
        for (double common : {72.0, 100.0, 150.0, 200.0, 250.0, 300.0, 600.0, 1200.0})
            IMAIC_AddToArrayIfAbsent(result, common, min, max);
        std::sort(result.begin(), result.end());
        return result;
    }
    if (capability->type == IMAIC_TYPE_ENUMERATION) {
        for (double v : capability->values)
            if (v != 0 && std::isfinite(v))
                IMAIC_AddToArrayIfAbsent(result, v);
        if (result.empty())
            return std::nullopt;
        return result;
    }
    return std::nullopt;
}

double IMAIC_OptionNumber(const SANE_Option_Descriptor& option, SANE_Word word)
{
    // Fixed-point words carry 16 fraction bits: 4915200 stands for 4915200 / 65536 = 75.
    return option.type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : double(word);
}

// The descriptor's words are converted here, while current and defaultValue are stored as given
// and must already be plain numbers. A null constraint pointer ends in the one-value case.
IMAIC_Capability IMAIC_CapabilityFromOption(const SANE_Option_Descriptor& option, double current, double defaultValue)
{
    IMAIC_Capability c;
    if (option.constraint_type == SANE_CONSTRAINT_RANGE && option.constraint.range) {
        const SANE_Range& r = *option.constraint.range;
        c.type = IMAIC_TYPE_RANGE;
        c.numbers["min"] = IMAIC_OptionNumber(option, r.min);
        c.numbers["max"] = IMAIC_OptionNumber(option, r.max);
        c.numbers["stepSize"] = IMAIC_OptionNumber(option, r.quant);
        c.numbers["default"] = defaultValue;
        c.numbers["current"] = current;
        return c;
    }
    if (option.constraint_type == SANE_CONSTRAINT_WORD_LIST && option.constraint.word_list) {
        const SANE_Word* list = option.constraint.word_list;
        // The first word counts the others; a device claiming more than any
        // real list holds is not believed.
        const SANE_Word count = std::clamp<SANE_Word>(list[0], 0, 4096);
        c.type = IMAIC_TYPE_ENUMERATION;
        // A list of {3, 75, 150, 300} gives three values; a negative count is clamped to 0 and
        // gives none.
        for (SANE_Word i = 1; i <= count; ++i)
            c.values.push_back(IMAIC_OptionNumber(option, list[i]));
        c.numbers["current"] = current;
        return c;
    }
    return IMAIC_Capability::oneValue(current);
}
