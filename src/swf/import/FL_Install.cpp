// What the SWF library installs when it loads: the template library's test
// of SWF items.

#include "library/items/TB_SwfTest.h"
#include "swf/import/FL_FlashImportCommand.h"

namespace {
struct Installer {
    Installer() { TB_SwfTest::Install(&FL_FlashUtil::IsFormatSupported, &FL_FlashUtil::isProtected); }
} s_installer;
} // namespace
