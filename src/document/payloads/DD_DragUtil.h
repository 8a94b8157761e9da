#pragma once
// Between a payload and a scene. DD_DragUtil splits a drag object (or its
// descriptor) into its typed parts, so a receiver learns with one call
// whether it carries cells, a library file or outside files.
// DD_CellItrDragUtil puts a cells payload into a scene: BuildLevel decides
// which elements receive the payload's columns (creating and placing new
// ones when asked), DropSequences hands each dragged frame range to its
// receiving element, which writes the cells by the drop mode.

#include "core/base/AS_DopeSheetId.h"
#include "core/strings/UT_String.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/elements/AS_LevelIds.h"

#include <set>
#include <vector>

class AS_DopeSheetLevelObj;
class CAnimationSetObj;
class CDopeSheetObj;
class CSelection;
class DB_RegisterObjList;
class DD_DragBmpList;
class DD_DragExternalFileDescriptor;
class DD_DragFile;
class DD_DragFileDescriptor;
class DD_DragLevel;
class DD_DragLevelDescriptor;
class DD_DragLevelDescriptorList;
class DD_DragLevelList;
class DD_DragObject;
class DD_DragObjectDataList;
class DD_DragObjectDescriptor;
class DD_DragObjectDescriptorList;
class DD_DropMode;
class DD_SharedCellsBankList;
class UT_ComplexCommand;

// A payload's parts as GetDragInfo finds them, for structured bindings.
struct DD_DragParts {
    DD_DragLevelDescriptorList* levelDescriptors = nullptr;
    DD_DragLevelList* levels = nullptr;
    DD_DragExternalFileDescriptor* externalFiles = nullptr;
    DD_DragFileDescriptor* fileDescriptor = nullptr;
    DD_DragFile* file = nullptr;
    DD_DragObjectDescriptorList* descriptors = nullptr;
    DD_DragObjectDataList* data = nullptr;
    DD_DragBmpList* bitmaps = nullptr;
};

class DD_DragUtil {
public:
    // Each result is the payload's part of that class (or a subclass), else
    // null; a mixed payload (a descriptor list with a data list) is searched
    // entry by entry for the first cells and the first library file. The
    // drag object keeps ownership of everything.
    static void GetDragInfo(const DD_DragObject& object, DD_DragLevelDescriptorList*& levelDescriptors,
                            DD_DragLevelList*& levels, DD_DragExternalFileDescriptor*& externalFiles,
                            DD_DragFileDescriptor*& fileDescriptor, DD_DragFile*& file,
                            DD_DragObjectDescriptorList*& descriptors, DD_DragObjectDataList*& data,
                            DD_DragBmpList*& bitmaps);
    static DD_DragParts GetDragParts(const DD_DragObject& object)
    {
        DD_DragParts p;
        GetDragInfo(object, p.levelDescriptors, p.levels, p.externalFiles, p.fileDescriptor, p.file, p.descriptors,
                    p.data, p.bitmaps);
        return p;
    }
    // The descriptor half alone (while a drag passes, before any data is read).
    static void GetDragDescriptorInfo(const DD_DragObjectDescriptor& descriptor,
                                      const DD_DragLevelDescriptorList*& levelDescriptors,
                                      const DD_DragExternalFileDescriptor*& externalFiles,
                                      const DD_DragFileDescriptor*& fileDescriptor,
                                      const DD_DragObjectDescriptorList*& descriptors);
};

class DD_CellItrDragUtil {
public:
    // One payload column: the receiving element (-1: not dropped), its
    // common id and the common id the dragged element had.
    struct LevelInfo {
        DopeSheetLevelId m_levelId;
        AS_CommonLevelId m_commonId;
        AS_CommonLevelId m_draggedCommonId;
    };

    // The selection corner a drop starts from: frame -1 marks it empty.
    static CSelection EmptySelection();

    // False when an element could not be created, cloned or added, or a
    // column's properties cannot be read (elements added before stay in the
    // scene). Never raises a store error.
    static bool BuildLevel(DD_DragLevelList* levels, DD_DragLevelDescriptorList* descriptors, CDopeSheetObj& scene,
                           AS_SPCompositionOrder& order, bool createLevels, AS_COVisIdx target, bool insertAfter,
                           std::vector<LevelInfo>& infos);
    // False when reading the payload failed. first and last come in empty
    // (EmptySelection) and leave as the corners of the dropped rectangle.
    static bool DropSequences(DD_DragLevelList* levels, DD_DragLevelDescriptorList* descriptors,
                              const DD_DropMode& mode, CDopeSheetObj& scene, CAnimationSetObj* project,
                              AS_SPCompositionOrder& order, int targetFrame, std::vector<LevelInfo>& infos,
                              bool takeProperties, bool passOn, CSelection& first, CSelection& last,
                              DD_SharedCellsBankList& banks, UT_ComplexCommand* command);
    // One column. A range that does not lie within the frames a scene holds
    // (0 to CDopeSheetObj::kMaxFrames - 1) raises DB_Exception before
    // anything of the column is dropped.
    static void DropLevelSequences(const DD_DragLevelDescriptor& descriptor, const DD_DragLevel& level,
                                   DD_SharedCellsBankList& banks, AS_DopeSheetLevelObj& element, int targetFrame,
                                   const DD_DropMode& mode, bool unused, CSelection& first, CSelection& last,
                                   CAnimationSetObj* project, AS_SPCompositionOrder& order, int firstFrame,
                                   DB_RegisterObjList& shared, bool passOn, const AS_DopeSheetId& sceneId,
                                   std::set<UT_String>& warnings, UT_ComplexCommand* command);
    // Whether every column's ranges, dropped with their first frame at
    // targetFrame, lie within the frames a scene holds. A drop checks it
    // before it keeps or changes anything: the ranges are plain numbers in
    // the payload, and the cells an undo keeps are counted from them.
    static bool FitsScene(const DD_DragLevelDescriptorList& descriptors, int targetFrame);
    // The element identity at the head of the level's properties; false
    // (results untouched) when the level carries none.
    static bool ExtractProperty(DD_DragLevel* level, UT_String& name, AS_CommonLevelId& commonId);
    // A new element of the descriptor's kind (not yet in the scene), or null.
    static AS_DopeSheetLevelObj* CreateLevel(DD_DragLevelDescriptor* descriptor, CDopeSheetObj& scene,
                                             const UT_String& name);
    // Grows the rectangle by column and frames frame..frame+length-1;
    // returns the last of them.
    static long SelectSequence(AS_COVisIdx column, long frame, long length, CSelection& first, CSelection& last);
};
