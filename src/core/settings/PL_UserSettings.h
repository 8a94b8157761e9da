#pragma once
// The preference store: typed values (integers, strings, file locations,
// byte strings) under a group and a key, in the application's own domain.
// A group holds either one plain value (addressed with the empty key) or a
// dictionary of keyed values. Every write goes to disk at once, so the
// application never has to save preferences on quit.
//
// Here the store is one JSON file per scope, written atomically: the current
// user's under the user's configuration folder, the machine's under the
// system configuration folder (read-only unless the process may write it).
// Each value keeps its type, so an integer stored as a string reads as the
// caller's default.

#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"

#include <string>

class UserSettings {
public:
    // Scope: 1 is the current user; any other value the machine (writes fall
    // back to the current user when the machine store may not be written).
    enum { kCurrentUser = 1, kMachine = 0 };

    // Reads. The header is accepted for other platforms and not used.
    static int PL_ReadUserSetting(int hKey, const UT_String& header, const UT_String& group,
                                  const UT_String& key, int defaultValue);
    static UT_String PL_ReadUserSetting(int hKey, const UT_String& header, const UT_String& group,
                                        const UT_String& key, const UT_String& defaultValue);
    // A file location: resolved from its stored savable id; a stored id that no
    // longer resolves reads as an empty location, not as the default.
    static PL_FileSpec PL_ReadUserPathSetting(int hKey, const UT_String& header, const UT_String& group,
                                              const UT_String& key, const PL_FileSpec& defaultValue);
    static std::string PL_ReadUserBinarySetting(int hKey, const UT_String& header, const UT_String& group,
                                                const UT_String& key, const std::string& defaultValue);

    // Writes; they report success whatever the disk said.
    static bool PL_WriteUserSetting(int hKey, const UT_String& header, const UT_String& group,
                                    const UT_String& key, int value);
    static bool PL_WriteUserSetting(int hKey, const UT_String& header, const UT_String& group,
                                    const UT_String& key, const UT_String& value);
    // Stores the location's savable id; nothing when the location is not readable.
    static bool PL_WriteUserPathSetting(int hKey, const UT_String& header, const UT_String& group,
                                        const UT_String& key, const PL_FileSpec& location);
    static bool PL_WriteUserBinarySetting(int hKey, const UT_String& header, const UT_String& group,
                                          const UT_String& key, const std::string& bytes);

    // Removes one key (group and key), one group (empty key) or everything
    // (empty group), always in the current user's store; true when the store
    // was written.
    static bool PL_DeleteUserSetting(int hKey, const UT_String& header, const UT_String& group,
                                     const UT_String& key);

    // Where the stores live: "<folder>/Vorl Zask Studio.json". The user folder
    // defaults to $VZ_PREFERENCES, else the user's configuration folder +
    // "/Vorl Zask Animation"; the machine folder to the system configuration
    // folder + "/Vorl Zask Animation". Tests point both at temporary folders;
    // an empty argument restores the default.
    static void SetStoreFolders(const std::string& userFolder, const std::string& machineFolder);
    static std::string UserStoreFolder();
    static std::string MachineStoreFolder();
    static std::string StoreFileName();
};

// True when the machine store's folder may be read and written by the process.
bool CanAccessToSystemPref();

// Two upper-case hexadecimal digits per byte, high nibble first.
UT_String ToHex(const std::string& bytes);
// The bytes of a hexadecimal text, taken in pairs; a last single character is
// ignored and no character is rejected.
std::string FromHex(const UT_String& text);
