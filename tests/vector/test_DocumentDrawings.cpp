// Vector drawings as the document model holds them: modification flags and
// stamps, pivots, deep copies and inline drawing records.

#include "DrawingHelpers.h"

#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/drawings/AS_DrawingObjServices.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"
#include "vector/drawing/GR_DocumentDrawingServices.h"
#include "vector/pages/GR_PageObj.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vt;

TEST(DocumentDrawings, TheVectorLibraryAnswersForItsDrawings)
{
    GR_InstallDocumentDrawingServices();
    AS_DrawingObjServices& services = AS_DrawingObjServices::Get();
    GR_VectorDrawingObj d;
    EXPECT_TRUE(services.IsVectorDrawing(&d));
    EXPECT_FALSE(services.IsDrawingModified(&d));
    const uint64_t before = services.GetModificationStamp(&d);
    services.UpdateModificationFlags(&d);
    EXPECT_TRUE(services.IsDrawingModified(&d));
    EXPECT_NE(services.GetModificationStamp(&d), before);
    EXPECT_GT(services.NextModificationStamp(), services.GetModificationStamp(&d));
    services.ClearDrawingModifiedFlag(&d);
    EXPECT_FALSE(services.IsDrawingModified(&d));

    EXPECT_FALSE(services.IsPivotSet(&d));
    services.SetPivot(&d, 3, 4);
    EXPECT_TRUE(d.HasPivot());
    EXPECT_EQ(d.GetPivot().x, 3);
    EXPECT_EQ(d.GetPivot().y, 4);

    EXPECT_TRUE(services.GetWorldBBox(&d).empty);
    AddSegment(AddLayer(d), 1, 2, 11, 7);
    const AS_DrawingBox box = services.GetWorldBBox(&d);
    EXPECT_FALSE(box.empty);
    EXPECT_LE(box.minX, 1);
    EXPECT_GE(box.maxX, 11);
}

TEST(DocumentDrawings, CopyObjectGivesAnEqualSeparateVectorDrawing)
{
    GR_VectorDrawingObj source;
    AddSegment(AddLayer(source), 0, 0, 10, 5);
    AddSegment(AddLayer(source), 2, 2, 4, 9);
    source.SetPivot(1, 1);
    const Bytes before = Encode([&](CPersistentStore& s) { source.Store(s); });
    GR_VectorDrawingObj* copy = nullptr;
    DB_CopyObject<GR_VectorDrawingObj>(&source, copy, nullptr, 1);
    ASSERT_NE(copy, nullptr);
    std::unique_ptr<GR_VectorDrawingObj> owned(copy);
    EXPECT_NE(copy, &source);
    EXPECT_EQ(copy->GetLayerCount(), 2);
    EXPECT_EQ(Encode([&](CPersistentStore& s) { copy->Store(s); }), before);
    EXPECT_EQ(Encode([&](CPersistentStore& s) { source.Store(s); }), before) << "the source is unchanged";
}

TEST(DocumentDrawings, VectorElementsMakeAndCarryRealDrawings)
{
    GR_InstallDocumentDrawingServices();
    AS_CommonVectorDrawingLevel common(UT_String("Tree"), 1);
    std::unique_ptr<CPersistentObjBase> made(common.Create());
    EXPECT_NE(dynamic_cast<GR_VectorDrawingObj*>(made.get()), nullptr);

    AS_DopeSheetDrawingObj& drawing = common.CreateDrawing();
    drawing.SetNameSuffix(UT_String("1"));
    auto* object = new GR_VectorDrawingObj;
    AddSegment(AddLayer(*object), 0, 0, 3, 3);
    drawing.SetDrawingObj(object);
    EXPECT_TRUE(object->IsDrawingModified());
    DB_MemFile file;
    {
        CPersistentStore out(&file, true);
        common.Store(out);
    }
    file.Reset();
    AS_CommonVectorDrawingLevel back;
    CPersistentStore in(&file, true);
    back.Load(in);
    auto* copy = dynamic_cast<GR_VectorDrawingObj*>(back.GetDrawing(DopeSheetDrawingId(1002))->GetLoadedDrawingObj());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetLayerCount(), 1);
    EXPECT_EQ(Encode([&](CPersistentStore& s) { copy->Store(s); }),
              Encode([&](CPersistentStore& s) { object->Store(s); }));
}

TEST(DocumentDrawings, BitmapDrawingsAndPagesAnswerToo)
{
    GR_InstallDocumentDrawingServices();
    AS_DrawingObjServices& services = AS_DrawingObjServices::Get();
    GR_BitmapDrawingObj bitmap;
    GR_VectorDrawingObj vector;
    EXPECT_TRUE(services.IsBitmapDrawing(&bitmap));
    EXPECT_FALSE(services.IsBitmapDrawing(&vector));
    EXPECT_FALSE(services.HasBitmapPayload(&bitmap));
    EXPECT_FALSE(services.IsVectorDrawing(&bitmap));
    EXPECT_TRUE(services.IsPivotSet(&bitmap)) << "only vector drawings take a pivot";

    GR_PageObj page;
    EXPECT_FALSE(services.HasCurrentPageElement(&page));
    GR_PageElementObj* element = page.CreatePageElement(new GR_VectorDrawingObj);
    ASSERT_NE(element, nullptr);
    page.AddPageElement(element, true);
    ASSERT_TRUE(page.SetCurrentPageElement(element));
    EXPECT_TRUE(services.HasCurrentPageElement(&page));
    EXPECT_EQ(services.GetCurrentPageElement(&page), element);
    EXPECT_FALSE(services.HasCurrentPageElement(&vector));
}

#include "document/project/CAnimationSetObj.h"

TEST(DocumentDrawings, DrawingReadsTakeTheSiblingFlagOfTheOpenProject)
{
    ASSERT_NE(GR_VectorDrawingObj::s_isSiblingProduct, nullptr);
    DB_MemFile file;
    {
        CPersistentStore out(&file, true);
        GR_VectorDrawingObj d;
        d.Store(out);
    }
    struct Row { const char* extension; bool open, sibling; };
    for (Row r : {Row{"kvp", true, true}, Row{"KVP", true, true}, Row{"vzp", true, false}, Row{"kvp", false, false}}) {
        SCOPED_TRACE(r.extension);
        CAnimationSetObj project;
        project.SetOpenedFileExtension(UT_String(r.extension));
        if (r.open)
            CAnimationSetObj::SetOpenProject(&project);
        EXPECT_EQ(GR_VectorDrawingObj::s_isSiblingProduct(), r.sibling);
        DB_MemFile copy;
        copy.Write(file.GetBuffer(), file.GetLength());
        CPersistentStore in(&copy, true);
        in.SetSiblingDocument(!r.sibling);
        GR_VectorDrawingObj d;
        d.Load(in);
        EXPECT_EQ(in.IsSiblingDocument(), r.sibling);
        CAnimationSetObj::SetOpenProject(nullptr);
    }
}
