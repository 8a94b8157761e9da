/*
 * Records display lists on a TraceCanvas, replays them and compares the logged calls and captured
 * shapes. Draw walks the records in order, and its pass mask, view box and colour transform decide
 * what reaches the canvas. Lists can refer to other shaders by id through the process-wide
 * VS_CanvasObjManager, so tests that fill this cache remove their ids at the end. Further cases
 * cover recolouring by key, growth of the record stream, and cache lookup by scale. Recording must
 * be closed with End before the list can be drawn.
 */
#include "TraceCanvas.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
const VS_RGBA kRed(255, 0, 0, 255);
const VS_RGBA kGreen(0, 255, 0, 255);
const VS_RGBA kBlue(0, 0, 255, 255);
const VS_Vector kViewMin(-10, -10, 0);
const VS_Vector kViewMax(10, 10, 0);

// Emits one right triangle with legs of length 1 and its corner at (x, 0). A null colour leaves
// the triangle to the canvas's current colour. A given colour is added after the first vertex, and
// a list with one colour per vertex fills the other two places from it.
void Triangle(VS_CanvasObjBuilder& b, float x, const VS_RGBA* colour)
{
    b.BeginTriangleList();
    b.AddVertice(VS_Vector(x, 0, 0));
    if (colour)
        b.AddColor(*colour);
    b.AddVertice(VS_Vector(x + 1, 0, 0));
    b.AddVertice(VS_Vector(x, 1, 0));
    b.EndObject();
}

// Adds (10, 10, 10, 0) to every colour; with references, adds the reference
// to red instead.
class AddTransform : public VS_ColorTransform {
public:
    // The mode is fixed for the object's life and is also what NeedReference reports, so Draw
    // chooses its way of calling the transform from it.
    explicit AddTransform(bool byReference) : m_byReference(byReference) {}
    bool ShadeTexture() const override { return false; }
    void ApplyColorTransform(const_iterator begin, const_iterator end, iterator out) override
    {
        // The range form goes through the virtual single-colour form. A subclass therefore changes
        // both by overriding just that one, and calls counts colours, not ranges.
        for (; begin != end; ++begin, ++out)
            *out = ApplyColorTransform(*begin);
    }
    VS_RGBA ApplyColorTransform(const VS_RGBA& c) override
    {
        ++calls;
        // The reference is cut to eight bits to fit into red, so a test can recognise only ids
        // below 256 in a drawn colour.
        if (m_byReference)
            return VS_RGBA(static_cast<unsigned char>(m_reference), c.green, c.blue, c.alpha);
        return VS_RGBA(c.red + 10, c.green + 10, c.blue + 10, c.alpha);
    }
    bool NeedReference() override { return m_byReference; }
    void SetReference(unsigned id) override
    {
        m_reference = id;
        references.push_back(id);
    }
    int GetColorId() override { return 0; }

    std::vector<unsigned> references;
    int calls = 0;

private:
    bool m_byReference;
    unsigned m_reference = 0;
};

// Removes a test's ids from the shared cache when the test ends, also when a failed ASSERT returns
// early. Without it, entries would live on into later tests, because the manager is a single
// instance for the process.
class CacheGuard {
public:
    explicit CacheGuard(std::vector<int> ids) : m_ids(std::move(ids)) {}
    ~CacheGuard()
    {
        for (int id : m_ids)
            VS_CanvasObjManager::Instance().DestroyAllCanvasObj(VS_CanvasObjIdFriend::CreateCanvasObjId(id));
    }

private:
    std::vector<int> m_ids;
};

VS_CanvasObjId Id(int i)
{
    return VS_CanvasObjIdFriend::CreateCanvasObjId(i);
}

// A shader that logs its draws on the canvas.
class LogShader : public VS_Shader {
public:
    // Logs the cull flag, the box and the pass mask it receives, so a test can see what a caller
    // passed on. The transform is ignored.
    void Draw(CGraphicOps& ops, VS_ColorTransform*, bool cull, const VS_Vector& min, const VS_Vector& max,
              unsigned char passMask) override
    {
        // The cast is unchecked, so this shader may only be drawn with ops whose visual canvas is
        // a TraceCanvas.
        auto* canvas = static_cast<TraceCanvas*>(VS_RendPart::VisualCanvas(ops));
        canvas->Log("LogShader " + std::to_string(cull) + " " + Str(min) + " " + Str(max) + " " +
                    std::to_string(passMask));
    }
    bool GetStencilRegion(const VS_Vector&, const VS_Vector&, VS_Vector&, VS_Vector&) const override
    {
        return true;
    }
    unsigned UsedMemory() const override { return 1; }
};
} // namespace

TEST(DisplayList, ReplayRunsEveryRecord)
{
    TraceCanvas canvas;
    TraceOps ops(&canvas);
    VS_Matrix m;
    m.TranslateMatrix(1, 2, 3);
    canvas.Begin(false);
    canvas.PushMatrix();
    canvas.AddModelMatrix(m);
    canvas.SetDepthTest(VS_CanvasObjBuilder::DepthAlways);
    canvas.SetTransparency(false);
    canvas.SetLineWidth(2.5f);
    canvas.SetPointSize(3);
    canvas.SetSmoothing(true);
    canvas.SetBlendMode(VS_CanvasObjBuilder::BlendAlphaMultiply);
    canvas.AddColor(kRed);
    Triangle(canvas, 0, nullptr);
    canvas.BeginPath();
    canvas.AddVertice(VS_Vector(0, 0, 0));
    canvas.AddVertice(VS_Vector(1, 1, 0));
    canvas.EndObject();
    canvas.AddEllipse(VS_Vector(0, 0, 0), VS_Vector(2, 1, 0));
    canvas.SetFillColor(kGreen);
    canvas.SetStrokeColor(kBlue);
    canvas.FillAndStrokePath();
    canvas.PopMatrix();
    std::unique_ptr<VS_CanvasObj> list(canvas.End());
    EXPECT_TRUE(canvas.calls.empty());

    list->Draw(ops, nullptr, false, kViewMin, kViewMax, 1);
    // SetArray covers the whole list before the first record runs: three triangle vertices plus
    // two path vertices make 5. The path then draws 2 vertices from start 3. PushMatrix leaves no
    // line of its own, while PopMatrix shows up as the two matrix calls near the end.
    std::vector<std::string> expected = {
        "SetSmoothShading 0",
        "SetArray 5 255,0,0,255",
        "SetModelMatrixImpl", // AddModelMatrix
        "SetDepthTestImpl 4",
        "SetTransparencyImpl 0",
        "SetLineWidthImpl 2.500000",
        "SetPointSizeImpl 3.000000",
        "SetSmoothingImpl 1",
        "SetBlendModeImpl 3",
        "SetColor 255,0,0,255",
        "RenderVertices 28 3 0",
        "RenderVertices 37 2 3",
        "AddEllipseImpl 0,0,0 2,1,0",
        "SetFillColorImpl 0,255,0,255",
        "SetStrokeColorImpl 0,0,255,255",
        "FillAndStrokePathImpl",
        "SetModelMatrixImpl", // PopMatrix
        "SetProjectionMatrixImpl",
        "ClearArrays",
    };
    EXPECT_EQ(canvas.calls, expected);
    // The translation was recorded between push and pop, so replay must leave the canvas's model
    // matrix as it found it.
    EXPECT_EQ(canvas.Model(), VS_Matrix::CreateIdentity());

    // Culled, the ellipse never runs and shapes outside the view are skipped.
    canvas.calls.clear();
    list->Draw(ops, nullptr, true, VS_Vector(5, 5, 0), VS_Vector(6, 6, 0), 1);
    EXPECT_EQ(canvas.CountPrefix("RenderVertices"), 0u);
    EXPECT_EQ(canvas.CountPrefix("AddEllipseImpl"), 0u);
    canvas.calls.clear();
    // The triangle and the path both span 0 to 1 in x and y, so they overlap a region that starts
    // at 0.5, and both are drawn again.
    list->Draw(ops, nullptr, true, VS_Vector(0.5f, 0.5f, 0), VS_Vector(6, 6, 0), 1);
    EXPECT_EQ(canvas.CountPrefix("RenderVertices"), 2u);
}

TEST(DisplayList, PassBitsSelectFlatObjectsAndMasks)
{
    TraceCanvas canvas;
    TraceOps ops(&canvas);
    canvas.Begin(false);
    // The last argument is a bit mask: an object runs when it shares a bit with the mask given to
    // Draw. This one has bit 2 and is left out of pass 1.
    canvas.BeginFlatObject(kViewMin, kViewMax, 1, 2); // picking only
    Triangle(canvas, 0, &kRed);
    // The mask 7 would match pass 1, but the skipped parent jumps over this record, so its own
    // mask is never looked at.
    canvas.BeginFlatObject(kViewMin, kViewMax, 2, 7); // nested: skipped with its parent
    Triangle(canvas, 1, &kGreen);
    canvas.EndFlatObject();
    canvas.EndFlatObject();
    canvas.BeginFlatObject(kViewMin, kViewMax, 3, 1);
    canvas.BeginClippingMask(false, 1);
    Triangle(canvas, 2, &kBlue);
    canvas.EndClippingMask(1);
    canvas.ClearClippingMask(kViewMin, kViewMax, 1);
    canvas.EndFlatObject();
    std::unique_ptr<VS_CanvasObj> list(canvas.End());

    // The end position of the first flat object points at its own end record.
    const auto* first = list->RecordAt<VS_Record::BeginFlatObject>(0);
    // The end position is what lets Draw jump over a skipped object in one step. It names the end
    // record itself, and the next primitive starts one record length of tag 2 later.
    EXPECT_EQ(list->TagAt(first->endPos), 2u);
    EXPECT_EQ(list->NextPrimitive(first->endPos), first->endPos + VS_Record::Length(2));

    canvas.drawn.clear();
    list->Draw(ops, nullptr, false, kViewMin, kViewMax, 1);
    // Pass 1 skips the first object with its nested one and reaches just the third, whose blue
    // triangle is drawn between the clipping mask calls.
    ASSERT_EQ(canvas.drawn.size(), 1u);
    EXPECT_EQ(canvas.drawn[0].colours[0], kBlue);
    EXPECT_TRUE(canvas.Has("BeginClippingMaskImpl 0"));

    canvas.drawn.clear();
    canvas.calls.clear();
    list->Draw(ops, nullptr, false, kViewMin, kViewMax, 2);
    // Pass 2 opens the first object and then the nested one, since 7 contains 2. The third object
    // has mask 1 and is skipped together with its clipping mask.
    ASSERT_EQ(canvas.drawn.size(), 2u);
    EXPECT_EQ(canvas.drawn[0].colours[0], kRed);
    EXPECT_EQ(canvas.drawn[1].colours[0], kGreen);
    EXPECT_FALSE(canvas.Has("BeginClippingMaskImpl 0")) << "masks carry bit 1 only";

    // A flat object outside the view is culled with everything inside.
    canvas.Begin(false);
    // The box from 5 to 6 lies inside the region handed to Draw, which reaches 10, and culling is
    // off there. It is rejected because it lies outside the canvas's own view from -1 to 1. The
    // triangle inside it would be visible by itself, so its absence shows that the whole object
    // was skipped.
    canvas.BeginFlatObject(VS_Vector(5, 5, 0), VS_Vector(6, 6, 0), 4, 255);
    Triangle(canvas, 0, &kRed);
    canvas.EndFlatObject();
    Triangle(canvas, 0, &kGreen);
    std::unique_ptr<VS_CanvasObj> culled(canvas.End());
    canvas.drawn.clear();
    culled->Draw(ops, nullptr, false, kViewMin, kViewMax, 255);
    ASSERT_EQ(canvas.drawn.size(), 1u);
    EXPECT_EQ(canvas.drawn[0].colours[0], kGreen);
}

TEST(DisplayList, TransformsPlainAndByReference)
{
    TraceCanvas canvas;
    TraceOps ops(&canvas);
    canvas.Begin(true);
    // The third argument, 40, is the reference that the by-reference transform receives for shapes
    // inside this object.
    canvas.BeginFlatObject(kViewMin, kViewMax, 40, 255);
    canvas.BeginTriangleList();
    canvas.AddVertice(VS_Vector(0, 0, 0));
    canvas.AddColor(VS_RGBA(1, 2, 3, 255));
    canvas.AddVertice(VS_Vector(1, 0, 0));
    canvas.AddColor(VS_RGBA(4, 5, 6, 255));
    canvas.AddVertice(VS_Vector(0, 1, 0));
    canvas.AddColor(VS_RGBA(7, 8, 9, 255));
    canvas.EndObject();
    canvas.EndFlatObject();
    Triangle(canvas, 3, &kGreen);
    std::unique_ptr<VS_CanvasObj> list(canvas.End());

    AddTransform plain(false);
    canvas.drawn.clear();
    // The plain transform handles each colour separately, so (1, 2, 3) becomes (11, 12, 13) and
    // the three vertices keep different colours.
    list->Draw(ops, &plain, false, kViewMin, kViewMax, 1);
    ASSERT_EQ(canvas.drawn.size(), 2u);
    EXPECT_EQ(canvas.drawn[0].colours, (std::vector<VS_RGBA>{VS_RGBA(11, 12, 13, 255), VS_RGBA(14, 15, 16, 255),
                                                             VS_RGBA(17, 18, 19, 255)}));
    EXPECT_EQ(list->Colours()[0], VS_RGBA(1, 2, 3, 255)) << "the list's own colours stay";

    // By reference: each primitive takes the transform of its first colour,
    // under the reference of its flat object (0 outside any).
    AddTransform byRef(true);
    canvas.drawn.clear();
    list->Draw(ops, &byRef, false, kViewMin, kViewMax, 1);
    ASSERT_EQ(canvas.drawn.size(), 2u);
    const VS_RGBA first(40, 2, 3, 255);
    // The first colour (1, 2, 3) under reference 40 gives (40, 2, 3), and this one result fills
    // the three vertices. The other two colours of the triangle are not transformed.
    EXPECT_EQ(canvas.drawn[0].colours, (std::vector<VS_RGBA>{first, first, first}));
    // This triangle lies after the end of the flat object, so the reference must be back at 0. A
    // leftover 40 would show up in red.
    EXPECT_EQ(canvas.drawn[1].colours[0], VS_RGBA(0, 255, 0, 255));
    EXPECT_EQ(canvas.drawn[1].colours[1], VS_RGBA(0, 255, 0, 255));
    // One call per primitive: two shapes were drawn, although they have six vertices between them.
    EXPECT_EQ(byRef.calls, 2);

    // With the swap flag, a plain transform sees red-first colours.
    TraceCanvas swapped(true);
    TraceOps swappedOps(&swapped);
    swapped.Begin(false);
    swapped.BeginTriangleList();
    swapped.AddColor(VS_RGBA(1, 2, 250, 255)); // stored as (250, 2, 1)
    swapped.AddVertice(VS_Vector(0, 0, 0));
    swapped.AddVertice(VS_Vector(1, 0, 0));
    swapped.AddVertice(VS_Vector(0, 1, 0));
    swapped.EndObject();
    std::unique_ptr<VS_CanvasObj> swappedList(swapped.End());
    // Overriding one overload hides the inherited range form, so the using declaration brings it
    // back into scope. That form then reaches this override through the virtual call.
    struct RedOnly : AddTransform {
        RedOnly() : AddTransform(false) {}
        VS_RGBA ApplyColorTransform(const VS_RGBA& c) override { return VS_RGBA(c.red, 0, 0, c.alpha); }
        using AddTransform::ApplyColorTransform;
    } redOnly;
    swappedList->Draw(swappedOps, &redOnly, false, kViewMin, kViewMax, 1);
    // The stored (250, 2, 1) is turned back to (1, 2, 250) for the transform, which keeps red and
    // returns (1, 0, 0). Turned round again for the canvas, this is (0, 0, 1). Without the
    // exchange, the result would have been (250, 0, 0).
    EXPECT_EQ(swapped.drawn[0].colours[0], VS_RGBA(0, 0, 1, 255));
}

TEST(DisplayList, NestedReferencesAndColourRefs)
{
    TraceCanvas canvas;
    TraceOps ops(&canvas);
    // Fresh ids keep this test from meeting entries that other code has put into the shared cache.
    const int inner = VS_CanvasObjIdFriend::GetUniqueId();
    const int missing = VS_CanvasObjIdFriend::GetUniqueId();
    const int self = VS_CanvasObjIdFriend::GetUniqueId();
    const int shaderId = VS_CanvasObjIdFriend::GetUniqueId();
    CacheGuard guard({inner, missing, self, shaderId});

    canvas.Begin(false);
    canvas.BeginFlatObject(kViewMin, kViewMax, 1, 1);
    Triangle(canvas, 0, &kBlue);
    canvas.EndFlatObject();
    canvas.BeginFlatObject(kViewMin, kViewMax, 2, 2); // not drawn through a reference (pass 9)
    Triangle(canvas, 0, &kRed);
    canvas.EndFlatObject();
    // End gives up ownership of the raw list and the smart pointer takes it at once, so the cache
    // can keep the list after the canvas has started a new recording.
    VS_CanvasObjManager::Instance().AddCanvasObj(Id(inner), SmPtr<VS_Shader>(canvas.End()), 0.0f);

    canvas.Begin(false);
    canvas.CanvasObjRef(Id(missing), kViewMin, kViewMax);
    canvas.CanvasObjRef(Id(inner), kViewMin, kViewMax);
    // The list refers to the very id under which it is stored next. Replay has to notice that it
    // is already drawing this list, or it would never end.
    canvas.CanvasObjRef(Id(self), kViewMin, kViewMax);
    Triangle(canvas, 0, &kGreen);
    VS_CanvasObjManager::Instance().AddCanvasObj(Id(self), SmPtr<VS_Shader>(canvas.End()), 0.0f);

    SmPtr<VS_Shader> outer = VS_CanvasObjManager::Instance().GetCanvasObj(Id(self), 0.0f, 2.0f);
    ASSERT_TRUE(outer);
    canvas.drawn.clear();
    // The outer pass is 2, yet the inner list is drawn with pass 9. That is 8 + 1, so its blue
    // object with mask 1 runs and its red object with mask 2 does not. The green triangle lies
    // outside any flat object and is drawn without a mask test.
    outer->Draw(ops, nullptr, false, kViewMin, kViewMax, 2);
    ASSERT_EQ(canvas.drawn.size(), 2u) << "the missing id draws nothing, the self reference is not followed";
    EXPECT_EQ(canvas.drawn[0].colours[0], kBlue);
    EXPECT_EQ(canvas.drawn[1].colours[0], kGreen);

    // A colour reference with bit 16 draws the cached shader through the stencil.
    VS_CanvasObjManager::Instance().AddCanvasObj(Id(shaderId), SmPtr<VS_Shader>(new LogShader), 0.0f);
    VS_Matrix place;
    place.TranslateMatrix(3, 0, 0);
    canvas.Begin(false);
    canvas.BeginColorRef(VS_Vector(0, 0, 0), VS_Vector(1, 1, 0), Id(shaderId), kRed, place);
    Triangle(canvas, 0, &kRed);
    canvas.EndColorRef();
    std::unique_ptr<VS_CanvasObj> refList(canvas.End());
    // The colour of the reference is recorded before the triangle inside it, so it sits at index 0
    // of the list's colours.
    EXPECT_EQ(refList->RecordAt<VS_Record::BeginColorRef>(0)->colourIndex, 0u);
    canvas.calls.clear();
    // The mask 17 is 16 + 1: bit 16 selects the stencil way, and the whole value is passed on to
    // the cached shader.
    refList->Draw(ops, nullptr, false, kViewMin, kViewMax, 17);
    EXPECT_TRUE(canvas.Has("BeginStencil 1 shader 0,0,0 1,1,0"));
    // The shader receives the box of the reference, not the larger one given to Draw, and culling
    // is on although Draw was called with it off.
    EXPECT_TRUE(canvas.Has("LogShader 1 0,0,0 1,1,0 17"));
    EXPECT_EQ(canvas.GetColorRefId(), Id(shaderId));
    // Positions in the log prove the order. The shape must be fully marked before the shader fills
    // it, and the stencil may be cleared only after that, or the shader would have nothing to
    // limit it.
    std::size_t stencil = 0, shade = 0, clear = 0;
    for (std::size_t i = 0; i < canvas.calls.size(); ++i) {
        if (canvas.calls[i] == "EndStencil")
            stencil = i;
        if (canvas.calls[i].rfind("LogShader", 0) == 0)
            shade = i;
        if (canvas.calls[i] == "ClearStencil")
            clear = i;
    }
    EXPECT_LT(stencil, shade);
    EXPECT_LT(shade, clear);
    EXPECT_TRUE(canvas.GetStencilModes().empty());

    // Without bit 16 the plain colour is remembered and no stencil is used.
    canvas.calls.clear();
    refList->Draw(ops, nullptr, false, kViewMin, kViewMax, 1);
    EXPECT_EQ(canvas.CountPrefix("BeginStencil"), 0u);
    EXPECT_EQ(canvas.GetColorRefColour(), kRed);
    // An id of 0 means that no shader is attached. It must replace the id remembered from the
    // previous draw, or later code would go on using the old shader.
    EXPECT_EQ(VS_CanvasObjIdFriend::GetId(canvas.GetColorRefId()), 0);
}

TEST(DisplayList, Recolouring)
{
    TraceCanvas canvas;
    canvas.Begin(true);
    canvas.BeginFlatObject(kViewMin, kViewMax, 5, 255);
    Triangle(canvas, 0, &kRed);
    // Object 6 lies inside object 5 and has no entry in the list of new colours, so it shows how
    // far the entry of the outer object reaches.
    canvas.BeginFlatObject(kViewMin, kViewMax, 6, 255);
    Triangle(canvas, 0, &kRed);
    canvas.BeginColorRef(kViewMin, kViewMax, Id(0), kRed, VS_Matrix::CreateIdentity());
    canvas.BeginIndexedTriangleSet();
    canvas.AddColor(kRed);
    canvas.AddIndex(0);
    canvas.EndObject();
    canvas.EndColorRef();
    canvas.SetFillColor(kRed);
    canvas.EndFlatObject();
    canvas.EndFlatObject();
    canvas.BeginFlatObject(kViewMin, kViewMax, 7, 255);
    Triangle(canvas, 0, &kRed);
    canvas.EndFlatObject();
    std::unique_ptr<VS_CanvasObj> list(canvas.End());
    // This is a copy, so it still holds the old colours when it is compared after the call.
    const std::vector<VS_RGBA> before = list->Colours().Items();

    VS_ArrayType<VS_ColorRef> none;
    none.Add(VS_ColorRef(99));
    // A key that matches no flat object changes nothing and still counts as success.
    EXPECT_TRUE(list->ChangeColors(none, false));
    EXPECT_EQ(list->Colours().Items(), before);

    VS_ArrayType<VS_ColorRef> refs;
    VS_ColorRef seven(7);
    seven.colour = kBlue;
    VS_ColorRef five(5);
    five.colour = VS_RGBA(1, 2, 3, 255);
    five.colourObjId = Id(1234);
    // The entries go in out of order on purpose, 7 before 5. The call sorts the caller's array in
    // place, so positions in refs are different afterwards.
    refs.Add(seven);
    refs.Add(five);
    canvas.ChangeColors(list.get(), refs);
    EXPECT_EQ(refs[0].key, 5u) << "sorted by key";
    const auto& colours = list->Colours();
    // Outer key 5 recolours the nested flat object 6 too, and its colour ref.
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(colours[i], VS_RGBA(1, 2, 3, 255)) << i;
    // The first seven entries belong to object 5 and what it encloses. From here on the entries
    // are those of object 7, which must take the colour of its own key.
    for (std::size_t i = 7; i < colours.size(); ++i)
        EXPECT_EQ(colours[i], kBlue) << i;
    bool sawRef = false, sawFill = false;
    // Some values live in the records and not in the colour array, so the stream is walked as
    // well. Tag 35 must carry the new shader id and tag 45 the new fill colour. The flags make
    // sure that both records were really met.
    for (unsigned pos = 0; pos < list->PrimitiveEnd(); pos = list->NextPrimitive(pos)) {
        if (list->TagAt(pos) == 35) {
            sawRef = true;
            EXPECT_EQ(list->RecordAt<VS_Record::BeginColorRef>(pos)->id, 1234);
        }
        if (list->TagAt(pos) == 45) {
            sawFill = true;
            EXPECT_EQ(list->RecordAt<VS_Record::MonadicColour>(pos)->value, VS_RGBA(1, 2, 3, 255));
        }
    }
    EXPECT_TRUE(sawRef && sawFill);

    // Swap exchanges red and blue of the new colour.
    VS_ArrayType<VS_ColorRef> swapRefs;
    swapRefs.Add(seven);
    list->ChangeColors(swapRefs, true);
    // The entry has been blue since the last call. Giving blue with the swap flag stores red,
    // which also shows that entries are found by key and not by their old colour.
    EXPECT_EQ(list->Colours()[colours.size() - 1], kRed);
}

TEST(DisplayList, StreamGrowthMemoryAndDirt)
{
    VS_CanvasObj list(false);
    EXPECT_EQ(list.StreamCapacity(), 0u);
    // The stream takes no memory until the first record arrives and then starts with 512 bytes.
    list.AddPrimitive<VS_Record::ArgumentLess>(3);
    EXPECT_EQ(list.StreamCapacity(), 512u);
    // Fills the stream until one more record would no longer stay below 512. The add after the
    // loop therefore has to enlarge it, and the capacity doubles to 1024.
    while (list.PrimitiveEnd() + VS_Record::Length(5) < 512)
        list.AddPrimitive<VS_Record::Matrix>(5);
    list.AddPrimitive<VS_Record::Matrix>(5);
    EXPECT_EQ(list.StreamCapacity(), 1024u);
    unsigned n = 0;
    for (unsigned pos = list.PrimitiveBegin(); pos < list.PrimitiveEnd(); pos = list.NextPrimitive(pos))
        ++n;
    // One record has tag 3 and the rest have the length of tag 5, so a division gives the expected
    // count. A mismatch would mean that the walk lost its place, for example when the stream was
    // enlarged.
    EXPECT_EQ(n, 1 + (list.PrimitiveEnd() - VS_Record::Length(3)) / VS_Record::Length(5));

    list.Vertices().Resize(3);
    list.Colours().Resize(2);
    list.Indices().Resize(5);
    list.TexCoords().Resize(1);
    // Three vertices take 36 bytes, two colours 8, one texture coordinate 8 and five indices 10,
    // with a fixed 4 on top. The record stream is not counted, although it is far larger here.
    EXPECT_EQ(list.UsedMemory(), 36u + 8 + 8 + 10 + 4);
    EXPECT_EQ(list.Size(), list.UsedMemory());
    // Marking the list dirty also empties it: the records and arrays are gone and the fixed 4
    // bytes remain, so it must be filled again before it can draw anything.
    list.SetDirty(true);
    EXPECT_TRUE(list.IsDirty());
    EXPECT_TRUE(list.NeedsRestore());
    EXPECT_EQ(list.PrimitiveEnd(), 0u);
    EXPECT_EQ(list.UsedMemory(), 4u);
}

TEST(ShaderCache, LookupKeepsTheSmallerScaleOnTies)
{
    auto& cache = VS_CanvasObjManager::Instance();
    const int id = VS_CanvasObjIdFriend::GetUniqueId();
    const int other = VS_CanvasObjIdFriend::GetUniqueId();
    CacheGuard guard({id, other});
    // These pointers do not own the shaders and serve only for comparison. They must not be used
    // after the entries are destroyed further down.
    std::map<float, VS_Shader*> shaders;
    for (float scale : {0.5f, 0.75f, 1.25f, 2.0f}) {
        auto* s = new LogShader;
        shaders[scale] = s;
        EXPECT_TRUE(cache.AddCanvasObj(Id(id), SmPtr<VS_Shader>(s), scale));
    }
    EXPECT_FALSE(cache.AddCanvasObj(Id(id), SmPtr<VS_Shader>(new LogShader), 0.5f)) << "old entry kept";
    // The scales 0.75 and 1.25 are both 0.25 away from 1.0, so the tie decides and the smaller one
    // is returned.
    EXPECT_EQ(cache.GetCanvasObj(Id(id), 1.0f, 1.5f).get(), shaders[0.75f]);
    EXPECT_EQ(cache.GetCanvasObj(Id(id), 1.25f, 3.0f).get(), shaders[1.25f]) << "exact scale wins";
    EXPECT_EQ(cache.GetCanvasObj(Id(id), 2.0f, 1.0f).get(), shaders[2.0f]);
    // A tolerance of 1 accepts just the exact scale, and no entry has scale 1.0.
    EXPECT_FALSE(cache.GetCanvasObj(Id(id), 1.0f, 1.0f));
    EXPECT_FALSE(cache.GetCanvasObj(Id(other), 1.0f, 1.5f)) << "another id never answers";

    cache.DestroyAllCanvasObj(Id(id));
    for (float scale : {0.5f, 2.0f})
        cache.AddCanvasObj(Id(id), SmPtr<VS_Shader>(new LogShader), scale);
    cache.AddCanvasObj(Id(other), SmPtr<VS_Shader>(new LogShader), 1.0f);
    // The remaining scales 0.5 and 2.0 are too far from 1.0 for a tolerance of 1.5. The other id
    // does have an entry at exactly 1.0, but it must not be returned for this id.
    EXPECT_FALSE(cache.GetCanvasObj(Id(id), 1.0f, 1.5f));
    EXPECT_FALSE(cache.GetCanvasObj(Id(id), 0.0f, 2.0f)) << "scale 0 finds only scale-0 entries";

    // Dirt, colour dirt and removal by id.
    SmPtr<VS_Shader> held = cache.GetCanvasObj(Id(id), 0.5f, 1.0f);
    cache.MarkAllCanvasObjAsDirty(Id(id));
    EXPECT_TRUE(held->IsDirty());
    EXPECT_FALSE(cache.GetCanvasObj(Id(other), 1.0f, 1.0f)->IsDirty());
    // Colour dirt takes no id and reaches the other id too, unlike the mark before it.
    cache.MarkAllCanvasObjColorsDirty();
    EXPECT_TRUE(cache.GetCanvasObj(Id(other), 1.0f, 1.0f)->IsColorDirty());
    EXPECT_EQ(cache.Count(Id(id)), 2u);
    // Removal takes both scales of this id in one call and leaves the entry of the other id in
    // place.
    cache.RemoveCanvasObj(Id(id));
    EXPECT_EQ(cache.Count(Id(id)), 0u);
    EXPECT_EQ(cache.Count(Id(other)), 1u);
    EXPECT_TRUE(held) << "a holder keeps the object alive";
}

TEST(DisplayList, EachPassBitRunsItsOwnFlatObjects)
{
    TraceCanvas canvas;
    TraceOps ops(&canvas);
    canvas.Begin(false);
    // Each object stores its bit number as the red value of its triangle, so a drawn colour tells
    // which object ran. For bit 3 the mask is 8 and red is 3.
    for (unsigned bit = 0; bit < 8; ++bit) {
        canvas.BeginFlatObject(kViewMin, kViewMax, bit, static_cast<unsigned char>(1u << bit));
        const VS_RGBA colour(static_cast<unsigned char>(bit), 0, 0, 255);
        Triangle(canvas, 0, &colour);
        canvas.EndFlatObject();
    }
    std::unique_ptr<VS_CanvasObj> list(canvas.End());
    // The counter is an unsigned int because it has to reach 256 to end the loop. In an unsigned
    // char, 128 shifted left would become 0 and the loop would not stop.
    for (unsigned mask = 1; mask < 256; mask <<= 1) {
        canvas.drawn.clear();
        list->Draw(ops, nullptr, false, kViewMin, kViewMax, static_cast<unsigned char>(mask));
        ASSERT_EQ(canvas.drawn.size(), 1u) << mask;
        EXPECT_EQ(1u << canvas.drawn[0].colours[0].red, mask);
    }
    canvas.drawn.clear();
    // The mask 5 is 4 + 1, so the objects of bits 0 and 2 both run in a single walk.
    list->Draw(ops, nullptr, false, kViewMin, kViewMax, 5);
    EXPECT_EQ(canvas.drawn.size(), 2u);
}

TEST(DisplayList, IndexedGroupReplaysAgainstTheSharedVertices)
{
    TraceCanvas canvas;
    TraceOps ops(&canvas);
    canvas.Begin(false);
    canvas.AddVertice(VS_Vector(-1, -1, 0)); // earlier geometry: the group base is 1
    canvas.BeginGroupOfIndexedPrimitives();
    canvas.BeginIndexedTriangleSet();
    canvas.AddColor(kRed);
    for (int i : {0, 1, 2})
        canvas.AddIndex(i);
    canvas.EndObject();
    canvas.BeginIndexedTriangleSet();
    canvas.AddColor(kBlue);
    // With the group base 1 these become 2, 3 and 4. Index 3 names the fourth shared vertex, which
    // does not exist yet; that is allowed because vertices are looked up when the list is drawn.
    for (int i : {1, 2, 3})
        canvas.AddIndex(i);
    canvas.EndObject();
    // The shared vertices follow the primitives.
    for (int i = 0; i < 4; ++i)
        canvas.AddVertice(VS_Vector(float(i), float(i % 2), 0));
    canvas.EndGroupOfIndexedPrimitives();
    std::unique_ptr<VS_CanvasObj> list(canvas.End());

    list->Draw(ops, nullptr, false, kViewMin, kViewMax, 1);
    // SetArray covers the five vertices of the list, the early one included. The indices 0, 1, 2
    // appear as 1, 2, 3, so neither primitive touches vertex 0, and each sets its own colour
    // before drawing.
    std::vector<std::string> expected = {"SetSmoothShading 0",  "SetArray 5 255,0,0,255",
                                         "SetColor 255,0,0,255", "RenderIndexVertices 23 3 1 2 3",
                                         "SetColor 0,0,255,255", "RenderIndexVertices 23 3 2 3 4",
                                         "ClearArrays"};
    EXPECT_EQ(canvas.calls, expected);
    // The last index is 4, the fifth vertex of the list and the one added with i = 3, hence (3, 1,
    // 0).
    EXPECT_EQ(canvas.drawn[1].vertices[2], VS_Vector(3, 1, 0));
}
