// The SWF export driver and its media sprites: scenes built in memory,
// exported in exposure-sheet and scene-planning modes, written to a file and
// read back with swf-parser; the movie is then played tag by tag to get what
// each frame shows at each depth.
#include "SwfDriverTestSupport.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_VZTBitmap.h"
#include "canvas/software/SR_BitMapCanvas.h"
#include "core/base/UT_Progress.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/CPersistentType.h"
#include "document/sound/MMX_SoundTrack.h"
#include "document/sound/SE_SoundBuffer.h"
#include "document/sound/SE_SoundData.h"
#include "swf/export/FL_ExportSound.h"
#include "swf/export/FL_Preloader.h"
#include "motion/AS_CommonPegLevel.h"
#include "motion/C3DFunction.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "render/frame/VS_FrameRenderer.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"
#include "document/elements/AS_MotionFunctions.h"
#include "document/colour/CM_Texture.h"
#include "document/templates/TB_TemplateNode.h"
#include "render/VL_View.h"
#include "swf/export/FL_ExportDrawing.h"
#include "swf/export/FL_ExportMatrix.h"
#include "swf/export/FL_ExportMedia.h"
#include "swf/export/FL_FlashExport.h"
#include "swf/export/FL_SizeReporter.h"
#include "swf/flaGeometry.h"
#include "swf/flaSprite.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace swfdriver;

namespace {

double Fixed(const QJsonObject& o, const char* key) { return o[key].toObject()["epsilons"].toDouble() / 65536.0; }
int Term(const QJsonObject& colour, const char* key) { return colour[key].toObject()["epsilons"].toInt(); }

// What the message gateway was asked to show.
struct Messages : UT_MessageHandler {
    int HandleMessage(MessageType, const UT_String& title, const UT_String& text, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        shown.push_back(title.utf8() + text.utf8());
        return 1;
    }
    std::vector<std::string> shown;
};

// ---- exporting ----

// A progress window that reports cancellation once it has been told
// `limit` times (NextStep in the export pass, PeekAndPump in the preparing one).
class CancelAt : public UT_Progress {
public:
    CancelAt(bool exportPass, unsigned limit) : m_exportPass(exportPass), m_limit(limit) {}
    void SetRange(unsigned, unsigned, unsigned) override {}
    unsigned GetLower() const override { return 0; }
    unsigned GetUpper() const override { return 0; }
    unsigned GetStep() const override { return 1; }
    void NextStep() override { m_exportPass && ++m_count; }
    bool Cancelled() const override { return m_count >= m_limit; }
    void SetPos(unsigned) override {}
    unsigned GetPos() const override { return m_count; }
    void PeekAndPump() override { !m_exportPass && ++m_count; }
    void SetMsg(const UT_String&) override {}
    void setCaption(const UT_String&) override {}
    void Show() override {}
    void Hide() override {}

private:
    bool m_exportPass;
    unsigned m_limit;
    unsigned m_count = 0;
};

FX_ColorTransform* Tint(float mul, float add, bool flatten)
{
    auto* t = new FX_ColorTransform;
    AS_MotionFunctions* f = AS_MotionFunctions::GetInstance();
    auto constant = [&](float v) { return f->CreateLinearFunction(v, 0, v, 99, v); };
    t->UpdateRedMultiplicative(constant(mul));
    t->UpdateGreenMultiplicative(constant(mul));
    t->UpdateBlueMultiplicative(constant(mul));
    t->UpdateAlphaMultiplicative(constant(1.0f));
    t->UpdateRedAdditive(constant(add));
    t->UpdateGreenAdditive(constant(0));
    t->UpdateBlueAdditive(constant(0));
    t->UpdateAlphaAdditive(constant(0));
    t->SetFlatten(flatten);
    return t;
}

// The fill colours of a DefineShape, as "r,g,b".
std::vector<std::string> FillColours(const QJsonObject& shape)
{
    std::vector<std::string> out;
    for (const QJsonValue& f : shape["shape"].toObject()["initialStyles"].toObject()["fill"].toArray()) {
        const QJsonObject c = f.toObject()["color"].toObject();
        out.push_back(std::to_string(c["r"].toInt()) + "," + std::to_string(c["g"].toInt()) + "," +
                      std::to_string(c["b"].toInt()));
    }
    return out;
}

const QJsonObject* Definition(const std::vector<QJsonObject>& shapes, int id)
{
    for (const QJsonObject& s : shapes)
        if (s["id"].toInt() == id)
            return &s;
    return nullptr;
}

// The composition modes, which must export these scenes alike.
constexpr bool kModes[] = {false, true};
std::string ModeName(bool planning) { return planning ? "scene planning" : "exposure sheet"; }
Options InMode(bool planning, Options o = {})
{
    o.scenePlanning = planning;
    return o;
}

// The size report's items: name and the parent's name.
struct Item {
    std::string name, parent;
};
std::vector<Item> Items(const FL_SizeReporter& r)
{
    std::vector<std::string> names;
    for (auto it = r.BeginItems(); it != r.EndItems(); ++it)
        names.push_back(it->GetName().utf8());
    std::vector<Item> items;
    for (auto it = r.BeginItems(); it != r.EndItems(); ++it)
        items.push_back({it->GetName().utf8(), it == r.BeginItems() ? std::string() : names.at(it->GetParent())});
    return items;
}
// The parents of the items of that name, in order.
std::vector<std::string> ParentsOf(const FL_SizeReporter& r, const std::string& name)
{
    std::vector<std::string> parents;
    for (const Item& item : Items(r))
        if (item.name == name)
            parents.push_back(item.parent);
    return parents;
}

// Objects of T built one after another in one storage, as the memory of a
// freed object goes to the next one; their owners free them as usual.
template <class T>
struct InOneStorage : T {
    using T::T;
    static void* operator new(std::size_t size)
    {
        EXPECT_EQ(size, sizeof(T));
        EXPECT_FALSE(taken) << "the storage is still in use";
        taken = true;
        return storage;
    }
    static void operator delete(void*) { taken = false; }
    alignas(T) static inline unsigned char storage[sizeof(T)];
    static inline bool taken = false;
};

} // namespace

// ---- depths ----

// A level whose cell is empty in some frames keeps its depth, so the level
// above it never moves down; in both composition modes.
TEST(FlashExport, EmptyCellKeepsTheDepthsAboveInBothModes)
{
    for (const bool planning : {false, true}) {
        SceneBuilder s;
        AS_VectorGraphicLevelObj* low = s.Drawing("low", -300, 0, 0, 0, CM_Rgba(200, 0, 0, 255));
        s.Drawing("high", 300, 0, 0, 0, CM_Rgba(0, 0, 200, 255));
        low->SetCellDrawingId(DopeSheetDrawingId(-1), 3, 2); // frames 3 and 4 empty
        Options o;
        o.scenePlanning = planning;
        auto e = Export(s, o);
        ASSERT_TRUE(e->written);
        ASSERT_EQ(e->frames.size(), 10u) << "planning " << planning;
        std::optional<int> highDepth;
        for (size_t f = 0; f < 10; ++f) {
            const DisplayList& list = e->frames[f];
            const bool empty = f == 3 || f == 4;
            ASSERT_EQ(list.size(), empty ? 1u : 2u) << "frame " << f << " planning " << planning;
            const int top = list.rbegin()->first;
            if (!highDepth)
                highDepth = top;
            EXPECT_EQ(top, *highDepth) << "frame " << f << " planning " << planning;
            if (!empty) {
                EXPECT_EQ(list.begin()->first, top - 1);
            }
        }
        EXPECT_EQ(*highDepth, 2) << "the first depth is 1";
    }
}

// Pegs and cameras take a depth though they place nothing; sounds take none.
TEST(FlashExport, PegsAndCamerasTakeADepthSoundsNone)
{
    SceneBuilder s;
    AS_VectorGraphicLevelObj* drawing = s.Drawing("drawing");
    AS_PegLevelObj* peg = s.Peg("peg");
    AS_CameraLevelObj* camera = s.Camera("camera");
    AS_SoundLevel* sound = s.Sound("sound");
    s.Scene().SetCurrentCamera(camera);
    const struct {
        std::vector<AS_DopeSheetLevelObj*> before;
        unsigned drawnAt;
    } cases[] = {
        {{}, 1}, {{peg}, 2}, {{camera}, 2}, {{sound}, 1}, {{peg, sound, camera, sound}, 3},
    };
    for (const auto& c : cases) {
        FL_FlashExport driver(false, 24, kW, kH, false, false, false, 80, false, false, *s.Palettes(), 1, nullptr,
                              nullptr);
        ASSERT_TRUE(driver.PrepareScene(Whole(s.Scene())));
        FL_Info::LevelList list;
        for (AS_DopeSheetLevelObj* level : c.before)
            list.emplace_back(level, new FL_Info);
        list.emplace_back(drawing, new FL_Info);
        flaFrame frame{int(kW), double(kW) / kH};
        unsigned depth = 1;
        ASSERT_TRUE(driver.RenderLevels(frame, 0, list, depth, 0));
        EXPECT_EQ(frame.GetCharacterCount(), 1);
        EXPECT_NE(frame.GetCharacterByDepth(int(c.drawnAt)), nullptr) << c.before.size();
        EXPECT_EQ(depth, c.drawnAt + 1);
    }
}

// A drop shadow is one flattened shape in the shadow's colour; unless it
// hides them, the group's elements follow it; a group with no element takes
// no depth at all. (Effects, clips and flattened groups exist in scene
// planning only: the exposure sheet's composition leaves effects out.)
TEST(FlashExport, DropShadowGroups)
{
    const struct {
        const char* what;
        int members;
        bool hide;
        std::vector<int> depths; // the group's, then "above"
    } cases[] = {
        {"shown", 2, false, {1, 2, 3, 4}},
        {"hidden", 2, true, {1, 2}},
        {"empty", 0, false, {1}},
    };
    for (const auto& c : cases) {
        SceneBuilder s;
        auto* shadow = new FX_DropShadow;
        shadow->m_hideElements = c.hide;
        shadow->m_color = 0x204060; // blue 0x20, green 0x40, red 0x60
        shadow->m_opacity = 0.5f;
        AS_EffectLevel* group = s.Effect("shadow", shadow);
        for (int i = 0; i < c.members; ++i)
            s.Parent(s.Drawing(i ? "b" : "a", i * 200.0, 0), group);
        s.Drawing("above", 0, 300, 0, 0, CM_Rgba(0, 200, 0, 255));
        auto e = Export(s);
        ASSERT_TRUE(e->written) << c.what;
        const DisplayList& f = e->frames.at(0);
        EXPECT_EQ(Depths(f), c.depths) << c.what;
        if (c.members > 0) {
            const QJsonObject& colour = f.begin()->second.colour;
            EXPECT_EQ(Term(colour, "redMult"), 0) << c.what;
            EXPECT_EQ(colour["redAdd"].toInt(), 0x60) << c.what;
            EXPECT_EQ(colour["greenAdd"].toInt(), 0x40) << c.what;
            EXPECT_EQ(colour["blueAdd"].toInt(), 0x20) << c.what;
            EXPECT_EQ(colour["alphaAdd"].toInt(), 127) << c.what;
        }
        // The shadow shape holds both members.
        const std::vector<QJsonObject> shapes = TagsNamed(e->json, "DefineShape");
        if (c.members == 2) {
            const QJsonObject* flat = Definition(shapes, f.begin()->second.id);
            ASSERT_NE(flat, nullptr);
            const QJsonObject bounds = (*flat)["bounds"].toObject();
            EXPECT_GT(bounds["xMax"].toInt() - bounds["xMin"].toInt(), 200 * kW * 20 / 5000) << c.what;
        }
    }
}

// A clip matte clips exactly the entries of its group: the elements after
// the group are drawn unclipped. A frame without the matte drops the group
// but keeps its depths.
TEST(FlashExport, ClipMatteCoversItsGroupOnly)
{
    SceneBuilder s;
    AS_EffectLevel* clip = s.Effect("clip", new FX_ClipEffect);
    AS_ParamGroupLevel* matteGroup = s.Param("matte group");
    s.Parent(matteGroup, clip);
    AS_VectorGraphicLevelObj* matte = s.Drawing("matte", 0, 0, 0, 0, CM_Rgba(0, 0, 0, 255), 100);
    s.Parent(matte, matteGroup);
    matte->SetCellDrawingId(DopeSheetDrawingId(-1), 1, 1);
    s.Parent(s.Drawing("clipped 1", -50, 0), clip);
    s.Parent(s.Drawing("clipped 2", 50, 0), clip);
    s.Drawing("after", 0, 300, 0, 0, CM_Rgba(0, 200, 0, 255));
    auto e = Export(s);
    ASSERT_TRUE(e->written);
    const DisplayList& f = e->frames.at(0);
    ASSERT_EQ(Depths(f), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(f.at(1).clipDepth, 3) << "the matte and the n - 1 = 2 entries after it";
    EXPECT_EQ(f.at(2).clipDepth, 0);
    EXPECT_EQ(f.at(4).clipDepth, 0);
    // Without its matte the group shows nothing, and "after" stays at its depth.
    EXPECT_EQ(Depths(e->frames.at(1)), std::vector<int>{4});
    EXPECT_EQ(e->frames.at(1).at(4).id, f.at(4).id);
}

// A drawing's texts take depths of their own after its shape: the matte's
// clip depth counts them, so the last entry of the group stays clipped and
// the level after the group stays unclipped. A matte's own texts clip
// nothing (a clip of their own depth), so the group ends where it did.
TEST(FlashExport, TextsInAClipGroupTakeDepthsTheMatteCounts)
{
    const struct {
        const char* what;
        bool textInMatte;
    } cases[] = {{"text in a clipped drawing", false}, {"text in the matte", true}};
    for (const auto& c : cases) {
        SceneBuilder s;
        s.Scene().SetBackgroundColor(VS_RGBA(255, 255, 255, 255));
        CM_Color* ink = s.Colour(CM_Rgba(20, 20, 160, 255));
        AS_EffectLevel* clip = s.Effect("clip", new FX_ClipEffect);
        AS_ParamGroupLevel* matteGroup = s.Param("matte group");
        s.Parent(matteGroup, clip);
        AS_VectorGraphicLevelObj* matte = s.Drawing("matte", 0, 0, 0, 0, CM_Rgba(0, 0, 0, 255), 600);
        s.Parent(matte, matteGroup);
        AS_VectorGraphicLevelObj* worded = s.Drawing("worded", -300, -300, 0, 0, CM_Rgba(0, 160, 0, 255), 150);
        s.Parent(worded, clip);
        AS_VectorGraphicLevelObj* carrier = c.textInMatte ? matte : worded;
        ASSERT_TRUE(AddText(*dynamic_cast<GR_VectorDrawingObj*>(carrier->GetDrawing(0)->GetDrawingObj()), "Hi", ink))
            << "DejaVu Sans (fonts-dejavu-core) is needed";
        // Wider than the matte: only its middle may show.
        s.Parent(s.Drawing("last", 400, 0, 0, 0, CM_Rgba(200, 0, 0, 255), 500), clip);
        s.Drawing("after", 0, 900, 0, 0, CM_Rgba(200, 120, 0, 255), 150);
        auto e = Export(s);
        ASSERT_TRUE(e->written) << c.what;
        const DisplayList& f = e->frames.at(0);
        // matte shape, [its text], worded shape, [its text], last, after
        ASSERT_EQ(Depths(f), (std::vector<int>{1, 2, 3, 4, 5})) << c.what;
        EXPECT_EQ(f.at(1).clipDepth, 4) << c.what << ": the matte clips up to the last entry of its group";
        if (c.textInMatte) {
            EXPECT_EQ(f.at(2).clipDepth, 2) << "the matte's text clips nothing";
        }
        EXPECT_EQ(f.at(5).clipDepth, 0) << c.what;
        // Drawn: the last square cut by the matte, the level after whole.
        if (!c.textInMatte)
            ExpectFramesLookLikeTheRenderer(*e, s.Scene(), 1, 28.0, c.what);
    }
}

// A drawing whose placement is refused (behind the camera) still takes the
// depths counted for it, its shape's and its texts': the level above keeps
// its depth. As a matte it drops exactly its group, and the level after the
// group stays at its depth, shown.
TEST(FlashExport, DrawingPlacedBehindTheCameraKeepsTheDepthsOfItsTexts)
{
    const struct {
        const char* what;
        bool matte;
        int aboveDepth; // of the last level, whether the drawing is placed or not
    } cases[] = {{"a drawing with a text", false, 3}, {"a matte with a text", true, 4}};
    for (const auto& c : cases)
        for (const bool behind : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (behind ? ", behind the camera" : ", in front"));
            SceneBuilder s;
            AS_CameraLevelObj* camera = s.Camera("camera");
            s.Scene().SetCurrentCamera(camera);
            const double z = behind ? camera->GetPositionFB() + 400 : 0;
            AS_EffectLevel* clip = c.matte ? s.Effect("clip", new FX_ClipEffect) : nullptr;
            AS_VectorGraphicLevelObj* worded = s.Drawing("worded", 0, 0, z, 0, CM_Rgba(0, 0, 0, 255), 400, 1);
            ASSERT_TRUE(AddText(*dynamic_cast<GR_VectorDrawingObj*>(worded->GetDrawing(0)->GetDrawingObj()), "Hi",
                                s.Colour(CM_Rgba(20, 20, 160, 255))))
                << "DejaVu Sans (fonts-dejavu-core) is needed";
            if (clip) {
                AS_ParamGroupLevel* matteGroup = s.Param("matte group");
                s.Parent(matteGroup, clip);
                s.Parent(worded, matteGroup);
                s.Parent(s.Drawing("clipped", 100, 0, 0, 0, CM_Rgba(200, 0, 0, 255), 300, 1), clip);
            }
            // Of element type 1: composed after every element of type 0
            // whatever its depth, so after the drawing behind the camera.
            s.Drawing("above", 0, 900, 0, 1, CM_Rgba(0, 200, 0, 255), 150, 1);
            auto e = Export(s);
            ASSERT_TRUE(e->written);
            const DisplayList& f = e->frames.at(0);
            ASSERT_FALSE(f.empty()) << "the level above is shown";
            EXPECT_EQ(f.rbegin()->first, c.aboveDepth);
            EXPECT_EQ(f.rbegin()->second.clipDepth, 0);
            if (behind) {
                EXPECT_EQ(f.size(), 1u) << "only the level above: the drawing and what it clips are not shown";
            } else {
                EXPECT_EQ(int(f.size()), c.aboveDepth);
                if (c.matte) {
                    EXPECT_EQ(f.at(1).clipDepth, 3) << "the matte, its text and the clipped drawing";
                }
            }
        }
}

// A bitmap behind the camera is left out of the frame: the export goes on,
// a bitmap in front shows, and the levels above keep their depths.
TEST(FlashExport, BitmapBehindTheCameraIsLeftOutOfTheFrame)
{
    SceneBuilder s;
    AS_CameraLevelObj* camera = s.Camera("camera");
    s.Scene().SetCurrentCamera(camera);
    auto addBitmap = [&](const char* name, int id, double z) {
        auto picture = std::make_unique<BM_PixelMap<BM_PixelRgb24>>(16, 16);
        for (unsigned y = 0; y < 16; ++y)
            for (unsigned x = 0; x < 16; ++x)
                picture->SetPixelAt(x, y, BM_PixelRgb24{200, 90, 30});
        auto* bitmap = AS_BitmapLevelObj::BuildLevel(UT_String(name), DopeSheetLevelId(id));
        const DopeSheetDrawingId photo = bitmap->CreateDrawing();
        bitmap->GetDrawing(photo)->SetDrawingObj(new GR_BitmapDrawingObj(new BM_VZTBitmap(picture.release())));
        bitmap->SetCellDrawingId(photo, 0, 2);
        bitmap->SetOffsetFB(z);
        s.Scene().AddLevel(bitmap, false);
    };
    addBitmap("behind", 500, camera->GetPositionFB() + 400);
    addBitmap("front", 501, 0);
    s.Drawing("above", 0, 600, 0, 1, CM_Rgba(0, 200, 0, 255), 150, 2);
    auto e = Export(s);
    ASSERT_TRUE(e->written) << "a bitmap behind the camera does not stop the export";
    ASSERT_EQ(e->frames.size(), 2u);
    for (size_t frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        const DisplayList& f = e->frames.at(frame);
        ASSERT_EQ(f.size(), 2u) << "the bitmap in front and the level above";
        EXPECT_EQ(f.rbegin()->first, 3) << "the level above keeps its depth";
    }
}

// A flattened colour-transform group is one shape carrying the folded
// transform; the same group unflattened places its members one by one.
TEST(FlashExport, FlattenedColourTransformIsOneShape)
{
    for (const bool flatten : {true, false}) {
        SceneBuilder s;
        AS_EffectLevel* tint = s.Effect("tint", Tint(0.5f, 40.0f, flatten));
        s.Parent(s.Drawing("a", -100, 0), tint);
        s.Parent(s.Drawing("b", 100, 0), tint);
        auto e = Export(s);
        ASSERT_TRUE(e->written);
        const DisplayList& f = e->frames.at(0);
        ASSERT_EQ(f.size(), flatten ? 1u : 2u);
        for (const auto& [depth, placed] : f) {
            EXPECT_EQ(Term(placed.colour, "redMult"), 128) << "flatten " << flatten;
            EXPECT_EQ(Term(placed.colour, "greenMult"), 128);
            EXPECT_EQ(placed.colour["redAdd"].toInt(), 40);
        }
    }
}

// ---- scenes ----

// Two scenes in one movie, in both modes: the second follows the first, each
// numbers its frames from 1 in the size report, each flattened group (in
// scene planning) shows its own content, and each scene's levels have their
// own items though their level ids are the same.
TEST(FlashExport, TwoScenesInOneMovie)
{
    for (const bool planning : kModes) {
        SCOPED_TRACE(ModeName(planning));
        CM_PaletteList palettes;
        CDopeSheetObj one, two;
        one.Initialize(1, UT_String("Intro"), &palettes);
        two.Initialize(2, UT_String("Outro"), &palettes);
        one.SetBackgroundColor(VS_RGBA(255, 255, 255, 255));
        two.SetBackgroundColor(VS_RGBA(255, 255, 255, 255));
        SceneBuilder a(1, &one, &palettes), b(2, &two, &palettes);
        AS_EffectLevel* tintA = a.Effect("tint", Tint(1.0f, 0.0f, true));
        a.Parent(a.Drawing("red", 0, 0, 0, 0, CM_Rgba(200, 0, 0, 255), 20, 3), tintA);
        AS_EffectLevel* tintB = b.Effect("tint", Tint(1.0f, 0.0f, true));
        b.Parent(b.Drawing("blue", 0, 0, 0, 0, CM_Rgba(0, 0, 200, 255), 20, 2), tintB);
        tintA->SetRange(3);
        tintB->SetRange(2);
        a.Drawing("left", -300, 0, 0, 0, CM_Rgba(0, 150, 0, 255), 20, 3);
        b.Drawing("right", 300, 0, 0, 0, CM_Rgba(0, 150, 150, 255), 20, 2);

        auto e = Export({&one, &two}, InMode(planning));
        ASSERT_TRUE(e->written);
        EXPECT_EQ(e->json["header"].toObject()["frameCount"].toInt(), 5);
        ASSERT_EQ(e->frames.size(), 5u);
        const std::vector<QJsonObject> shapes = TagsNamed(e->json, "DefineShape");
        for (size_t f = 0; f < 5; ++f) {
            ASSERT_EQ(e->frames[f].size(), 2u) << f;
            const QJsonObject* shape = Definition(shapes, e->frames[f].begin()->second.id);
            ASSERT_NE(shape, nullptr) << f;
            EXPECT_EQ(FillColours(*shape), std::vector<std::string>{f < 3 ? "200,0,0" : "0,0,200"}) << "frame " << f;
        }
        // Drawn, each scene's frames look like the frame renderer's pictures
        // of that scene.
        if (planning) {
            ExpectFramesLookLikeTheRenderer(*e, one, 3, 28.0, "the first scene");
            ExpectFramesLookLikeTheRenderer(*e, two, 2, 28.0, "the second scene", 3);
        }

        // The item tree: scenes at the top, their frames numbered from 1,
        // each scene's levels under it.
        const FL_SizeReporter& r = e->driver->GetSizeReporter();
        std::map<std::string, std::vector<std::string>> frames;
        for (const Item& item : Items(r))
            if (item.name.rfind("Frame # ", 0) == 0)
                frames[item.parent].push_back(item.name);
        EXPECT_EQ(frames["Intro"], (std::vector<std::string>{"Frame # 1", "Frame # 2", "Frame # 3"}));
        EXPECT_EQ(frames["Outro"], (std::vector<std::string>{"Frame # 1", "Frame # 2"}));
        EXPECT_EQ(ParentsOf(r, "left"), std::vector<std::string>{"Intro"});
        EXPECT_EQ(ParentsOf(r, "right"), std::vector<std::string>{"Outro"});
        if (planning) {
            EXPECT_EQ(ParentsOf(r, "tint"), (std::vector<std::string>{"Intro", "Outro"}));
        }
    }
}

// Two scenes sharing a level (the level of a media linked in both, flattened
// into each): the level keeps the item of the scene that first exported it,
// and its drawing first shown in the second scene is reported under it.
TEST(FlashExport, ALevelKeepsTheItemOfTheSceneThatFirstExportedIt)
{
    for (const bool planning : kModes) {
        SCOPED_TRACE(ModeName(planning));
        st::MediaDrop drop;
        AS_MediaObj* media = drop.Media("clip", 2147483000, [](SceneBuilder& m) {
            AS_VectorGraphicLevelObj* inside = m.Drawing("inside", 500, 0, 0, 0, CM_Rgba(0, 0, 200, 255), 20, 4);
            // Media frames 2 and 3 show another drawing.
            CGraphicOps ops;
            const DopeSheetDrawingId other = inside->CreateDrawing();
            auto* drawing = new GR_VectorDrawingObj;
            rt::AddPaintedSquare(*drawing, 60, m.Colour(CM_Rgba(220, 120, 0, 255)), ops);
            inside->GetDrawing(other)->SetDrawingObj(drawing);
            inside->SetCellDrawingId(other, 2, 2);
        });
        CM_PaletteList palettes;
        CDopeSheetObj one, two;
        one.Initialize(1, UT_String("Intro"), &palettes);
        two.Initialize(2, UT_String("Outro"), &palettes);
        SceneBuilder a(1, &one, &palettes), b(2, &two, &palettes);
        a.Link("link", nullptr)->SetSequences({AS_MediaSequence(media, 0, 2, 0)}); // media frames 0-1
        b.Link("link", nullptr)->SetSequences({AS_MediaSequence(media, 0, 2, 2)}); // media frames 2-3
        Options o = InMode(planning);
        o.mediaAsSprites = false;
        auto e = Export({&one, &two}, o);
        ASSERT_TRUE(e->written);
        ASSERT_EQ(e->frames.size(), 4u);
        for (const DisplayList& list : e->frames)
            EXPECT_EQ(list.size(), 1u);
        EXPECT_NE(e->frames[0].begin()->second.id, e->frames[2].begin()->second.id) << "two drawings";

        const FL_SizeReporter& r = e->driver->GetSizeReporter();
        EXPECT_EQ(ParentsOf(r, "inside"), std::vector<std::string>{"Intro"}) << "one item, the first scene's";
        // Both drawings' items hang under that one level item.
        int drawings = 0;
        for (const Item& item : Items(r))
            if (item.name.rfind("inside-", 0) == 0) {
                ++drawings;
                EXPECT_EQ(item.parent, "inside") << item.name;
            }
        EXPECT_EQ(drawings, 2);
    }
}

// A level freed during the export and another built in its storage (level 5
// of the next scene) gets a size-report item of its own.
TEST(FlashExport, LevelBuiltInTheStorageOfAFreedOneGetsItsOwnItem)
{
    using Level = InOneStorage<AS_VectorGraphicLevelObj>;
    CM_PaletteList palettes;
    CDopeSheetObj one, two;
    one.Initialize(1, UT_String("Intro"), &palettes);
    two.Initialize(2, UT_String("Outro"), &palettes);
    SceneBuilder a(1, &one, &palettes), b(2, &two, &palettes);
    CGraphicOps ops;
    // Level 5 of its scene, showing one painted square on frames 0-1.
    const auto build = [&](SceneBuilder& s, const char* name, const CM_Rgba& colour) {
        auto* level = new Level(DopeSheetLevelId(5), new AS_CommonVectorDrawingLevel(UT_String(name), AS_CommonLevelId(5)));
        const DopeSheetDrawingId id = level->CreateDrawing();
        auto* drawing = new GR_VectorDrawingObj;
        rt::AddPaintedSquare(*drawing, 100, s.Colour(colour), ops);
        level->GetDrawing(id)->SetDrawingObj(drawing);
        level->SetCellDrawingId(id, 0, 2);
        s.Scene().AddLevel(level, false);
        return level;
    };
    Level* first = build(a, "first", CM_Rgba(200, 0, 0, 255));
    b.Drawing("other", 300, 0, 0, 0, CM_Rgba(0, 150, 0, 255), 20, 2);

    FL_FlashExport driver(false, 24, kW, kH, false, false, false, 80, false, false, palettes, 1, nullptr, nullptr);
    ASSERT_TRUE(driver.PrepareScene(Whole(one)));
    ASSERT_TRUE(driver.PrepareScene(Whole(two)));
    driver.BeginExport(4);
    ASSERT_TRUE(driver.ExportScene(Whole(one)));
    one.DiscardLevels({first->GetLevelId()});
    Level* second = build(b, "second", CM_Rgba(0, 0, 200, 255));
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(Level::storage));
    ASSERT_TRUE(driver.ExportScene(Whole(two)));

    const FL_SizeReporter& r = driver.GetSizeReporter();
    EXPECT_EQ(ParentsOf(r, "first"), std::vector<std::string>{"Intro"});
    EXPECT_EQ(ParentsOf(r, "second"), std::vector<std::string>{"Outro"});
    EXPECT_EQ(ParentsOf(r, "second-1"), std::vector<std::string>{"second"}) << "its drawing's item";
    QTemporaryDir folder;
    EXPECT_TRUE(driver.EndExport(PL_FileSpec(UT_String(folder.filePath("movie.swf")))));
}

// A matte's drawing freed during the export and a plain drawing built in its
// storage is no matte: its layers stay apart rather than merged into the
// one layer of a matte's shape.
TEST(FlashExport, DrawingBuiltInTheStorageOfAFreedMatteIsNoMatte)
{
    using Drawing = InOneStorage<GR_VectorDrawingObj>;
    // Stored (so copied by the exporter) as the vector drawing it is.
    unsigned short vectorId = 0;
    ASSERT_TRUE(CTypeInfoRepository::FindTypeId(typeid(GR_VectorDrawingObj), vectorId));
    CTypeInfoRepository::RegisterClassInfo(nullptr, vectorId, typeid(Drawing), CTypeInfoRepository::FindType(vectorId));
    CM_PaletteList palettes;
    CDopeSheetObj one, two;
    one.Initialize(1, UT_String("Intro"), &palettes);
    two.Initialize(2, UT_String("Outro"), &palettes);
    SceneBuilder a(1, &one, &palettes), b(2, &two, &palettes);
    CGraphicOps ops;
    // Clip groups are composed in scene planning, through the scene's camera.
    for (SceneBuilder* s : {&a, &b})
        s->Scene().SetCurrentCamera(s->Camera("camera"));
    // The first scene's clip group, its matte drawn in the storage.
    AS_EffectLevel* clip = a.Effect("clip", new FX_ClipEffect);
    AS_ParamGroupLevel* matteGroup = a.Param("matte group");
    a.Parent(matteGroup, clip);
    AS_VectorGraphicLevelObj* matte = a.Drawing("matte", 0, 0, 0, 0, CM_Rgba(0, 0, 0, 255), 100, 2);
    a.Parent(matte, matteGroup);
    a.Parent(a.Drawing("clipped", 50, 0, 0, 0, CM_Rgba(200, 0, 0, 255), 100, 2), clip);
    AS_DopeSheetDrawingObj* matteCell = matte->GetDrawing(0u);
    auto* matteDrawing = new Drawing;
    rt::AddPaintedSquare(*matteDrawing, 100, a.Colour(CM_Rgba(0, 0, 0, 255)), ops);
    matteCell->SetDrawingObj(matteDrawing);
    // The second scene's plain level; its drawing comes later.
    AS_VectorGraphicLevelObj* plain = b.Drawing("plain", 0, 0, 0, 0, CM_Rgba(0, 0, 200, 255), 100, 2);

    FL_FlashExport driver(true, 24, kW, kH, false, false, false, 80, false, false, palettes, 1, nullptr, nullptr);
    ASSERT_TRUE(driver.PrepareScene(Whole(one)));
    // The matte's drawing goes; a drawing of two layers takes its storage.
    matteCell->SetDrawingObj(nullptr);
    auto* layered = new Drawing;
    ASSERT_EQ(static_cast<void*>(layered), static_cast<void*>(matteDrawing));
    rt::AddPaintedSquare(*layered, 100, b.Colour(CM_Rgba(0, 0, 200, 255)), ops);
    rt::AddPaintedSquare(*layered, 40, b.Colour(CM_Rgba(0, 200, 200, 255)), ops);
    AS_DopeSheetDrawingObj* plainCell = plain->GetDrawing(0u);
    plainCell->SetDrawingObj(layered);
    ASSERT_TRUE(driver.PrepareScene(Whole(two)));
    driver.BeginExport(4);
    ASSERT_TRUE(driver.ExportScene(Whole(one)));
    ASSERT_TRUE(driver.ExportScene(Whole(two)));

    const flaGeometry* shape = driver.GetDrawingExporter().FindShape(*plainCell);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetSubGeometries().size(), 2u) << "one per layer, as a drawing that clips nothing";
    QTemporaryDir folder;
    EXPECT_TRUE(driver.EndExport(PL_FileSpec(UT_String(folder.filePath("movie.swf")))));
}

// ---- media sprites ----

namespace {

struct MediaScene {
    st::MediaDrop drop;
    SceneBuilder s;
    AS_MediaObj* media = nullptr;
    explicit MediaScene(int mediaFrames = 4)
    {
        media = drop.Media("clip", 2147483000, [mediaFrames](SceneBuilder& m) {
            m.Drawing("inside", 500, 0, 0, 0, CM_Rgba(0, 0, 200, 255), 20, mediaFrames);
        });
    }
    AS_MediaLinkLevelObj* Link(const char* name, std::vector<AS_MediaSequence> runs)
    {
        AS_MediaLinkLevelObj* link = s.Link(name, nullptr);
        link->SetSequences(runs);
        return link;
    }
};

std::vector<QJsonObject> Sprites(const QJsonObject& json) { return TagsNamed(json, "DefineSprite"); }

} // namespace

// Shown in two runs: one sprite placed in both runs, sent to the media frame
// each run starts with. Shown in one run: flattened, no sprite. In both
// modes.
TEST(FlashExport, MediaShownInTwoRunsIsOneSprite)
{
    for (const bool planning : kModes)
        for (const bool twoRuns : {true, false}) {
            SCOPED_TRACE(ModeName(planning));
            MediaScene m(11);
            std::vector<AS_MediaSequence> runs = {AS_MediaSequence(m.media, 1, 11, 0)};
            if (twoRuns)
                runs.push_back(AS_MediaSequence(m.media, 20, 28, 3)); // media frames 3 to 10
            m.Link("link", runs);
            m.s.Drawing("frame", 0, 0, 0, 0, CM_Rgba(200, 0, 0, 255), 20, 31);
            auto e = Export(m.s, InMode(planning));
            ASSERT_TRUE(e->written);
            ASSERT_EQ(e->frames.size(), 31u);
            const std::vector<QJsonObject> sprites = Sprites(e->json);
            ASSERT_EQ(sprites.size(), twoRuns ? 1u : 0u);
            const auto gotos = SpriteGotos(e->json["tags"].toArray());
            for (size_t f = 0; f < 31; ++f) {
                const bool shown = (f >= 1 && f < 11) || (twoRuns && f >= 20 && f < 28);
                const DisplayList& list = e->frames[f];
                if (!twoRuns) {
                    EXPECT_EQ(list.size(), shown ? 2u : 1u) << f;
                    continue;
                }
                const int spriteId = sprites[0]["id"].toInt();
                const auto found = std::find_if(list.begin(), list.end(),
                                                [&](const auto& p) { return p.second.id == spriteId; });
                ASSERT_EQ(found != list.end(), shown) << "frame " << f;
                // The instance is sent to its frame where a run starts; within a
                // run it plays on by itself.
                const std::string name = found != list.end() ? std::to_string(found->first) : "";
                const auto go = shown ? gotos.at(f).find(name) : gotos.at(f).end();
                if (f == 1 || f == 20) {
                    ASSERT_NE(go, gotos.at(f).end()) << "frame " << f;
                    EXPECT_EQ(go->second, f == 1 ? 0 : 3);
                } else if (shown) {
                    EXPECT_EQ(go, gotos.at(f).end()) << "frame " << f;
                }
            }
            if (twoRuns) {
                EXPECT_EQ(sprites[0]["frameCount"].toInt(), 11);
            }
        }
}

// Two links showing one media at once: one sprite at two depths; in both
// modes.
TEST(FlashExport, TwoLinksShareOneSprite)
{
    for (const bool planning : kModes) {
        SCOPED_TRACE(ModeName(planning));
        MediaScene m;
        m.Link("left", {AS_MediaSequence(m.media, 0, 4, 0)});
        m.Link("right", {AS_MediaSequence(m.media, 0, 4, 0)});
        auto e = Export(m.s, InMode(planning));
        ASSERT_TRUE(e->written);
        const std::vector<QJsonObject> sprites = Sprites(e->json);
        ASSERT_EQ(sprites.size(), 1u);
        const int id = sprites[0]["id"].toInt();
        for (const DisplayList& list : e->frames) {
            ASSERT_EQ(list.size(), 2u);
            EXPECT_EQ(list.begin()->second.id, id);
            EXPECT_EQ(list.rbegin()->second.id, id);
        }
    }
}

// Inside a sprite the levels are placed in the media's own field in both
// modes: never through the camera in scene planning (the sprite's placement
// goes through it), nor through the drawing view's zoom in the exposure sheet.
TEST(FlashExport, InsideASpriteLevelsArePlacedInTheMediaField)
{
    for (const bool planning : kModes) {
        SCOPED_TRACE(ModeName(planning));
        MediaScene m;
        AS_CameraLevelObj* camera = m.s.Camera("camera");
        m.s.Scene().SetCurrentCamera(camera);
        m.Link("left", {AS_MediaSequence(m.media, 0, 4, 0)});
        m.Link("right", {AS_MediaSequence(m.media, 0, 4, 0)});
        auto e = Export(m.s, InMode(planning));
        ASSERT_TRUE(e->written);
        const std::vector<QJsonObject> sprites = Sprites(e->json);
        ASSERT_EQ(sprites.size(), 1u);
        const std::vector<DisplayList> inner = Play(sprites[0]["tags"].toArray());
        ASSERT_EQ(inner.size(), 4u);
        ASSERT_EQ(inner[0].size(), 1u);

        VS_Matrix level = VS_Matrix::CreateIdentity();
        level.Translate(500.0f, 0.0f, 0.0f);
        std::unique_ptr<flaMatrix> expected(FL_ExportMatrix(nullptr, nullptr, double(kW) / kH).BuildMatrix(level));
        ASSERT_TRUE(expected);
        // 500 drawing units to the right: 500 / 5000 of the camera width.
        EXPECT_NEAR(expected->tx, 0.1, 1e-6);
        EXPECT_NEAR(expected->a, 1.0, 1e-6);
        const QJsonObject& placed = inner[0].begin()->second.matrix;
        // Within a twip or two of rounding: a camera would move it by far more.
        EXPECT_NEAR(placed["translateX"].toInt(), expected->tx * kW * 20.0, 2.0);
        EXPECT_NEAR(placed["translateY"].toInt(), expected->ty * kW * 20.0, 2.0);
        EXPECT_NEAR(Fixed(placed, "scaleX"), expected->a, 1e-3);
    }
}

// A media that gives no scene (so no palette list) gets no sprite, and
// nothing is placed for it.
TEST(FlashExport, MediaWithoutPalettesPlacesNothing)
{
    st::MediaDrop drop;
    TB_Node root(UT_Id(), UT_String("Local"));
    TB_TemplateNode node(UT_Id(), UT_String("unknown"), &root);
    UT_SharedPtr<AS_MediaObj> media(new AS_MediaObj(node, 77));
    ASSERT_EQ(media->GetPaletteList(), nullptr);
    SceneBuilder s;
    AS_MediaLinkLevelObj* link = s.Link("link", nullptr);
    link->SetSequences({AS_MediaSequence(media.get(), 0, 2, 0), AS_MediaSequence(media.get(), 3, 5, 0)});

    FL_FlashExport driver(true, 24, kW, kH, false, true, false, 80, false, false, *s.Palettes(), 1, nullptr,
                          nullptr);
    FL_SizeReporter sizes(nullptr);
    FL_ExportMedia exporter(driver, sizes);
    for (unsigned f = 0; f < 5; ++f)
        exporter.AddToSeenMediaLinkLevels(link, f);
    EXPECT_EQ(exporter.GetSeenCount(media.get()), 2) << "runs 0-1 and 3-4";
    ASSERT_TRUE(exporter.CanBeExportedAsSprite(link, 0));
    flaFrame frame{int(kW), double(kW) / kH};
    exporter.ExportLevelAsSprite(frame, 0, FL_Info(), 1, link, 0, flaMatrix());
    exporter.ExportLevelAsSprite(frame, 3, FL_Info(), 2, link, 0, flaMatrix());
    EXPECT_EQ(frame.GetCharacterCount(), 0);
    EXPECT_EQ(exporter.GetSpriteCount(), 1) << "recorded once, without a sprite";
    EXPECT_EQ(exporter.FindSprite(media.get()), nullptr);
}

// ---- preloader, cancelling, writing ----

// Behind the preloader the body starts at movie frame 2 with scene frame 0;
// frames 0 and 1 hold only the preloader, and a scene whose background
// differs from the body's first frame gets the background character.
TEST(FlashExport, PreloaderFramesComeFirst)
{
    for (const bool preloader : {false, true}) {
        CM_PaletteList palettes;
        CDopeSheetObj one, two;
        one.Initialize(1, UT_String("Red"), &palettes);
        two.Initialize(2, UT_String("Blue"), &palettes);
        one.SetBackgroundColor(VS_RGBA(230, 230, 200, 255)); // not the preloader's white
        two.SetBackgroundColor(VS_RGBA(0, 0, 90, 255));
        SceneBuilder a(1, &one, &palettes), b(2, &two, &palettes);
        a.Drawing("red", 0, 0, 0, 0, CM_Rgba(200, 0, 0, 255), 20, 2);
        b.Drawing("blue", 0, 0, 0, 0, CM_Rgba(0, 0, 200, 255), 20, 2);
        Options o;
        o.preloader = preloader;
        auto e = Export({&one, &two}, o);
        ASSERT_TRUE(e->written);
        const size_t body = preloader ? 2 : 0;
        EXPECT_EQ(e->driver->GetFirstBodyFrame(), int(body));
        ASSERT_EQ(e->frames.size(), body + 4);
        EXPECT_EQ(e->json["header"].toObject()["frameCount"].toInt(), int(body + 4));
        for (size_t f = 0; f < body; ++f)
            EXPECT_TRUE(e->frames[f].empty() || e->frames[f].begin()->first == 1) << "preloader frame " << f;
        const std::vector<QJsonObject> shapes = TagsNamed(e->json, "DefineShape");
        for (size_t f = 0; f < 4; ++f) {
            const DisplayList& list = e->Body(f);
            if (f < 2) {
                ASSERT_EQ(Depths(list), std::vector<int>{1}) << "preloader " << preloader << " frame " << f;
                EXPECT_EQ(FillColours(*Definition(shapes, list.at(1).id)), std::vector<std::string>{"200,0,0"});
            } else {
                ASSERT_EQ(Depths(list), (std::vector<int>{1, 2})) << "preloader " << preloader << " frame " << f;
                EXPECT_EQ(list.at(1).colour["blueAdd"].toInt(), 90) << "the background character";
                EXPECT_EQ(FillColours(*Definition(shapes, list.at(2).id)), std::vector<std::string>{"0,0,200"});
            }
        }
        if (preloader) {
            // The preloader's first frame is intact: its script and bar.
            const QJsonArray tags = e->json["tags"].toArray();
            EXPECT_EQ(tags[0].toObject()["tagName"].toString(), "SetBackgroundColor");
            EXPECT_EQ(tags[1].toObject()["tagName"].toString(), "DoAction");
        }
    }
}

namespace {

// A stream that sounds in every frame up to its stop.
class ConstantMixer : public MMX_SoundTrackDataIterator {
public:
    explicit ConstantMixer(int fps) : m_fps(uint64_t(fps)) {}
    void AddBuffers(const AS_SoundCol&) override {}
    void SetStopFrame(long f) override { m_stop = uint64_t(f) * 22050 / m_fps; }
    void SeekToFrame(long f) override { m_at = uint64_t(f) * 22050 / m_fps; }
    bool Begin(unsigned long, int, int) override { return true; }
    bool FillNextBuffer(void* out, unsigned long& frames) override
    {
        const unsigned long n = m_at < m_stop ? std::min<unsigned long>(frames, m_stop - m_at) : 0;
        std::fill_n(static_cast<short*>(out), size_t(n) * 2, short(3000));
        m_at += n;
        frames = n;
        return n > 0;
    }
    bool GetNextInterrestingFrame(long&) override { return false; }

private:
    uint64_t m_fps, m_at = 0, m_stop = 0;
};

struct ConstantManager : SE_SoundPlayerManagerAbstract {
    bool IsFormatSupported(const UT_String&) override { return true; }
    MMX_SoundTrackDataIterator* CreateSoundTrackDataIterator(bool, unsigned long, int, int, int fps) override
    {
        return new ConstantMixer(fps);
    }
};

struct SilentBuffer : SE_SoundBufferIntrf {
    SilentBuffer() : SE_SoundBufferIntrf(UT_SharedPtr<SE_SoundData>(new SE_SoundData)) {}
    void ComputeWaveForm(UT_Progress*) override {}
    void ComputeFormat() override {}
    bool IsDisplayable() const override { return false; }
    bool GetWaveFormAmplitude(SE_WaveForm&, double, double, double&, bool&) override { return false; }
    long GetSize() const override { return 0; }
};

} // namespace

// Behind a preloader the stream's blocks start with the body at movie frame
// 2; the preloader's frames carry none.
TEST(FlashExport, StreamBlocksFollowThePreloader)
{
    ConstantManager manager;
    SE_SoundPlayerManagerAbstract* previous = SE_SoundPlayerManagerAbstract::m_impl;
    SE_SoundPlayerManagerAbstract::m_impl = &manager;
    for (const bool preloader : {false, true}) {
        flaMovie movie;
        movie.SetFrameRate(24);
        FL_ExportPreloader(movie, preloader);
        FL_SizeReporter sizes(nullptr);
        FL_ExportSound sound(nullptr, movie, sizes);
        sound.SetFirstMovieFrame(FL_FirstBodyFrame(movie));
        SilentBuffer buffer;
        AS_SoundCol col;
        col.emplace_back(&buffer);
        sound.AddStreamedSounds(col);
        sound.ExportAllStreams(3);
        const int body = preloader ? 2 : 0;
        ASSERT_EQ(movie.GetFrameCount(), body + 3);
        for (int f = 0; f < body + 3; ++f)
            EXPECT_EQ(movie.GetFrame(f)->GetStreamedSound() != nullptr, f >= body) << "frame " << f;
        if (preloader) {
            EXPECT_FALSE(movie.GetFrame(0)->GetActions().empty()) << "the preloader is intact";
        }
    }
    SE_SoundPlayerManagerAbstract::m_impl = previous;
}

// Cancelling during either pass leaves a movie whose last frame is the last
// one completed.
TEST(FlashExport, CancellingKeepsTheCompletedFrames)
{
    const struct {
        bool exportPass;
        unsigned limit;
        int frames;
    } cases[] = {{true, 4, 3}, {true, 1, 0}, {true, 10, 9}, {false, 3, 2}, {true, 11, 10}};
    for (const auto& c : cases) {
        SceneBuilder s;
        s.Drawing("a", -100, 0, 0, 0, CM_Rgba(200, 0, 0, 255));
        s.Drawing("b", 100, 0, 0, 0, CM_Rgba(0, 0, 200, 255));
        CancelAt progress(c.exportPass, c.limit);
        Options o;
        o.progress = &progress;
        auto e = Export(s, o);
        ASSERT_TRUE(e->written);
        EXPECT_EQ(e->json["header"].toObject()["frameCount"].toInt(), c.frames)
            << (c.exportPass ? "export" : "preparing") << " pass, cancelled at " << c.limit;
        EXPECT_EQ(int(e->frames.size()), c.frames);
        for (const DisplayList& list : e->frames)
            EXPECT_EQ(list.size(), c.exportPass ? 2u : 0u) << "every kept frame is complete";
    }
}

// Compression is kept only when it makes the file smaller; the size report's
// header names the file, its bytes, the camera size and the rate either way.
TEST(FlashExport, CompressionAndTheReportHeader)
{
    const struct {
        int frames;
        bool compressed;
    } cases[] = {{60, true}, {0, false}};
    for (const auto& c : cases) {
        SceneBuilder s;
        if (c.frames > 0)
            for (int i = 0; i < 6; ++i)
                s.Drawing("d", i * 50.0, 0, 0, 0, CM_Rgba(200, 0, 0, 255), 20, c.frames);
        Options o;
        o.compression = true;
        auto e = Export(s, o);
        ASSERT_TRUE(e->written);
        QFile file(e->path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(bytes.left(3), c.compressed ? "CWS" : "FWS") << c.frames;
        EXPECT_EQ(e->driver->GetCompression(), c.compressed);
        const FL_SizeReporter& r = e->driver->GetSizeReporter();
        const unsigned total = r.GetTotalSize() / 8;
        if (!c.compressed) {
            EXPECT_EQ(int(total), bytes.size());
        }
        const std::string expected = "Export report for " + e->path.toStdString() +
                                     "\nTotal size: " + std::to_string(total) +
                                     " bytes\nCamera size: 640 x 480 pixels\nFrame rate: 24 fps\r\n";
        EXPECT_EQ(r.GetHeader().utf8(), expected);
    }
}

// A file that cannot be written gives false, its cause and a message naming
// it, and no header.
TEST(FlashExport, WriteFailuresAreReported)
{
    QTemporaryDir folder;
    const QString readOnly = folder.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ::chmod(QFile::encodeName(readOnly).constData(), 0555);
    struct Case {
        QString path;
        FL_FlashExport::WriteResult result;
    };
    std::vector<Case> cases = {
        {"/dev/full", FL_FlashExport::WriteResult::kWriteFailed},
        {folder.filePath("missing/movie.swf"), FL_FlashExport::WriteResult::kFolderNotWritable},
    };
    // The superuser writes in a read-only folder.
    if (::geteuid() != 0)
        cases.push_back({readOnly + "/movie.swf", FL_FlashExport::WriteResult::kFolderNotWritable});
    for (const Case& c : cases) {
        SceneBuilder s;
        s.Drawing("a");
        Messages messages;
        UT_MsgHandlerSetter handler(&messages);
        auto e = Export({&s.Scene()}, {}, c.path);
        ASSERT_EQ(messages.shown.size(), 1u) << "shown once through the gateway";
        EXPECT_NE(messages.shown[0].find(c.path.toStdString()), std::string::npos) << messages.shown[0];
        EXPECT_FALSE(e->written) << c.path.toStdString();
        EXPECT_EQ(e->driver->GetWriteResult(), c.result) << c.path.toStdString();
        EXPECT_NE(e->driver->GetError().utf8().find(c.path.toStdString()), std::string::npos)
            << e->driver->GetError().utf8();
        EXPECT_EQ(e->driver->GetSizeReporter().GetHeader().utf8(), "No Header");
        EXPECT_EQ(e->driver->GetMovie(), nullptr) << "released either way";
    }
    ::chmod(QFile::encodeName(readOnly).constData(), 0755);
}

// A scene longer than an SWF movie's header can count: the export is
// refused with a message that says why, no file is left, and the header
// never carries a wrapped count.
TEST(FlashExport, AMovieLongerThanTheFormatCountsIsRefusedWithAMessage)
{
    SceneBuilder s;
    s.Drawing("a", 0, 0, 0, 0, CM_Rgba(200, 0, 0, 255), 100, 65536);
    Messages messages;
    UT_MsgHandlerSetter handler(&messages);
    auto e = Export(s);
    EXPECT_FALSE(e->written);
    EXPECT_FALSE(QFile::exists(e->path));
    EXPECT_EQ(e->driver->GetWriteResult(), FL_FlashExport::WriteResult::kFailed);
    ASSERT_EQ(messages.shown.size(), 1u) << "shown once through the gateway";
    EXPECT_NE(messages.shown[0].find("65536 frames"), std::string::npos) << messages.shown[0];
    EXPECT_NE(messages.shown[0].find("at most 65535"), std::string::npos) << messages.shown[0];
    EXPECT_NE(messages.shown[0].find(e->path.toStdString()), std::string::npos) << messages.shown[0];
}

// ---- the look ----

namespace {

} // namespace

// Every frame of a scene seen through its camera (painted art, a bitmap, a
// peg moving its drawing, a drawing changing) drawn from the movie agrees
// with the frame renderer's own picture of the same frame.
TEST(FlashExport, FramesLookLikeTheFrameRenderer)
{
    SceneBuilder s;
    AS_CameraLevelObj* camera = s.Camera("camera");
    s.Scene().SetCurrentCamera(camera);
    s.Scene().SetBackgroundColor(VS_RGBA(255, 255, 255, 255));
    auto picture = std::make_unique<BM_PixelMap<BM_PixelRgb24>>(96, 64);
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 96; ++x)
            picture->SetPixelAt(x, y, BM_PixelRgb24{static_cast<unsigned char>(x * 2), 90, static_cast<unsigned char>(y * 3)});
    auto* bitmap = AS_BitmapLevelObj::BuildLevel(UT_String("photo"), DopeSheetLevelId(500));
    const DopeSheetDrawingId photo = bitmap->CreateDrawing();
    bitmap->GetDrawing(photo)->SetDrawingObj(new GR_BitmapDrawingObj(new BM_VZTBitmap(picture.release())));
    bitmap->SetCellDrawingId(photo, 0, 6);
    bitmap->SetOffsetEW(-900);
    bitmap->SetOffsetNS(500);
    s.Scene().AddLevel(bitmap, false);
    s.Drawing("still", 700, -400, 0, 0, CM_Rgba(0, 0, 200, 255), 250, 6);
    AS_VectorGraphicLevelObj* changing = s.Drawing("changing", -700, -500, 0, 0, CM_Rgba(0, 160, 0, 255), 200, 3);
    {
        // Frames 3 to 5 show a larger drawing.
        CGraphicOps ops;
        const DopeSheetDrawingId big = changing->CreateDrawing();
        auto* drawing = new GR_VectorDrawingObj;
        rt::AddPaintedSquare(*drawing, 400, s.Colour(CM_Rgba(0, 160, 0, 255)), ops);
        changing->GetDrawing(big)->SetDrawingObj(drawing);
        changing->SetCellDrawingId(big, 3, 3);
    }
    AS_PegLevelObj* peg = s.Peg("mover");
    s.Parent(s.Drawing("moved", 0, 0, 0, 0, CM_Rgba(220, 30, 30, 255), 300, 6), peg);
    double end = 9;
    peg->GetPegCommon()->GetPegMotionPath()->MovePoint(1, C3DPoint(1200, 600, 0), end);

    auto e = Export(s);
    ASSERT_TRUE(e->written);
    ASSERT_EQ(e->frames.size(), 6u);
    // Antialiasing and the JPEG differ a little; a misplaced, missing or
    // miscoloured element costs far more.
    ExpectFramesLookLikeTheRenderer(*e, s.Scene(), 6, 28.0, "painted art, a bitmap, a moving peg");
}

namespace {

// A square of side 2·half centred on (x, y), drawn through the edit facade
// with its outline of the line type (a thin line draws nothing), the inside
// painted with fill.
void PaintedSquare(GR_VectorDrawingObj& drawing, double x, double y, double half, UT_SharedPtr<GR_Color> fill,
                   int lineType = GR_LineStyle::ThinLine, long long lineColour = 0, float thickness = 1.0f)
{
    CGraphicOps ops;
    GR_DrawingAccess access(&ops);
    access.SetCurrentDrawing(&drawing);
    GR_Layer* layer = rt::AddLayer(drawing);
    GR_StrokeData data;
    for (const GR_Point2d& p : std::vector<GR_Point2d>{
             {x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}, {x - half, y - half}})
        data.Append(p, true);
    data.SetLineStyle(GR_LineStyle(GR_LineStyle::LineType(lineType), CM_ColorId_t(lineColour), thickness, true));
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(data, layer);
    access.EndOperations(true);
    if (const GR_Contour* face = rt::FaceAt(layer, GR_Point2d(x, y)))
        access.SetContourColor(const_cast<GR_Contour*>(face), fill);
}

UT_SharedPtr<GR_Color> Paint(const CM_Color* colour, double scale = 1.0, double x = 0, double y = 0)
{
    GR_Matrix2x3 m = GR_Matrix2x3::CreateScale(GR_Vector2d(scale, scale));
    m.e = x;
    m.f = y;
    return GR_Color::CreateWith(colour->GetColorId(), m);
}

// One look case: a scene built in memory and the frames to compare.
struct LookCase {
    const char* what;
    size_t frames;
    std::function<void(SceneBuilder&, st::MediaDrop&)> build;
};

} // namespace

// Every frame of reference scenes drawn from the movie agrees with the frame
// renderer's picture of the same frame: gradients, a texture, pencil lines,
// text, a camera move, colour transforms, drop shadows, a clip, a media link
// exported as a sprite and flattened groups (painted art, a bitmap and a
// moving peg are in FramesLookLikeTheFrameRenderer).
TEST(FlashExport, ReferenceScenesLookLikeTheFrameRenderer)
{
    const LookCase cases[] = {
        {"gradients, a texture and pencil lines", 1,
         [](SceneBuilder& s, st::MediaDrop&) {
             CM_Palette* palette = s.Palettes()->CreateNewPalette(UT_String("Ramps"), UT_String("s"));
             const CM_Rgba yellow(250, 220, 0, 255), blue(0, 40, 220, 255), black(10, 10, 10, 255);
             CM_Color* linear = rt::AddColour(palette, yellow, CM_Color::LinearGradient, &blue);
             CM_Color* radial = rt::AddColour(palette, CM_Rgba(255, 255, 255, 255), CM_Color::RadialGradient, &black);
             QImage image(16, 16, QImage::Format_RGB32);
             for (int y = 0; y < 16; ++y)
                 for (int x = 0; x < 16; ++x)
                     image.setPixel(x, y, qRgb(40 + x * 12, 150, 40 + y * 12));
             auto* texture = new CM_Texture(palette->GetCurrentStyleId(), UT_String("Weave"), image, true, 9001);
             palette->AddColor(texture);
             CM_Color* ink = s.Colour(CM_Rgba(120, 0, 90, 255));
             auto* drawing = new GR_VectorDrawingObj;
             PaintedSquare(*drawing, -1200, 500, 500, Paint(linear, 1000, -1200, 500));
             PaintedSquare(*drawing, 1200, 500, 500, Paint(radial, 500, 1200, 500));
             PaintedSquare(*drawing, 0, -700, 500, GR_Color::CreateWith(texture->GetColorId(),
                                                                        GR_Matrix2x3::CreateScale(GR_Vector2d(60, 60))),
                           4, ink->GetColorId().Value(), 12.0f);
             LevelOf(s, "art", drawing, 0, 0, 1);
         }},
        {"text over painted art", 1,
         [](SceneBuilder& s, st::MediaDrop&) {
             s.Drawing("under", 0, 0, 0, 0, CM_Rgba(230, 200, 160, 255), 900, 1);
             auto* drawing = new GR_VectorDrawingObj;
             PaintedSquare(*drawing, 0, -600, 300, Paint(s.Colour(CM_Rgba(0, 120, 60, 255))));
             ASSERT_TRUE(AddText(*drawing, "Vorl AV", s.Colour(CM_Rgba(30, 30, 140, 255)), 96))
                 << "DejaVu Sans (fonts-dejavu-core) is needed";
             LevelOf(s, "words", drawing, -800, 200, 1);
         }},
        {"a camera moving on a peg", 3,
         [](SceneBuilder& s, st::MediaDrop&) {
             AS_CameraLevelObj* camera = s.Camera("camera");
             s.Scene().SetCurrentCamera(camera);
             AS_PegLevelObj* dolly = s.Peg("dolly");
             s.Parent(camera, dolly);
             double end = 2;
             dolly->GetPegCommon()->GetPegMotionPath()->MovePoint(1, C3DPoint(600, 300, 0), end);
             s.Drawing("left", -900, 0, 0, 0, CM_Rgba(200, 0, 0, 255), 300, 3);
             s.Drawing("right", 900, 300, 0, 0, CM_Rgba(0, 0, 200, 255), 300, 3);
         }},
        {"colour transforms, one flattened", 1,
         [](SceneBuilder& s, st::MediaDrop&) {
             AS_EffectLevel* tint = s.Effect("tint", Tint(0.5f, 100.0f, false));
             s.Parent(s.Drawing("a", -1400, 0, 0, 0, CM_Rgba(40, 200, 40, 255), 300, 1), tint);
             s.Parent(s.Drawing("b", -600, 0, 0, 0, CM_Rgba(40, 40, 200, 255), 300, 1), tint);
             AS_EffectLevel* flat = s.Effect("flat", Tint(0.25f, 150.0f, true));
             s.Parent(s.Drawing("c", 600, 0, 0, 0, CM_Rgba(40, 200, 200, 255), 300, 1), flat);
             s.Parent(s.Drawing("d", 1400, 0, 0, 0, CM_Rgba(200, 200, 40, 255), 300, 1), flat);
         }},
        {"drop shadows, shown and hiding", 1,
         [](SceneBuilder& s, st::MediaDrop&) {
             for (const bool hide : {false, true}) {
                 auto* shadow = new FX_DropShadow;
                 shadow->m_hideElements = hide;
                 shadow->m_color = 0x402010;
                 shadow->m_opacity = 0.6f;
                 AS_EffectLevel* group = s.Effect(hide ? "hidden" : "shown", shadow);
                 const double x = hide ? 900 : -900;
                 s.Parent(s.Drawing("m", x, 0, 0, 0, CM_Rgba(0, 180, 220, 255), 350, 1), group);
             }
         }},
        {"a clip matte", 1,
         [](SceneBuilder& s, st::MediaDrop&) {
             AS_EffectLevel* clip = s.Effect("clip", new FX_ClipEffect);
             AS_ParamGroupLevel* matteGroup = s.Param("matte group");
             s.Parent(matteGroup, clip);
             s.Parent(s.Drawing("matte", 0, 0, 0, 0, CM_Rgba(0, 0, 0, 255), 700, 1), matteGroup);
             s.Parent(s.Drawing("cut", 600, 400, 0, 0, CM_Rgba(200, 0, 0, 255), 800, 1), clip);
             s.Drawing("free", -1500, -900, 0, 0, CM_Rgba(0, 150, 0, 255), 300, 1);
         }},
        {"a media link shown once, flattened", 3,
         [](SceneBuilder& s, st::MediaDrop& drop) {
             AS_MediaObj* media = drop.Media("walk", 2147483000, [](SceneBuilder& m) {
                 m.Drawing("walker", -600, 0, 0, 0, CM_Rgba(0, 0, 200, 255), 250, 4);
             });
             AS_MediaLinkLevelObj* link = s.Link("link", nullptr);
             link->SetSequences({AS_MediaSequence(media, 0, 3, 0)});
             s.Drawing("stage", 0, -900, 0, 0, CM_Rgba(120, 120, 120, 255), 300, 3);
         }},
        {"a media link shown twice, as one sprite", 6,
         [](SceneBuilder& s, st::MediaDrop& drop) {
             AS_MediaObj* media = drop.Media("walk", 2147483000, [](SceneBuilder& m) {
                 AS_VectorGraphicLevelObj* walker = m.Drawing("walker", -600, 0, 0, 0, CM_Rgba(0, 0, 200, 255), 250, 4);
                 // Frames 2 and 3 of the media show another drawing.
                 const DopeSheetDrawingId other = walker->CreateDrawing();
                 auto* drawing = new GR_VectorDrawingObj;
                 PaintedSquare(*drawing, 600, 0, 250, Paint(m.Colour(CM_Rgba(220, 120, 0, 255))));
                 walker->GetDrawing(other)->SetDrawingObj(drawing);
                 walker->SetCellDrawingId(other, 2, 2);
             });
             AS_MediaLinkLevelObj* link = s.Link("link", nullptr);
             link->SetSequences({AS_MediaSequence(media, 0, 2, 0), AS_MediaSequence(media, 3, 6, 1)});
             s.Drawing("stage", 0, -900, 0, 0, CM_Rgba(120, 120, 120, 255), 300, 6);
         }},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.what);
        st::MediaDrop drop;
        SceneBuilder s;
        s.Scene().SetBackgroundColor(VS_RGBA(255, 255, 255, 255));
        c.build(s, drop);
        if (HasFatalFailure())
            return;
        auto e = Export(s);
        ASSERT_TRUE(e->written);
        ASSERT_EQ(e->frames.size(), c.frames);
        ExpectFramesLookLikeTheRenderer(*e, s.Scene(), c.frames, 28.0, c.what);
    }
}
