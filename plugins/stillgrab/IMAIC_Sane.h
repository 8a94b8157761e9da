#pragma once
// The plug-in's few words with SANE: the library is started once per process
// and never ended while the program runs (the program's scanner session uses
// the same library), devices are listed, options found by name, read and set.

#include <sane/sane.h>

#include <optional>
#include <string>
#include <vector>

namespace IMAIC_Sane {

// sane_init, once per process; false when SANE could not start.
bool Init();

struct DeviceEntry {
    std::string name, vendor, model, type;
};
// The devices SANE knows now (local and on the network); false on an error.
bool ListDevices(std::vector<DeviceEntry>& devices);

// The option of that name, or -1.
int FindOption(SANE_Handle handle, const char* name);
const SANE_Option_Descriptor* Descriptor(SANE_Handle handle, int index);
// An active option that the program may set.
bool IsSettable(const SANE_Option_Descriptor* d);
// A numeric option's (first) value.
std::optional<double> GetNumber(SANE_Handle handle, int index);
std::optional<std::string> GetString(SANE_Handle handle, int index);
// Sets a numeric option, brought inside its constraint first (a range
// clamps, a word list takes the nearest word); true when the device took it.
bool SetNumber(SANE_Handle handle, int index, double value);
bool SetString(SANE_Handle handle, int index, const std::string& value);
// The strings a string-list option allows.
std::vector<std::string> StringList(const SANE_Option_Descriptor* d);

// Among a source option's entries: the flatbed (an entry named for it, else the
// first that names no feeder, film or transparency unit) and the document
// feeder (the first naming a feeder or "ADF", a duplex one only when there is
// no other); empty when there is none.
struct Sources {
    std::string flatbed, feeder;
};
Sources ChooseSources(const std::vector<std::string>& entries);
// Among a mode option's entries: "Color" (any case), else the first naming
// colour or RGB; empty when there is none.
std::string ChooseColourMode(const std::vector<std::string>& entries);

} // namespace IMAIC_Sane
