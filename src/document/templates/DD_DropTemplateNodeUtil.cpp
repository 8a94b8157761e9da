/*
 * Turns the drop of one library entry into scene content, choosing the route by the descriptor's
 * dynamic type. A movie goes to the installed import provider; a template has its levels built
 * first and its cells dropped into them afterwards. With other descriptors one new level is added
 * to the scene, filled, and then moved to the drop position, or deleted again when filling fails.
 * The functions keep no state between calls; what is shared is the adapter object that can be
 * installed as the media objects' drop handler.
 */
#include "document/templates/DD_DropTemplateNodeUtil.h"

#include "core/commands/UT_Command.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_DopeSheetLevelObjFactory.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragUtil.h"
#include "document/payloads/DD_DropMode.h"
#include "document/payloads/DD_SharedCellsBank.h"
#include "document/templates/TB_ItemFile.h"
#include "document/templates/TB_TemplateKinds.h"

#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Adapts the media objects' interface to the static functions: group and index are joined into one
// AS_COVisIdx, and the rest is passed on unchanged.
class MediaDrop : public DD_DropTemplateNodeInterface {
public:
    bool DropTemplateToDopeSheet(const TB_TemplateNode& node, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
                                 CAnimationSetObj* project, DD_DragFileDescriptor* descriptor,
                                 const DD_DropMode& mode, int group, int index, int frame, bool insertAfter) override
    {
        return DD_DropTemplateNodeUtil::DropTemplateToDopeSheet(node, scene, order, project, descriptor, mode,
                                                                AS_COVisIdx(group, index), frame, insertAfter);
    }
};
// Has static storage, so the raw pointer installed below needs no owner and nobody may delete it.
MediaDrop g_mediaDrop;

} // namespace

void DD_DropTemplateNodeUtil::InstallAsMediaDrop() { DD_DropTemplateNodeInterface::_instance = &g_mediaDrop; }

void DD_DropTemplateNodeUtil::UninstallAsMediaDrop()
{
    // Clears the pointer only while it still refers to this adapter, so a handler installed later
    // by someone else stays in place.
    if (DD_DropTemplateNodeInterface::_instance == &g_mediaDrop)
        DD_DropTemplateNodeInterface::_instance = nullptr;
}

bool DD_DropTemplateNodeUtil::DropTemplateToDopeSheet(const TB_TemplateNode& node, CDopeSheetObj& scene,
                                                      AS_SPCompositionOrder& order, CAnimationSetObj* project,
                                                      const DD_DragFileDescriptor* descriptor,
                                                      const DD_DropMode& mode, AS_COVisIdx target, int frame,
                                                      bool insertAfter)
{
    if (!descriptor)
        return false;
    if (dynamic_cast<const DD_DragMovieFileDescriptor*>(descriptor)) {
        // A movie ignores order, target, frame and mode: only the node, these options and the
        // scene reach the import.
        UT_ImportOptionDlg::ImportPars options;
        options.m_value = 100.0f;
        return DropMovieSequence(&node, options, scene);
    }
    if (dynamic_cast<const DD_DragTemplateFileDescriptor*>(descriptor)) {
        // The bank list lives for this one drop, so nothing in it carries over to the next.
        DD_SharedCellsBankList banks;
        return DropTemplateSequence(&node, scene, order, project, true, target, frame, insertAfter, banks, mode);
    }
    DD_SharedCellsBankList banks;
    AS_DopeSheetLevelObj* level = CreateNewLevel(&node, scene, *descriptor, mode.IsLink());
    if (!level)
        return false;
    // Starts at zero and is handed to the fill by reference; the function's result depends on it
    // alone, whichever branch below runs.
    unsigned count = 0;
    if (DropTemplateToLevel(&node, *descriptor, level, frame, mode, count, banks))
        DropTemplateReorderLevel(level, order, target, insertAfter);
    else
        scene.DeleteLevel(level->GetLevelId(), true);
    return count != 0;
}

bool DD_DropTemplateNodeUtil::DropTemplateSequence(const TB_TemplateNode* node, CDopeSheetObj& scene,
                                                   AS_SPCompositionOrder& order, CAnimationSetObj* project,
                                                   bool createLevels, AS_COVisIdx target, int frame,
                                                   bool insertAfter, DD_SharedCellsBankList& banks,
                                                   const DD_DropMode& mode)
{
    // The cast gives null for a null node as well as for one of another kind, so both end here
    // with false.
    const auto* templ = dynamic_cast<const TB_VorlZaskTemplate*>(node);
    if (!templ)
        return false;
    std::unique_ptr<DD_DragLevelList> levels;
    std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
    std::unique_ptr<DD_DragBmpList> bitmaps;
    int version = 0;
    templ->GetDragLevelList(levels, descriptors, bitmaps, version);
    // Levels and descriptors are required, while bitmaps may be missing: a template without them
    // is still dropped.
    if (!levels || !descriptors)
        return false;
    // Extraction has to come before the cells are dropped, and is skipped when the list names no
    // template path.
    if (bitmaps && !bitmaps->GetTemplatePath().empty())
        TB_VorlZaskTemplate::ExtractBitmapsFromTemplate(PL_FileSpec(bitmaps->GetTemplatePath()), *bitmaps);
    std::vector<DD_CellItrDragUtil::LevelInfo> infos;
    // Fills infos, which DropSequences needs to match the template's levels with the scene's; a
    // failure here stops before any cell is dropped.
    if (!DD_CellItrDragUtil::BuildLevel(levels.get(), descriptors.get(), scene, order, createLevels, target,
                                        insertAfter, infos))
        return false;
    // Works on a copy because the caller's mode is const: only the write mode changes, and the
    // other settings, such as linking, stay as requested.
    DD_DropMode overwrite = mode;
    overwrite.SetWriteMode(DD_DropMode::kOverwrite);
    // The call takes both selections as arguments, but nothing here reads them afterwards.
    CSelection first = DD_CellItrDragUtil::EmptySelection(), last = DD_CellItrDragUtil::EmptySelection();
    // The template's own commands are not kept: a library drop is undone as a whole by its caller.
    UT_ComplexCommand discarded;
    return DD_CellItrDragUtil::DropSequences(levels.get(), descriptors.get(), overwrite, scene, project, order, frame,
                                             infos, createLevels, false, first, last, banks, &discarded);
}

bool DD_DropTemplateNodeUtil::DropMovieSequence(const TB_TemplateNode* node,
                                                const UT_ImportOptionDlg::ImportPars& options, CDopeSheetObj& scene)
{
    const auto* movie = dynamic_cast<const TB_MovieFileNode*>(node);
    UT_ImportProviderAbstract* provider = UT_ImportProviderAbstract::_instance;
    if (!movie || !provider)
        return false;
    switch (movie->GetType()) {
    // Type 0 is imported from memory. The cloned buffer belongs to this block and is freed when it
    // ends, so the provider can use it only during the call.
    case 0: {
        std::unique_ptr<unsigned char[]> bytes(movie->CloneFileBuffer());
        if (!bytes)
            return false;
        const bool imported =
            provider->ImportFromBuffer(movie->GetName(), scene, nullptr, reinterpret_cast<char*>(bytes.get()),
                                       static_cast<unsigned int>(movie->GetSize()));
        // Success needs both the provider's consent and at least one level in the scene
        // afterwards.
        return imported && scene.GetNumberOfLevel() >= 1;
    }
    case 1: {
        // A copy of bytes held only in memory lives until the import has read
        // it; with neither, the stored path goes on so the importer names what
        // is missing.
        std::unique_ptr<QTemporaryDir> copyFolder;
        // copyFolder is declared outside the call because destroying a QTemporaryDir removes its
        // folder; it must outlive the import below.
        PL_FileSpec file = TB_ItemFile(*movie, copyFolder);
        if (!file.IsValid() || file.GetFilePath().empty())
            file = movie->GetOrigFile();
        const UT_String name = file.GetName(false);
        // Without a current project there is no frame rate to ask for, so 1 is passed.
        const int rate = CAnimationSetObj::s_pAS ? CAnimationSetObj::s_pAS->GetFrameRate() : 1;
        // Without a project nothing is recorded: the undo command is let go.
        std::unique_ptr<UT_Command> undo(
            provider->ExecuteMovieClipImportCmd(file, name, rate, options.m_value, scene, nullptr, nullptr));
        return true;
    }
    default:
        return false;
    }
}

// Returns a level the scene already holds, or null. The name is made unique and the id taken from
// the scene before the factory runs, since both are fixed at creation.
AS_DopeSheetLevelObj* DD_DropTemplateNodeUtil::CreateNewLevel(const TB_TemplateNode* node, CDopeSheetObj& scene,
                                                              const DD_DragFileDescriptor& descriptor, bool link)
{
    if (!node)
        return nullptr;
    const UT_String name = scene.UniqLevelName(node->GetName());
    const DopeSheetLevelId id = scene.GetNextLevelId();
    const AS_DopeSheetLevelObjFactory& factory = AS_DopeSheetLevelObjFactory::_instance;
    AS_DopeSheetLevelObj* level = nullptr;
    // A link becomes a media link level whatever the descriptor says; otherwise the factory picks
    // the level from the descriptor.
    if (link)
        level = factory.CreateLevel(AS_DopeSheetLevelType(AS_DopeSheetLevelType::kMediaLink), name, id, 0, 0, 0);
    else
        level = factory.CreateLevel(descriptor, name, id);
    // When the scene refuses the level it is still owned here and must be deleted. After a
    // successful add the caller must not delete it, but remove it through the scene, as the drop
    // above does.
    if (level && !scene.AddLevel(level, false)) {
        delete level;
        return nullptr;
    }
    return level;
}

bool DD_DropTemplateNodeUtil::DropTemplateToLevel(const TB_TemplateNode* node, const DD_DragFileDescriptor& descriptor,
                                                  AS_DopeSheetLevelObj* level, int frame, const DD_DropMode& mode,
                                                  unsigned& count, DD_SharedCellsBankList& banks)
{
    return AS_DopeSheetLevelObjFactory::_instance.DropTemplateToLevel(node, descriptor, level, frame, mode, count,
                                                                      banks);
}

// Moves a level that is already in the order to the drop position in two steps: first it gets the
// parent that fits the position, then it is moved next to a neighbour. Levels are held by id and
// their indices looked up again when needed, because each step can shift indices.
void DD_DropTemplateNodeUtil::DropTemplateReorderLevel(AS_DopeSheetLevelObj* level, AS_SPCompositionOrder& order,
                                                       AS_COVisIdx target, bool insertAfter)
{
    if (!level)
        return;
    const DopeSheetLevelId id = level->GetLevelId();
    // Positions count the group's other nodes: the new element entered the
    // order at its top, which must not shift the drop position.
    const auto others = [&]() {
        std::vector<DopeSheetLevelId> ids;
        const int size = order.GetVisibleSize(target.GetGroup());
        for (int i = 0; i < size; ++i) {
            const DopeSheetLevelId other = order.GetVisibleLevelId(target.GetGroup(), i);
            if (other != id)
                ids.push_back(other);
        }
        return ids;
    };
    std::vector<DopeSheetLevelId> nodes = others();
    const int count = static_cast<int>(nodes.size());
    // The slot just past the target. With others A, B, C and target index 1, p is 2: C supplies
    // the parent and B becomes the neighbour to move to. Index -1 gives 0, the first slot.
    int p = target.GetIndex() + 1;
    DopeSheetLevelId parent;
    // With insertAfter the node at the slot becomes the parent itself, C in that example; index -1
    // means the end of the group, p = 3, and leaves the parent alone.
    if (insertAfter) {
        if (target.GetIndex() == -1)
            p = count;
        else if (p < count)
            parent = nodes[static_cast<size_t>(p)];
    } else if (p < count) {
        // Without insertAfter the level becomes a sibling of the node at the slot by taking that
        // node's parent. A negative index means there is none, and the parent is left unchanged.
        const int up = order.GetParentIdx(order.GetIdxFromLevelId(nodes[static_cast<size_t>(p)]));
        if (up >= 0)
            parent = order.GetLevelId(up);
    }
    if (parent.IsValid())
        order.ChangeParent(order.GetIdxFromLevelId(id), order.GetIdxFromLevelId(parent));
    // Read again because a new parent can change which nodes are visible and in what order.
    nodes = others();
    if (nodes.empty())
        return;
    // Keeps the index below in range: a target index of 5 among three nodes gives p = 6, cut to 3,
    // so the neighbour is the last node.
    p = std::min(p, static_cast<int>(nodes.size()));
    const int at = order.GetIdxFromLevelId(id);
    if (p > 0) {
        const int before = order.GetIdxFromLevelId(nodes[static_cast<size_t>(p - 1)]);
        // Already directly behind its neighbour and at most one depth deeper, so no move is
        // needed.
        if (at == before + 1 && order.GetLevelDepth(at) <= order.GetLevelDepth(before) + 1)
            return;
        order.ReorderLevel(at, before, false);
    } else {
        // Slot 0 has no node before it, so the first node serves as the reference, with the flag
        // reversed.
        order.ReorderLevel(at, order.GetIdxFromLevelId(nodes[0]), true);
    }
}
