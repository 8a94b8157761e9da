/*
 * Forwards two questions about SWF files to the functions given to Install, answering no and yes
 * respectively while these are not set.
 */
#include "library/items/TB_SwfTest.h"

TB_SwfTest::FormatTest TB_SwfTest::s_format = nullptr;
TB_SwfTest::FileTest TB_SwfTest::s_file = nullptr;

void TB_SwfTest::Install(FormatTest isFormatSupported, FileTest isProtected)
{
    s_format = isFormatSupported;
    s_file = isProtected;
}

bool TB_SwfTest::IsFormatSupported(const UT_String& extension) { return s_format && s_format(extension); }

bool TB_SwfTest::IsProtected(const PL_FileSpec& file) { return !s_file || s_file(file); }
