// What the SWF library installs when it loads: the template library's test
// of SWF items and the SWF file import of the general file importer.

#include "library/items/TB_SwfTest.h"
#include "swf/import/FL_FlashImportCommand.h"

namespace {
class FlashImportMaker : public UT_FlashImportCommandMaker {
public:
    std::unique_ptr<UT_FileImportCommand> Make(const PL_FileSpec& file, const UT_String& name, CDopeSheetObj& scene,
                                               CAnimationSetObj& project, UT_Progress* progress, bool report) override
    {
        return std::make_unique<FL_FlashImportCommand>(file, name, scene, project, progress, report);
    }
};

struct Installer {
    Installer()
    {
        TB_SwfTest::Install(&FL_FlashUtil::IsFormatSupported, &FL_FlashUtil::isProtected);
        static FlashImportMaker maker;
        UT_FlashImportCommandMaker::_instance = &maker;
    }
} s_installer;
} // namespace
