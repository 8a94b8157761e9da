#pragma once
// The user-visible strings that differ between products: menu texts, window
// names, the open-dialog filter. Registered as it is, without a subclass;
// readers take the translated text with GetTranslatedConfigString.

#include "core/settings/UT_Config.h"
#include "core/strings/UT_String.h"

#include <map>

class UT_ConfigStrings {
public:
    // This kind holds strings only; its bool and int key types exist so that
    // the registry has all three maps.
    enum BoolConfig_t { kNoBool = 0 };
    enum IntConfig_t { kNoInt = 0 };
    enum StringConfig_t {
        kRenameLibrary = 0,
        kInsertCell = 1,
        kInsertCellDialog = 2,
        kCopyCell = 3,
        kCutCell = 4,
        kPasteCell = 5,
        kDeleteCell = 6,
        kExposureSheet = 7,
        kExportTemplate = 8,
        kImportTemplate = 9,
        kStrokes = 10,
        kString11 = 11,
        kTranslationContext = 12,
        kMediaLibraryNeeded = 13,
        kString14 = 14,
        kOpenDocumentFilter = 15,
    };

    using BoolMap = std::map<BoolConfig_t, bool>;
    using IntMap = std::map<IntConfig_t, int>;
    using StringMap = std::map<StringConfig_t, UT_String>;

    UT_ConfigStrings() = default;
    virtual ~UT_ConfigStrings();

    virtual void Init(BoolMap& bools, IntMap& ints, StringMap& strings);
    // The string of key, translated in the context named by key 12.
    virtual UT_String GetTranslatedConfigString(StringConfig_t key);
};

extern template class UT_Config<UT_ConfigStrings>;
