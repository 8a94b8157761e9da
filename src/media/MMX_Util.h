#pragma once
// The catalogue of the sound and movie files the program imports: which
// extensions are accepted, the open-dialog filters, the MIME type of a
// movie or sound name, the framework check before a sound import, and the
// messages about media files that cannot be read.
//
// Lower libraries reach it through the media gateway on
// SE_SoundPlayerManagerAbstract (installed by MMX_MediaComponents.cpp).

#include "core/strings/UT_String.h"

#include <map>
#include <set>
#include <string>

class MMX_Util {
public:
    using FormatTable = std::map<std::string, std::set<std::string>>;

    // The two catalogues, description -> extensions (lower case, no dot).
    static const FormatTable& GetSupportedFormat();
    static const FormatTable& GetSupportedMovieFormat();

    // False, after the missing-framework warning, when the framework is
    // missing or too old for sound import.
    static bool Initialize();
    static bool IsMovieFormatSupported(const UT_String& extension);
    // A sound extension, or else a movie one.
    static bool IsFormatSupported(const UT_String& extension);
    // Sound import: extension "wav" and the dialog filter.
    static bool MFCObtainDefaultExtensionAndFilterForImport(UT_String& extension, UT_String& filter);
    // Movie import: extension empty and the dialog filter, with SWF movies
    // when withSwf.
    static bool GetMovieDefaultExtensionAndFilterForImport(UT_String& extension, UT_String& filter, bool withSwf);
    // Copies of the tables (always true).
    static bool MFCObtainDefaultExtensionAndFilterForImport(FormatTable& formats);
    static bool GetMovieDefaultExtensionAndFilterForImport(FormatTable& formats);
    // The MIME type of the extension after the name's last dot (a dot in
    // first place does not count); false without an extension or a type.
    static bool GetMimeTypeFromName(const UT_String& name, std::string& mimeType);
    // "The format of (%S) is invalid or unsupported." each time; for -43
    // (file not found) the missing-file text once per run, then nothing.
    static void InvalidFormatError(const UT_String& name, int error);

    // The dialog filter of a table: the title's group of every pattern,
    // one group per description, the extra group when given, "All Files".
    static UT_String BuildFilter(const UT_String& title, const FormatTable& formats, const char* extraGroup = nullptr,
                                 const char* extraExtension = nullptr);

    // Lets the missing-file text show again, as in a new run (tests).
    static void ResetMissingFileNotice();
};
