#pragma once
// The import commands of the subsystems that read SWF movies and platform
// movies, as the general file importer builds them. Those subsystems install
// their maker when they load; until then no such file is imported (each one
// is then reported as a file that cannot be imported).

#include "core/commands/UT_Command.h"
#include "core/strings/UT_String.h"

#include <memory>

class AS_CellIterator;
class CAnimationSetObj;
class CDopeSheetObj;
class PL_FileSpec;
class UT_Progress;

// A file import command: Execute gives the inverse or null on failure; after
// a successful run it may carry a text for the user (a movie whose sound
// track could not be read says so that way).
class UT_FileImportCommand : public UT_Command {
public:
    virtual UT_String GetMessageText() const { return UT_String(); }
};

// The SWF movie import of a file into the scene, its elements named after name.
class UT_FlashImportCommandMaker {
public:
    virtual ~UT_FlashImportCommandMaker();
    virtual std::unique_ptr<UT_FileImportCommand> Make(const PL_FileSpec& file, const UT_String& name,
                                                       CDopeSheetObj& scene, CAnimationSetObj& project,
                                                       UT_Progress* progress, bool flag) = 0;
    // The installed maker (not owned), or null.
    static UT_FlashImportCommandMaker* _instance;
};

// The movie-clip import of a platform movie at the cursor: frames at the
// project's frame rate, alpha scaled by alphaScale (percent); the two flags
// are the import options' and are handed on unchanged.
class UT_MovieClipImportCommandMaker {
public:
    virtual ~UT_MovieClipImportCommandMaker();
    virtual std::unique_ptr<UT_FileImportCommand> Make(const PL_FileSpec& file, const UT_String& name,
                                                       int frameRate, float alphaScale, CDopeSheetObj& scene,
                                                       CAnimationSetObj& project, UT_Progress* progress,
                                                       const AS_CellIterator& cursor, bool flag1, bool flag2) = 0;
    static UT_MovieClipImportCommandMaker* _instance;
};
