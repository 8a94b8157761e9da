#pragma once
// DD_FileDragAdapter: the payload of dragged files and what dropping it on a
// scene does. Two kinds travel this way:
//   - files dragged in from another program: an outside-files descriptor
//     holding their paths, with an empty data list; images and layered
//     bitmaps become new elements, or cells of the bitmap element they are
//     dropped on, through the general file importer; template files become
//     new elements through the cells-and-levels adapter;
//   - one template-library item: a DD_DragFile (the item's id) with a file
//     descriptor of its kind and maybe a bitmap list; movies go through the
//     import provider, templates through the cells-and-levels adapter, other
//     items become a new element or cells of the element they are dropped on.
// Every drop returns the command that undoes it (the caller owns it), or
// null when nothing was dropped.
//
// Compare codes: outside files "EFL", a library item "MML".
//
// The import options dialog and the progress are the caller's (may be null:
// then alpha 100 and every option off).

#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/AS_CompositionOrder.h"

#include <string>
#include <vector>

class AS_CellIterator;
class CAnimationSetObj;
class CDopeSheetObj;
class DD_DragBmpList;
class DD_DragExternalFileDescriptor;
class DD_DragFile;
class DD_DragFileDescriptor;
class DD_DragObjectDataList;
class PL_FileSpec;
class TB_TemplateNode;
class UT_Command;
class UT_ComplexCommand;
class UT_ImportOptionDlg;
class UT_Progress;

class DD_FileDragAdapter : public DD_DragObject {
public:
    // A library item; the parts are the payload's (owned from now on: the
    // dispatcher takes them back with the Release calls before the adapter
    // dies).
    DD_FileDragAdapter(DD_DragFile* file, DD_DragFileDescriptor* descriptor, DD_DragBmpList* bitmaps,
                       UT_ImportOptionDlg* importOptions, UT_Progress* progress);
    // Outside files (data version 0).
    DD_FileDragAdapter(DD_DragObjectDataList* data, DD_DragExternalFileDescriptor* descriptor,
                       UT_ImportOptionDlg* importOptions, UT_Progress* progress);
    ~DD_FileDragAdapter() override;

    // The mode to drop with at column, or a mode without copy, move and link.
    static DD_DropMode CanDrop(const DD_DropMode& mode, const std::string& payload, const std::string& target,
                               const AS_COVisIdx& column);

    UT_Command* DropToDopsheetObject(CDopeSheetObj& scene, AS_SPCompositionOrder& order, const DD_DropMode& mode,
                                     bool newElements, const AS_COVisIdx& column, int frame, bool after,
                                     CAnimationSetObj* project, bool undo);
    // Outside files.
    UT_Command* DropExtFile(CDopeSheetObj& scene, AS_SPCompositionOrder& order, const DD_DropMode& mode,
                            bool newElements, const AS_COVisIdx& column, int frame, bool after,
                            CAnimationSetObj* project, bool undo);

    // Template files from another program, each read on its own: its cells
    // as new elements, its bitmaps taken only from its own bitmap section.
    // A file that is not a readable template is named in a warning and
    // skipped. The inverses join done; true when one was dropped.
    static bool DropOutsideTemplates(const std::vector<UT_String>& paths, CDopeSheetObj& scene,
                                     AS_SPCompositionOrder& order, const DD_DropMode& mode, bool newElements,
                                     const AS_COVisIdx& column, int frame, bool after, CAnimationSetObj* project,
                                     bool undo, UT_ComplexCommand& done);

    // A library template: its cells and elements, or in write mode 4 the
    // current exposure-sheet selection (merged into the existing drawings).
    static UT_Command* DropTemplateSequence(const TB_TemplateNode* node, CDopeSheetObj& scene,
                                            AS_SPCompositionOrder& order, const DD_DropMode& mode, bool newElements,
                                            const AS_COVisIdx& column, int frame, bool after,
                                            CAnimationSetObj* project, bool undo);
    static UT_Command* DropTemplateNode(const TB_TemplateNode* node, CDopeSheetObj& scene,
                                        AS_SPCompositionOrder& order, const DD_DropMode& mode, bool newElements,
                                        const AS_COVisIdx& column, int frame, bool after, CAnimationSetObj* project,
                                        bool undo, UT_Progress* progress);

    // The outside paths sorted by what the importer makes of them: layered
    // bitmaps, images; anything else is left out. Returns the option kinds
    // for the dialog: 12 with a layered file, else 8 with an image, else 0.
    static int SortOutsideFiles(const std::vector<UT_String>& paths, std::vector<PL_FileSpec>& layered,
                                std::vector<PL_FileSpec>& images);
    // The option kinds of a library file with this extension: 12 for a
    // layered bitmap, 10 for a drawing-importer file, else 8.
    static int LibraryFileKinds(const UT_String& extension);
    // Where files go when dropped at column: the column when it exists among
    // the group's visible columns, else the group's last visible column (with
    // after cleared). The iterator selects frame there.
    static bool TargetColumn(CDopeSheetObj& scene, AS_SPCompositionOrder& order, const AS_COVisIdx& column,
                             int frame, bool& after, AS_CellIterator& target);

private:
    UT_Command* DropLibraryItem(CDopeSheetObj& scene, AS_SPCompositionOrder& order, const DD_DropMode& mode,
                                bool newElements, const AS_COVisIdx& column, int frame, bool after,
                                CAnimationSetObj* project, bool undo);
    UT_Command* DropMovie(const TB_TemplateNode* node, CDopeSheetObj& scene, CAnimationSetObj* project, bool undo);
    UT_Command* ImportLibraryImage(const TB_TemplateNode* node, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
                                   const AS_COVisIdx& column, int frame, bool after, CAnimationSetObj* project);
    UT_Command* DropIntoElement(const TB_TemplateNode* node, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
                                const DD_DropMode& mode, bool newElements, const AS_COVisIdx& column, int frame,
                                bool after, CAnimationSetObj* project, bool undo);

    UT_ImportOptionDlg* m_importOptions;
    UT_Progress* m_progress;
};
