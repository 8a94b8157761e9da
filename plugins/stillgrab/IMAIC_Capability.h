#pragma once
// Scanner settings as capabilities: containers of one value, a range or a
// list, keyed by capability name, the way the session keeps both what the
// scanner offers (its parameters, read from the device's options) and what
// the host asked for (the user settings, applied before every scan).
//
// A container has a "type" and, by type, numbers:
//   "TWON_ONEVALUE"     "value"                                          current: "value"
//   "TWON_RANGE"        "min", "max", "stepSize", "default", "current"    current: "current"
//   "TWON_ENUMERATION"  the list of allowed values, and "current"         current: "current"

#include <sane/sane.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* IMAIC_TYPE_ONEVALUE = "TWON_ONEVALUE";
inline constexpr const char* IMAIC_TYPE_RANGE = "TWON_RANGE";
inline constexpr const char* IMAIC_TYPE_ENUMERATION = "TWON_ENUMERATION";

// Capability names.
inline constexpr const char* IMAIC_XRESOLUTION = "ICAP_XRESOLUTION";
inline constexpr const char* IMAIC_YRESOLUTION = "ICAP_YRESOLUTION";
inline constexpr const char* IMAIC_XNATIVERESOLUTION = "ICAP_XNATIVERESOLUTION";
inline constexpr const char* IMAIC_YNATIVERESOLUTION = "ICAP_YNATIVERESOLUTION";
inline constexpr const char* IMAIC_PHYSICALWIDTH = "ICAP_PHYSICALWIDTH";
inline constexpr const char* IMAIC_PHYSICALHEIGHT = "ICAP_PHYSICALHEIGHT";
inline constexpr const char* IMAIC_BITDEPTH = "ICAP_BITDEPTH";
inline constexpr const char* IMAIC_PIXELTYPE = "ICAP_PIXELTYPE";
inline constexpr const char* IMAIC_XSCALING = "ICAP_XSCALING";
inline constexpr const char* IMAIC_YSCALING = "ICAP_YSCALING";
inline constexpr const char* IMAIC_PLANARCHUNKY = "ICAP_PLANARCHUNKY";
inline constexpr const char* IMAIC_FILMTYPE = "ICAP_FILMTYPE";
inline constexpr const char* IMAIC_LIGHTPATH = "ICAP_LIGHTPATH";
inline constexpr const char* IMAIC_XFERCOUNT = "CAP_XFERCOUNT";
inline constexpr const char* IMAIC_FEEDERENABLED = "CAP_FEEDERENABLED";
inline constexpr const char* IMAIC_AUTOFEED = "CAP_AUTOFEED";

struct IMAIC_Capability {
    std::string type; // empty: the container has no "type"
    std::map<std::string, double> numbers;
    std::vector<double> values; // an enumeration's allowed values

    std::optional<double> number(const char* key) const;
    // The current value by the container's type; none for a missing entry or
    // an unknown type.
    std::optional<double> currentValue() const;

    static IMAIC_Capability oneValue(double value);
};

using IMAIC_Dictionary = std::map<std::string, IMAIC_Capability>;

// Adds value unless the array holds it already.
void IMAIC_AddToArrayIfAbsent(std::vector<double>& array, double value);
// The same, and only when value lies within [min, max].
void IMAIC_AddToArrayIfAbsent(std::vector<double>& array, double value, double min, double max);

// The resolutions a capability offers (none: no list):
// - a range: its min, max, current and default, then 72, 100, 150, 200, 250,
//   300, 600 and 1200 where they lie inside it, each once, sorted ascending
//   (the step is not consulted);
// - an enumeration: its non-zero values, each once, in their order; no list
//   when none is left;
// - a missing capability, one without "type" or of another type: no list.
std::optional<std::vector<double>> IMAIC_ResolutionsToArray(const IMAIC_Capability* capability);

// The number an option value word stands for (fixed-point words unfixed).
double IMAIC_OptionNumber(const SANE_Option_Descriptor& option, SANE_Word word);

// A capability from a numeric option's description and its current and
// default values: a range for a range constraint, an enumeration for a word
// list (its count checked against SANE's own bound), one value otherwise.
IMAIC_Capability IMAIC_CapabilityFromOption(const SANE_Option_Descriptor& option, double current, double defaultValue);
