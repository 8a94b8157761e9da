#pragma once
// The one place that touches the system clipboard. A copy puts the bytes of a
// memory file (an object-store stream) on the clipboard as one item under a
// named format, replacing everything there; a paste reads them back.
//
// Item bytes: the byte 1, then the memory file's bytes from its position at
// the time of the copy to its end. GUI thread only.

#include "core/strings/UT_String.h"

class DB_MemFile;

class PL_Clipboard {
public:
    // Puts the rest of the memory file (its position moves to the end) on
    // the clipboard under format. False when there is no clipboard or a step
    // fails.
    static bool SetData(DB_MemFile& file, const UT_String& format);
    static bool IsDataAvailable(const UT_String& format);
    // False when there is no clipboard or no item of the format. Otherwise
    // true; the bytes after the leading 1 are appended to the memory file,
    // and an item that is empty or starts with another byte appends nothing.
    // A memory file that cannot take the bytes also gives false.
    static bool GetData(DB_MemFile& file, const UT_String& format);

    // Motion-path points.
    static UT_String GetSplinePointClipboardFormat();

    static constexpr unsigned char kItemMarker = 1;
};
