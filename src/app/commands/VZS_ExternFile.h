#pragma once
// Hands a file to the desktop to open with its default application. Start-page
// and tutorial entries may name any file, so only existing regular files that
// are neither executable nor desktop launchers are handed on: opening a file
// must never run code. Anything else gets a message and is not opened.

#include "core/strings/UT_String.h"

class VZS_ExternFile {
public:
    // True when the desktop took the file (it opens asynchronously).
    static bool OpenExternFile(const UT_String& path);
    // Empty when the file may be handed on, otherwise why not.
    static UT_String RefusalReason(const UT_String& path);
};
