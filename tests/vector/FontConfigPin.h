#pragma once
// Font tests see only the fonts of Debian's fonts-dejavu-core: fontconfig is
// pointed at our own configuration before anything in the process starts it.

#include <cstdlib>

namespace vz_test {
inline const bool kFontConfigPinned = [] {
    // A run of its own may name another configuration (the Type 1 fonts').
    const char* chosen = std::getenv("VZ_TEST_FONTS_CONF");
    setenv("FONTCONFIG_FILE", chosen && *chosen ? chosen : VZ_TEST_DATA "/fonts.conf", 1);
    return true;
}();

inline const char* dejavuFolder() { return "/usr/share/fonts/truetype/dejavu"; }
}  // namespace vz_test
