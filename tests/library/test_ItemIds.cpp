// The browser's item ids.

#include "LibraryEnv.h"

#include "library/items/TB_ItemId.h"

#include <algorithm>

using namespace lb_test;

namespace {

TEST(ItemIds, IssueFindAndPredicates)
{
    CAnimationSetObj project;
    TB_CatalogRootNode root(U("Lib"));
    TB_ItemCol col;
    const TB_ItemId nodeId = col.Add(TB_ItemElem(&root));
    EXPECT_EQ(nodeId.Value(), 2u);
    const TB_ItemId sceneId = col.Add(TB_ItemElem(&project, 7, AS_CommonLevelId(-1)));
    const TB_ItemId clipId = col.Add(TB_ItemElem(&project, 7, UT_Id(99)));
    const TB_ItemId levelId = col.Add(TB_ItemElem(&project, 7, AS_CommonLevelId(3)));
    const TB_ItemId drawingId = col.Add(TB_ItemElem(col.At(levelId), DopeSheetDrawingId(5)));
    const TB_ItemId otherScene = col.Add(TB_ItemElem(&project, 8, AS_CommonLevelId(-1)));

    // Kinds.
    EXPECT_TRUE(col.At(sceneId).IsDopeSheet());
    EXPECT_TRUE(col.At(clipId).IsMedia());
    EXPECT_FALSE(col.At(clipId).IsDopeSheet());
    EXPECT_TRUE(col.At(levelId).IsLevel());
    EXPECT_TRUE(col.At(drawingId).IsDrawing());
    EXPECT_FALSE(col.At(drawingId).IsLevel());
    EXPECT_EQ(col.At(nodeId).GetCatalogNode(), &root);
    EXPECT_TRUE(col.At(sceneId).IsLocked());

    // Unknown and removed ids give the empty element.
    col.RemoveItem(otherScene);
    for (TB_ItemId id : {TB_ItemId(0), otherScene, TB_ItemId(1000)}) {
        const TB_ItemElem& e = col.At(id);
        EXPECT_EQ(&e, &sg_emptyElem);
        EXPECT_FALSE(e.GetNode() || e.GetProject() || e.IsMedia() || e.IsLevel() || e.IsDrawing());
        EXPECT_EQ(e.GetSceneId(), -1);
    }

    // Find only finds library nodes; scene items have no persistent id.
    EXPECT_EQ(col.Find(root.GetId()), nodeId);
    EXPECT_EQ(col.Find(col.At(sceneId).GetGuid()).Value(), 0u);
    EXPECT_NE(col.At(sceneId).GetGuid(), col.At(sceneId).GetGuid());

    // The scene predicate: the scene and its clips, never elements or drawings.
    std::vector<uint32_t> matched;
    for (auto it = col.Begin(); it != col.End(); ++it)
        if (TB_EqualSceneId(7)(*it))
            matched.push_back(it->first.Value());
    EXPECT_EQ(matched, (std::vector<uint32_t>{sceneId.Value(), clipId.Value()}));
    matched.clear();
    for (auto it = col.Begin(); it != col.End(); ++it)
        if (TB_EqualLevelId(7, AS_CommonLevelId(3))(*it))
            matched.push_back(it->first.Value());
    EXPECT_EQ(matched, (std::vector<uint32_t>{levelId.Value(), drawingId.Value()}));

    // Two adds of one element: two ids, the search finds the lower.
    const TB_ItemId again = col.Add(TB_ItemElem(&root));
    EXPECT_NE(again, nodeId);
    auto found = std::find_if(col.Begin(), col.End(), TB_EqualAllId(TB_ItemElem(&root)));
    EXPECT_EQ(found->first, nodeId);
    found = std::find_if(col.Begin(), col.End(), TB_EqualGUID(root.GetId()));
    EXPECT_EQ(found->first, nodeId);
    // Ids are never reused.
    col.RemoveItem(again);
    EXPECT_GT(col.Add(TB_ItemElem()).Value(), again.Value());
}

} // namespace
