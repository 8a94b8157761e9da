/*
 * Finds, reads and sets scanner options through the SANE library, and picks the flatbed, feeder
 * and colour entries a device offers. Callers look an option up by name with FindOption and pass
 * its index on. A missing option travels as index -1, which becomes a null descriptor and then a
 * plain "no" from the readers and setters, so calls can be chained without a check between them.
 * Each read or write asks for the descriptor anew, since setting one option may change the others.
 */
#include "IMAIC_Sane.h"

#include "IMAIC_Capability.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace IMAIC_Sane {

namespace {

// No device holds more options than this; a larger count is not believed.
constexpr SANE_Int kMaxOptions = 4096;
// Nor an option value larger than this.
constexpr SANE_Int kMaxValueBytes = 1 << 20;

// The unsigned char parameter matters: tolower is undefined for the negative values a plain char
// can hold for non-ASCII bytes.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The word must be given in lower case already; only the text is lowered, by the caller.
bool Has(const std::string& lower, const char* word)
{
    return lower.find(word) != std::string::npos;
}

bool NamesFeeder(const std::string& lower)
{
    return Has(lower, "feeder") || Has(lower, "adf");
}

bool NamesOtherUnit(const std::string& lower)
{
    return NamesFeeder(lower) || Has(lower, "transparen") || Has(lower, "film") || Has(lower, "negative") ||
           Has(lower, "slide") || Has(lower, "tma");
}

} // namespace

bool Init()
{
    // The result is remembered either way: after a failed start later calls return false without
    // trying again.
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        SANE_Int version = 0;
        started = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    });
    return started;
}

bool ListDevices(std::vector<DeviceEntry>& devices)
{
    devices.clear();
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones.
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return false;
    for (const SANE_Device** d = list; *d; ++d) {
        // The name is what sane_open takes, so an entry without one is of no use. The other texts
        // may be missing and become empty; all are copied, because SANE's list holds good only
        // until it is asked again.
        if (!(*d)->name)
            continue;
        devices.push_back({(*d)->name, (*d)->vendor ? (*d)->vendor : "", (*d)->model ? (*d)->model : "",
                           (*d)->type ? (*d)->type : ""});
    }
    return true;
}

const SANE_Option_Descriptor* Descriptor(SANE_Handle handle, int index)
{
    if (!handle || index < 0)
        return nullptr;
    return sane_get_option_descriptor(handle, index);
}

// Option 0 of every SANE device holds the number of options, itself included, so the search runs
// from 1 to count - 1. Names are compared exactly, case included.
int FindOption(SANE_Handle handle, const char* name)
{
    if (!handle)
        return -1;
    SANE_Int count = 0;
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    count = std::min(count, kMaxOptions);
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        // Group headings and the like may carry no name, hence the check before strcmp.
        if (d && d->name && std::strcmp(d->name, name) == 0)
            return int(i);
    }
    return -1;
}

bool IsSettable(const SANE_Option_Descriptor* d)
{
    return d && SANE_OPTION_IS_ACTIVE(d->cap) && SANE_OPTION_IS_SETTABLE(d->cap);
}

std::optional<double> GetNumber(SANE_Handle handle, int index)
{
    const SANE_Option_Descriptor* d = Descriptor(handle, index);
    if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) ||
        d->size < SANE_Int(sizeof(SANE_Word)) || d->size > kMaxValueBytes)
        return std::nullopt;
    // The device writes the whole option, not just its first word, so the buffer must cover
    // d->size bytes. The extra word covers a remainder: 6 bytes give 6 / 4 + 1 = 2 words.
    std::vector<SANE_Word> value(size_t(d->size) / sizeof(SANE_Word) + 1, 0);
    if (sane_control_option(handle, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    return IMAIC_OptionNumber(*d, value[0]);
}

std::optional<std::string> GetString(SANE_Handle handle, int index)
{
    const SANE_Option_Descriptor* d = Descriptor(handle, index);
    if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || d->type != SANE_TYPE_STRING || d->size <= 0 ||
        d->size > kMaxValueBytes)
        return std::nullopt;
    // One byte more than the option's size, so the text is ended by a zero even when the device
    // fills every byte.
    std::vector<char> value(size_t(d->size) + 1, 0);
    if (sane_control_option(handle, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    return std::string(value.data(), strnlen(value.data(), size_t(d->size)));
}

bool SetNumber(SANE_Handle handle, int index, double value)
{
    const SANE_Option_Descriptor* d = Descriptor(handle, index);
    if (!IsSettable(d) || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) || !std::isfinite(value))
        return false;
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        // Both ends go through the same conversion as the value, so whole and fixed-point options
        // compare alike. The min and max below order the ends, as std::clamp is undefined when the
        // lower exceeds the upper.
        const double lo = IMAIC_OptionNumber(*d, d->constraint.range->min);
        const double hi = IMAIC_OptionNumber(*d, d->constraint.range->max);
        value = std::clamp(value, std::min(lo, hi), std::max(lo, hi));
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
        const SANE_Word* list = d->constraint.word_list;
        // The first word of a SANE word list is its length; the values follow from index 1.
        const SANE_Word count = std::clamp<SANE_Word>(list[0], 0, 4096);
        double best = value;
        double distance = HUGE_VAL;
        for (SANE_Word i = 1; i <= count; ++i) {
            const double w = IMAIC_OptionNumber(*d, list[i]);
            // With 75, 150 and 300 listed, 200 is 125, 50 and 100 away, so 150 is taken. On a tie
            // the earlier entry stays, and an empty list leaves the value as asked.
            if (std::fabs(w - value) < distance) {
                distance = std::fabs(w - value);
                best = w;
            }
        }
        value = best;
    }
    // Limits of the word before the conversion, so no value overflows it.
    SANE_Word word;
    if (d->type == SANE_TYPE_FIXED)
        word = SANE_FIX(std::clamp(value, -32767.0, 32767.0));
    else
        word = SANE_Word(std::lround(std::clamp(value, -2147483647.0, 2147483647.0)));
    // An option of 16 bytes is sent as 4 words. The device reads d->size bytes from the buffer, so
    // one word alone would not do for an array.
    const SANE_Int words = std::clamp<SANE_Int>(d->size / SANE_Int(sizeof(SANE_Word)), 1, kMaxValueBytes / 4);
    std::vector<SANE_Word> buffer(size_t(words), word); // every element of an array option alike
    SANE_Int info = 0;
    return sane_control_option(handle, index, SANE_ACTION_SET_VALUE, buffer.data(), &info) == SANE_STATUS_GOOD;
}

// The text must fit with its closing zero: "Flatbed" needs a size of at least 8. The buffer has
// the option's full size, zero-filled, because the device may read all of it.
bool SetString(SANE_Handle handle, int index, const std::string& value)
{
    const SANE_Option_Descriptor* d = Descriptor(handle, index);
    if (!IsSettable(d) || d->type != SANE_TYPE_STRING || d->size <= 0 || d->size > kMaxValueBytes ||
        value.size() + 1 > size_t(d->size))
        return false;
    std::vector<char> buffer(size_t(d->size), 0);
    std::memcpy(buffer.data(), value.data(), value.size());
    SANE_Int info = 0;
    return sane_control_option(handle, index, SANE_ACTION_SET_VALUE, buffer.data(), &info) == SANE_STATUS_GOOD;
}

// Takes a null descriptor and gives an empty list for it. SANE ends the list with a null pointer;
// the count limit stops the walk if that end does not come.
std::vector<std::string> StringList(const SANE_Option_Descriptor* d)
{
    std::vector<std::string> result;
    if (!d || d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST ||
        !d->constraint.string_list)
        return result;
    for (const SANE_String_Const* s = d->constraint.string_list; *s && result.size() < 4096; ++s)
        result.emplace_back(*s);
    return result;
}

// Entries are matched in lower case but returned as the device spells them, since SetString has to
// send them back. From "Flatbed", "ADF Duplex" and "ADF Front" come "Flatbed" and "ADF Front";
// from "Normal" and "ADF Duplex" come "Normal" and "ADF Duplex".
Sources ChooseSources(const std::vector<std::string>& entries)
{
    Sources s;
    std::string duplex;
    for (const std::string& e : entries) {
        const std::string l = Lower(e);
        if (NamesFeeder(l)) {
            // One side a sheet, as a flatbed scans: a duplex feeder only when it is the only one.
            if (Has(l, "duplex")) {
                if (duplex.empty())
                    duplex = e;
            } else if (s.feeder.empty()) {
                s.feeder = e;
            }
        }
        if (s.flatbed.empty() && Has(l, "flatbed"))
            s.flatbed = e;
    }
    if (s.feeder.empty())
        s.feeder = duplex;
    if (s.flatbed.empty())
        for (const std::string& e : entries)
            if (!NamesOtherUnit(Lower(e))) {
                s.flatbed = e;
                break;
            }
    return s;
}

std::string ChooseColourMode(const std::vector<std::string>& entries)
{
    // The exact name gets a pass of its own, so "Color" wins even when "Color Lineart" stands
    // before it.
    for (const std::string& e : entries)
        if (Lower(e) == "color")
            return e;
    for (const std::string& e : entries) {
        const std::string l = Lower(e);
        if (Has(l, "color") || Has(l, "colour") || Has(l, "rgb"))
            return e;
    }
    return {};
}

} // namespace IMAIC_Sane
