/*
 * Tests how AS_DopeSheetLevelObjFactory picks an element class from a kind number, a level
 * descriptor or a file descriptor, and how it drops template files into existing elements. Pegs,
 * cameras and bitmap drops go through hooks that the factory class holds for the whole process.
 * The two fakes defined here install themselves in their constructors and put the previous hook
 * back in their destructors, so a fake has to be alive while the factory call that needs it runs.
 * They also record their arguments, which the tests compare with what was asked for.
 */
#include "support/TemplateFileNode.h"
#include "MediaTestSupport.h"
#include "MotionFakes.h"
#include "SoundTestSupport.h"

#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/elements/AS_DopeSheetLevelObjFactory.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/elements/AS_ParamGroupLevel.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/project/CAnimationSetObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DropMode.h"
#include "document/payloads/DD_SharedCellsBank.h"
#include "document/elements/FX_Effects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <typeinfo>

using namespace media_test;

namespace {

// A peg or a camera stands in as a test element of the kind, remembering
// the values it was made with.
class FakeMotionMaker : public AS_MotionLevelMaker {
public:
    // Keeps the maker that was set before, for the destructor to restore. Fakes that overlap must
    // end in the reverse order of their creation, as scoped locals do, or the wrong maker would
    // stay installed.
    FakeMotionMaker() { m_previous = AS_DopeSheetLevelObjFactory::SetMotionLevelMaker(this); }
    ~FakeMotionMaker() override { AS_DopeSheetLevelObjFactory::SetMotionLevelMaker(m_previous); }
    AS_DopeSheetLevelObj* BuildPeg(const UT_String& name, DopeSheetLevelId id, int duration) override
    {
        // BuildPeg is given no size, so width and height are recorded as 0.
        made.push_back({name.utf8(), id.GetId(), duration, 0, 0});
        return new TestLevel(new TestCommonLevel, id.GetId(), AS_DopeSheetLevelType::kPeg);
    }
    AS_DopeSheetLevelObj* BuildCamera(const UT_String& name, DopeSheetLevelId id, int duration, int width,
                                      int height) override
    {
        made.push_back({name.utf8(), id.GetId(), duration, width, height});
        return new TestLevel(new TestCommonLevel, id.GetId(), AS_DopeSheetLevelType::kCamera);
    }
    struct Made {
        std::string name;
        int id, duration, width, height;
        bool operator==(const Made&) const = default;
    };
    std::vector<Made> made;

private:
    AS_MotionLevelMaker* m_previous = nullptr;
};

class LevelFactory : public ::testing::Test {
protected:
    const AS_DopeSheetLevelObjFactory& factory = AS_DopeSheetLevelObjFactory::_instance;
    FakePegFactory pegs;
};

TEST_F(LevelFactory, EachKindGetsItsElementClass)
{
    struct Case {
        int kind;
        // Null when the factory must return no element for the kind.
        const std::type_info* type;
    };
    const std::vector<Case> cases = {
        {0, &typeid(AS_VectorGraphicLevelObj)}, {1, &typeid(AS_BitmapLevelObj)},
        {2, &typeid(AS_SoundLevel)},            {5, &typeid(AS_MediaLinkLevelObj)},
        {7, &typeid(AS_EffectLevel)},           {8, &typeid(AS_ParamGroupLevel)},
        {9, &typeid(AS_PageLevelObj)},          {6, nullptr},
        {10, nullptr},                          {-1, nullptr},
        {3, nullptr}, // no motion model installed
        {4, nullptr},
    };
    for (const Case& c : cases) {
        std::unique_ptr<AS_DopeSheetLevelObj> level(
            factory.CreateLevel(AS_DopeSheetLevelType(c.kind), UT_String("Ink"), DopeSheetLevelId(12), 0, 0, 0));
        if (!c.type) {
            EXPECT_EQ(level, nullptr) << c.kind;
            continue;
        }
        ASSERT_NE(level, nullptr) << c.kind;
        // Compares the exact class of the object; a dynamic_cast would also accept a class derived
        // from the expected one.
        EXPECT_EQ(typeid(*level), *c.type) << c.kind;
        EXPECT_EQ(level->GetLevelType().Get(), c.kind);
        EXPECT_EQ(level->GetLevelName().utf8(), "Ink");
        EXPECT_EQ(level->GetLevelId().GetId(), 12);
        EXPECT_EQ(level->GetCommonLevelId().GetId(), 12);
    }
}

TEST_F(LevelFactory, PegsAndCamerasComeFromTheMotionModel)
{
    // Must exist before the calls below: without a maker, kinds 3 and 4 give null.
    FakeMotionMaker motion;
    std::unique_ptr<AS_DopeSheetLevelObj> peg(
        factory.CreateLevel(AS_DopeSheetLevelType(3), UT_String("Peg"), DopeSheetLevelId(2), 40, 7, 8));
    std::unique_ptr<AS_DopeSheetLevelObj> camera(
        factory.CreateLevel(AS_DopeSheetLevelType(4), UT_String("Cam"), DopeSheetLevelId(3), 0, 640, 480));
    std::unique_ptr<AS_DopeSheetLevelObj> longCamera(
        factory.CreateLevel(AS_DopeSheetLevelType(4), UT_String("Cam2"), DopeSheetLevelId(4), 25, 320, 200));
    ASSERT_TRUE(peg && camera && longCamera);
    // The peg keeps its duration of 40, while the 7 and 8 passed as its size never reach the
    // maker. A camera asked for with duration 0 gets 10; a duration of 25 is passed on unchanged.
    const std::vector<FakeMotionMaker::Made> expected = {
        {"Peg", 2, 40, 0, 0}, {"Cam", 3, 10, 640, 480}, {"Cam2", 4, 25, 320, 200}};
    EXPECT_EQ(motion.made, expected);
    // The project's services make their elements through the factory.
    std::unique_ptr<AS_DopeSheetLevelObj> viaServices(AS_ProjectServices::Get().CreateLevel(
        AS_DopeSheetLevelType(4), DopeSheetLevelId(5), UT_String("Default"), 0, 100, 50));
    ASSERT_NE(viaServices, nullptr);
    // The services take the id before the name, the factory the name before the id, yet the maker
    // sees the same form. The duration 0 becomes 10 here too.
    EXPECT_EQ(motion.made.back(), (FakeMotionMaker::Made{"Default", 5, 10, 100, 50}));
}

TEST_F(LevelFactory, AnEffectElementTakesTheEffectOfItsInfo)
{
    auto* effect = new FX_DropShadow();
    std::unique_ptr<AS_DopeSheetLevelObj> level(factory.CreateLevel(
        AS_DopeSheetLevelType(7), UT_String("Shadow"), DopeSheetLevelId(3), AS_DSEffectLevelInfo(effect)));
    auto* fx = dynamic_cast<AS_EffectLevel*>(level.get());
    // The cast also gives null for a null level, so this check covers both a missing element and a
    // wrong class.
    ASSERT_NE(fx, nullptr);
    // Compares pointers: the element must hold the very effect handed in, not a copy of it.
    EXPECT_EQ(fx->GetEffect(), effect);
    // Another info or kind falls back to the plain form.
    std::unique_ptr<AS_DopeSheetLevelObj> plain(
        factory.CreateLevel(AS_DopeSheetLevelType(0), UT_String("V"), DopeSheetLevelId(4), AS_DSLevelInfo()));
    EXPECT_NE(dynamic_cast<AS_VectorGraphicLevelObj*>(plain.get()), nullptr);
}

TEST_F(LevelFactory, DescriptorsNameTheirKind)
{
    // The list includes a camera and a peg, which need a maker to be built.
    FakeMotionMaker motion;
    std::vector<std::pair<std::unique_ptr<DD_DragLevelDescriptor>, int>> cases;
    cases.emplace_back(std::make_unique<DD_DragVectorLevelDescriptor>(1, true, false), 0);
    cases.emplace_back(std::make_unique<DD_DragPageLevelDescriptor>(1, true), 9);
    cases.emplace_back(std::make_unique<DD_DragBitmapLevelDescriptor>(1, true), 1);
    cases.emplace_back(std::make_unique<DD_DragMediaLinkLevelDescriptor>(1, true), 5);
    cases.emplace_back(std::make_unique<DD_DragSoundLevelDescriptor>(1, true), 2);
    cases.emplace_back(std::make_unique<DD_DragCameraLevelDescriptor>(1, true), 4);
    cases.emplace_back(std::make_unique<DD_DragPegLevelDescriptor>(1, true), 3);
    cases.emplace_back(std::make_unique<DD_DragEffectLevelDescriptor>(1, true), 7);
    cases.emplace_back(std::make_unique<DD_DragParamGroupLevelDescriptor>(1, true), 8);
    for (auto& [descriptor, kind] : cases) {
        std::unique_ptr<AS_DopeSheetLevelObj> level(
            factory.CreateLevel(descriptor.get(), UT_String("A"), DopeSheetLevelId(6)));
        ASSERT_NE(level, nullptr) << kind;
        EXPECT_EQ(level->GetLevelType().Get(), kind);
    }
    // The base class names no kind, so no element comes of it; a null descriptor has the same
    // result.
    DD_DragLevelDescriptor plain(1, true, false);
    EXPECT_EQ(factory.CreateLevel(&plain, UT_String("A"), DopeSheetLevelId(6)), nullptr);
    EXPECT_EQ(factory.CreateLevel(static_cast<DD_DragLevelDescriptor*>(nullptr), UT_String("A"), DopeSheetLevelId(6)),
              nullptr);
}

TEST_F(LevelFactory, FileDescriptorsNameTheirKind)
{
    // Built step by step in a lambda, because an initializer list would have to copy its elements
    // and unique_ptr cannot be copied; the result can still be const. A kind of -1 means that no
    // element may come back.
    const std::vector<std::pair<std::unique_ptr<DD_DragFileDescriptor>, int>> cases = [] {
        std::vector<std::pair<std::unique_ptr<DD_DragFileDescriptor>, int>> v;
        v.emplace_back(std::make_unique<DD_DragSoundFileDescriptor>(), 2);
        v.emplace_back(std::make_unique<DD_DragImageFileDescriptor>(), 1);
        v.emplace_back(std::make_unique<DD_DragMovieFileDescriptor>(), 5);
        v.emplace_back(std::make_unique<DD_DragTemplateFileDescriptor>(), -1);
        v.emplace_back(std::make_unique<DD_DragFileDescriptor>(), -1);
        return v;
    }();
    for (const auto& [descriptor, kind] : cases) {
        std::unique_ptr<AS_DopeSheetLevelObj> level(
            factory.CreateLevel(*descriptor, UT_String("File"), DopeSheetLevelId(8)));
        if (kind < 0) {
            EXPECT_EQ(level, nullptr);
            continue;
        }
        ASSERT_NE(level, nullptr) << kind;
        EXPECT_EQ(level->GetLevelType().Get(), kind);
    }
}

using FileNode = TestTemplateFileNode;

// Reads "PIX" bytes as a bitmap; drops by exposing a new drawing at the frame
// unless the mode keeps the exposure.
class FakeBitmapDrop : public AS_TemplateBitmapDrop {
public:
    // Installs and restores the bitmap hook in the same way as FakeMotionMaker does the motion
    // one.
    FakeBitmapDrop() { m_previous = AS_DopeSheetLevelObjFactory::SetTemplateBitmapDrop(this); }
    ~FakeBitmapDrop() override { AS_DopeSheetLevelObjFactory::SetTemplateBitmapDrop(m_previous); }
    CPersistentObjBase* CreateBitmapDrawing(const unsigned char* bytes, unsigned long size,
                                            const UT_String& extension) override
    {
        formats.push_back(extension.utf8());
        // The length is tested first, so memcmp never reads past a shorter buffer. Null reports
        // that the bytes are no bitmap.
        if (size < 3 || std::memcmp(bytes, "PIX", 3) != 0)
            return nullptr;
        // Carries the byte count, 7 for "PIX....". DropDrawing only hands the object on to
        // SetDrawingObj.
        return new DD_DragOffset(static_cast<int>(size));
    }
    bool DropDrawing(AS_DrawingLevelObj& level, CPersistentObjBase* drawing, int frame, const DD_DropMode& mode,
                     DD_SharedCellsBankList&) override
    {
        // The drawing joins the level in either mode; only its exposure in a cell depends on the
        // write mode.
        const DopeSheetDrawingId id = level.CreateDrawing();
        level.GetDrawing(id)->SetDrawingObj(drawing);
        if (mode.GetWriteMode() != DD_DropMode::kKeepExposure)
            level.SetCellDrawingId(id, static_cast<unsigned>(frame));
        // True even when no cell was set, so a drop with kKeepExposure counts as a success.
        return true;
    }
    std::vector<std::string> formats;

private:
    AS_TemplateBitmapDrop* m_previous = nullptr;
};

TEST_F(LevelFactory, TemplateImagesDropIntoFreeBitmapCells)
{
    FakeBitmapDrop bitmaps;
    std::unique_ptr<AS_BitmapLevelObj> level(AS_BitmapLevelObj::BuildLevel(UT_String("Bg"), DopeSheetLevelId(3)));
    DD_SharedCellsBankList banks;
    DD_DragImageFileDescriptor descriptor;
    FileNode image("sky", "PIX....", "png");
    DD_DropMode overwrite(DD_DropMode::kOverwrite);
    // A count that no drop here produces, so the checks can tell a call that wrote 0 or 1 from one
    // that left the variable alone. It is set again where an earlier call has changed it.
    unsigned count = 99;
    ASSERT_TRUE(factory.DropTemplateToLevel(&image, descriptor, level.get(), 2, overwrite, count, banks));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(bitmaps.formats, std::vector<std::string>{"png"});
    AS_DopeSheetDrawingObj* dropped = level->GetDrawing(2u);
    ASSERT_NE(dropped, nullptr);
    // An occupied cell whose drawing loads stays as it is.
    count = 99;
    // Even kOverwrite does not replace the drawing at frame 2. This refusal leaves count at 99,
    // unlike the unreadable files below, which set it to 0.
    EXPECT_FALSE(factory.DropTemplateToLevel(&image, descriptor, level.get(), 2, overwrite, count, banks));
    EXPECT_EQ(count, 99u);
    EXPECT_EQ(level->GetDrawing(2u), dropped);
    // Bytes the bitmap system cannot read drop nothing.
    FileNode junk("junk", "????", "png");
    // Frame 5 is still empty, so the refusal comes from the bytes and not from the cell. As count
    // held 99 until now, the 0 was written by this call.
    EXPECT_FALSE(factory.DropTemplateToLevel(&junk, descriptor, level.get(), 5, overwrite, count, banks));
    EXPECT_EQ(count, 0u);
    FileNode empty("empty", "", "png");
    count = 99;
    EXPECT_FALSE(factory.DropTemplateToLevel(&empty, descriptor, level.get(), 5, overwrite, count, banks));
    EXPECT_EQ(count, 0u);
    // Keeping the exposure adds the drawing but no cell.
    const size_t drawings = level->GetCommon()->GetDrawingCount();
    ASSERT_TRUE(factory.DropTemplateToLevel(&image, descriptor, level.get(), 7, DD_DropMode(DD_DropMode::kKeepExposure),
                                            count, banks));
    // Success with a count of 0: the count follows the cells filled, not the drawings added.
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(level->GetCommon()->GetDrawingCount(), drawings + 1);
    EXPECT_EQ(level->GetDrawing(7u), nullptr);
}

TEST_F(LevelFactory, OtherKindsTakeNoTemplateFile)
{
    std::unique_ptr<AS_VectorGraphicLevelObj> vector(
        AS_VectorGraphicLevelObj::BuildLevel(UT_String("V"), DopeSheetLevelId(3)));
    DD_SharedCellsBankList banks;
    DD_DragImageFileDescriptor descriptor;
    FileNode image("sky", "PIX....", "png");
    unsigned count = 99;
    // A refusal because of the element writes 0 to count, and a null element is treated the same
    // way as one of the wrong kind.
    EXPECT_FALSE(factory.DropTemplateToLevel(&image, descriptor, vector.get(), 0, DD_DropMode(), count, banks));
    EXPECT_EQ(count, 0u);
    count = 99;
    EXPECT_FALSE(factory.DropTemplateToLevel(&image, descriptor, nullptr, 0, DD_DropMode(), count, banks));
    EXPECT_EQ(count, 0u);
}

TEST_F(LevelFactory, TemplateSoundsAndMediaDropThroughTheirElements)
{
    SoundEnvironment env;
    std::unique_ptr<AS_SoundLevel> sound(AS_SoundLevel::BuildLevel(UT_String("S"), DopeSheetLevelId(3)));
    DD_SharedCellsBankList banks;
    DD_DragSoundFileDescriptor soundDescriptor;
    FileNode tone("beep.wav", MakeToneWav(8000, 1, 0.5), "wav");
    unsigned count = 0;
    ASSERT_TRUE(factory.DropTemplateToLevel(&tone, soundDescriptor, sound.get(), 4, DD_DropMode(DD_DropMode::kOverwrite),
                                            count, banks));
    EXPECT_EQ(count, 13u); // half a second at 24 frames per second, plus one
    ASSERT_EQ(sound->GetCells().size(), 1u);
    EXPECT_EQ(sound->GetCells()[0].GetStartFrame(), 4u);
    FileNode silent("none.wav", "", "wav");
    // Frame 40 lies well past the 13 frames counted from frame 4, so the empty file is what makes
    // the drop fail, not an occupied cell.
    EXPECT_FALSE(factory.DropTemplateToLevel(&silent, soundDescriptor, sound.get(), 40,
                                             DD_DropMode(DD_DropMode::kOverwrite), count, banks));

    FakeTemplateDrop drop;
    CAnimationSetObj project;
    CAnimationSetObj::SetOpenProject(&project);
    std::unique_ptr<AS_MediaLinkLevelObj> link(AS_MediaLinkLevelObj::BuildLevel(UT_String("M"), DopeSheetLevelId(4)));
    link->SetMediaManager(AS_MediaManager::GetInstance());
    DD_DragMovieFileDescriptor movie;
    TB_TemplateNode clip(UT_Id(), UT_String("clip-7"));
    ASSERT_TRUE(factory.DropTemplateToLevel(&clip, movie, link.get(), 3, DD_DropMode(DD_DropMode::kOverwrite), count,
                                            banks));
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(link->FirstFrame(), 3);
    // A sound element is no media link, so it is refused although the link has just accepted the
    // same clip.
    EXPECT_FALSE(factory.DropMediaLinkSequence(&clip, sound.get(), 3, DD_DropMode(DD_DropMode::kKeepExposure), count));
    // The link is destroyed while the project is still open. Only then is the shared project
    // pointer cleared, which has to happen before the local project it points to goes out of
    // scope.
    link.reset();
    CAnimationSetObj::SetOpenProject(nullptr);
}

} // namespace
