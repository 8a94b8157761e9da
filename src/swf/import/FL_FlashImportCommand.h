#pragma once
// The undoable import of one SWF movie (a file, or bytes in memory) into a
// scene: drawing elements, pegs, colour-transform effects, sound elements and
// palette colours in one step. FL_UndoImport takes back exactly what was
// made; a movie that cannot be read or is protected changes nothing.

#include "core/base/AS_DopeSheetId.h"
#include "core/commands/UT_Command.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/strings/UT_String.h"
#include "document/colour/CM_ColorDefs.h"
#include "document/payloads/UT_ImportCommandMakers.h"
#include "document/elements/AS_LevelIds.h"
#include "gui/commands/GUT_CommandContext.h"
#include "swf/import/FL_FlashImportCharacter.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class AS_CellIterator;
class CAnimationSetObj;
class CDopeSheetObj;
class CM_PaletteList;
class UT_Progress;
class flaMovie;

// Recognising SWF files, for the import dispatch and the template library.
class FL_FlashUtil {
public:
    static bool IsFormatSupported(const UT_String& extension);
    // True when the file cannot be imported: not ".swf", unreadable, or protected.
    static bool isProtected(const PL_FileSpec& file);
    static bool GetFlashFilter(std::map<std::string, std::set<std::string>>& filters);
};

// Gathers the messages of one import and shows them as one warning when it
// goes; questions are answered 0 unseen.
class FLImport_MessageHandler : public UT_MessageHandler {
public:
    ~FLImport_MessageHandler() override;
    int HandleMessage(MessageType type, const UT_String& title, const UT_String& text, const UT_String& button1,
                      const UT_String& button2, const UT_String& button3) override;
    bool GetMessages(UT_String& out) const;

private:
    std::vector<UT_String> m_messages;
};

// One import's reading and building.
class FL_FlashImport {
public:
    FL_FlashImport(const UT_String& name, CDopeSheetObj& scene, UT_Progress* progress);

    // A new movie (the caller owns it), or null when reading failed or was cancelled.
    flaMovie* ReadMovie(const PL_FileSpec& file, const char* data, unsigned length);
    static bool IsProtected(const flaMovie& movie);
    bool BuildLevels(flaMovie& movie, std::vector<DopeSheetLevelId>& levels, std::vector<CM_ColorId_t>& newPalettes,
                     std::vector<CM_ColorId_t>& addedColours, UT_String& message);
    // Builds the movie into the scene with nothing to undo and no
    // announcement; false when it was unreadable or protected.
    bool ImportFromBuffer(const char* data, unsigned length);

    const UT_String& GetName() const { return m_name; }
    // Threads decoding shapes ahead of BuildLevels' frames; 0 decodes each
    // shape as its frame meets it. Unless set, VZ_SWF_DECODE_THREADS in the
    // environment, else as many as are useful on this machine.
    void SetDecodeThreads(unsigned threads) { m_decodeThreads = int(threads); }
    unsigned DecodeThreads() const;
    // Movie units to drawing units for a movie of this aspect (width ÷ height).
    static float ImportScale(double aspect);

private:
    UT_String m_name;
    CDopeSheetObj& m_scene;
    UT_Progress* m_progress;
    FL_GeometryToDrawing m_drawings;
    int m_decodeThreads = -1;
};

// Removes what an import created; each execution returns the opposite.
class FL_UndoImport : public UT_Command {
public:
    FL_UndoImport(CAnimationSetObj* project, const AS_DopeSheetId& scene, const std::vector<DopeSheetLevelId>& levels,
                  bool removeElements, AS_CellIterator& iterator, CM_PaletteList& palettes,
                  const std::vector<CM_ColorId_t>& newPalettes, const std::vector<CM_ColorId_t>& addedColours);
    FL_UndoImport(UT_Command* inner, const GUT_CommandContext& context);
    ~FL_UndoImport() override;

    // The opposite, or none when the inner command gave none back.
    UT_Command* Execute() override;
    size_t GetSize() const override;
    void RestoreContext() override;

    UT_Command* GetInner() const { return m_inner; }

private:
    UT_Command* m_inner;
    GUT_CommandContext m_context;
};

class FL_FlashImportCommand : public UT_FileImportCommand {
public:
    // A file; failures are reported only when `report` is set.
    FL_FlashImportCommand(const PL_FileSpec& file, const UT_String& name, CDopeSheetObj& scene,
                          CAnimationSetObj& project, UT_Progress& progress, bool report);
    // The same without a progress window (the general importer's may be null).
    FL_FlashImportCommand(const PL_FileSpec& file, const UT_String& name, CDopeSheetObj& scene,
                          CAnimationSetObj& project, UT_Progress* progress, bool report);
    // Bytes in memory (not owned, kept by the caller); failures are reported.
    FL_FlashImportCommand(const char* data, int length, const UT_String& name, CDopeSheetObj& scene,
                          CAnimationSetObj& project, UT_Progress& progress);
    ~FL_FlashImportCommand() override;

    // The inverse (an FL_UndoImport), or none when nothing was made.
    UT_Command* Execute() override;
    size_t GetSize() const override { return 0; }

private:
    UT_String m_name;
    UT_Progress* m_progress;
    CAnimationSetObj* m_project;
    CDopeSheetObj* m_scene;
    PL_FileSpec m_file;
    const char* m_data = nullptr;
    int m_length = 0;
    bool m_report;
};
