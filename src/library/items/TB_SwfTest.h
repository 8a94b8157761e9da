#pragma once
// How the library tells an SWF item it can import from one it cannot. The
// SWF library sits above this one and installs its two tests when it loads;
// until then no extension is taken for SWF and every file is refused.

class PL_FileSpec;
class UT_String;

class TB_SwfTest {
public:
    using FormatTest = bool (*)(const UT_String& extension);
    using FileTest = bool (*)(const PL_FileSpec& file);

    static void Install(FormatTest isFormatSupported, FileTest isProtected);

    static bool IsFormatSupported(const UT_String& extension);
    // True when the file cannot be imported (not SWF, unreadable, protected).
    static bool IsProtected(const PL_FileSpec& file);

private:
    static FormatTest s_format;
    static FileTest s_file;
};
