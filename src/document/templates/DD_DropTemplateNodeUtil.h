#pragma once
// One template-library entry dropped on a scene: a template becomes the
// elements and cells it holds, a movie is imported through the import
// provider, and an image or sound file becomes a new element filled from
// the file (removed again when nothing was filled).

#include "document/project/AS_CompositionOrder.h"
#include "document/media/AS_MediaObj.h"
#include "document/payloads/UT_ImportProviderAbstract.h"

class AS_DopeSheetLevelObj;
class CAnimationSetObj;
class CDopeSheetObj;
class DD_DragFileDescriptor;
class DD_DropMode;
class DD_SharedCellsBankList;
class TB_TemplateNode;

class DD_DropTemplateNodeUtil {
public:
    static bool DropTemplateToDopeSheet(const TB_TemplateNode& node, CDopeSheetObj& scene,
                                        AS_SPCompositionOrder& order, CAnimationSetObj* project,
                                        const DD_DragFileDescriptor* descriptor, const DD_DropMode& mode,
                                        AS_COVisIdx target, int frame, bool insertAfter);
    static bool DropTemplateSequence(const TB_TemplateNode* node, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
                                     CAnimationSetObj* project, bool createLevels, AS_COVisIdx target, int frame,
                                     bool insertAfter, DD_SharedCellsBankList& banks, const DD_DropMode& mode);
    static bool DropMovieSequence(const TB_TemplateNode* node, const UT_ImportOptionDlg::ImportPars& options,
                                  CDopeSheetObj& scene);
    // A new element named after the entry (unique in the scene), added to it.
    static AS_DopeSheetLevelObj* CreateNewLevel(const TB_TemplateNode* node, CDopeSheetObj& scene,
                                                const DD_DragFileDescriptor& descriptor, bool link);
    static bool DropTemplateToLevel(const TB_TemplateNode* node, const DD_DragFileDescriptor& descriptor,
                                    AS_DopeSheetLevelObj* level, int frame, const DD_DropMode& mode, unsigned& count,
                                    DD_SharedCellsBankList& banks);
    static void DropTemplateReorderLevel(AS_DopeSheetLevelObj* level, AS_SPCompositionOrder& order,
                                         AS_COVisIdx target, bool insertAfter);

    // Makes these drops the media objects' template drop.
    static void InstallAsMediaDrop();
    static void UninstallAsMediaDrop();
};
