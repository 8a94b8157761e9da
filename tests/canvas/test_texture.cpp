/*
 * Checks how a texture shader lays its bitmap out in unit cells, when it rebuilds its cached list,
 * and how the object manager and the framework registration hold shaders by id. Draws go through
 * TraceOps to a recording canvas, so the tests read cell positions back from the model matrices of
 * the recorded primitives. The bitmap comes from a fake payload access that has to exist before a
 * shader loads. The object manager and the framework pointer are shared by the whole process, so
 * tests that use them work with ids of their own.
 */
#include "TraceCanvas.h"

#include "bitmap/BM_PixelMap.h"
#include "canvas/VS_Framework.h"
#include "canvas/VS_TextureShader.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Shows a bitmap as one textured unit square centred on the origin.
class TextureCanvas : public TraceCanvas {
public:
    // The log line lets a test count how often the texture is built. The corners run round the
    // square, so as a fan they give the triangles 0-1-2 and 0-2-3; CellCentres recognises a cell
    // by the first corner, so the two must change together.
    void AddBitmapImpl(const BM_Bitmap& bitmap) override
    {
        Log("AddBitmapImpl " + std::to_string(bitmap.GetWidth()) + "x" + std::to_string(bitmap.GetHeight()));
        BeginTriangleDuv();
        AddColor(VS_RGBA(255, 255, 255, 255));
        AddVertice(VS_Vector(-0.5f, -0.5f, 0));
        AddVertice(VS_Vector(-0.5f, 0.5f, 0));
        AddVertice(VS_Vector(0.5f, 0.5f, 0));
        AddVertice(VS_Vector(0.5f, -0.5f, 0));
        EndObject();
    }
};

// Payloads are opaque here: the access maps them to bitmaps.
class FakeAccess : public VS_TexturePayloadAccess {
public:
    // Registers itself for as long as it lives. The destructor sets null rather than an earlier
    // instance, so only one may be alive at a time, and a test declares it ahead of its shaders so
    // that it outlives them.
    FakeAccess() { SetInstance(this); }
    ~FakeAccess() override { SetInstance(nullptr); }
    const BM_Bitmap* GetDisplayBitmap(BM_VZTBitmap* payload) override
    {
        // Counts each request, also those answered with null, so an unchanged count means the
        // shader kept its texture.
        ++asked;
        return payload == Payload() ? &image : nullptr;
    }
    // The address of a static int serves as a unique non-null key. There is no bitmap object
    // behind it, so it may be compared but not dereferenced.
    static BM_VZTBitmap* Payload() { return reinterpret_cast<BM_VZTBitmap*>(&s_token); }
    BM_PixelMap<BM_PixelRgba32> image{3, 2};
    int asked = 0;

private:
    static inline int s_token = 0;
};

// Gives the centre of each drawn cell in drawing order. The unit square is centred on the origin,
// so the translation in model[12] and model[13] is the centre itself. The test on the first corner
// leaves out other quads, such as the shading rectangle.
std::vector<std::pair<float, float>> CellCentres(const TraceCanvas& canvas)
{
    std::vector<std::pair<float, float>> centres;
    for (const auto& d : canvas.drawn)
        if (d.kind == 29 && d.vertices.size() == 4 && d.vertices[0] == VS_Vector(-0.5f, -0.5f, 0))
            centres.emplace_back(d.model[12], d.model[13]);
    return centres;
}

// A transform that asks for the texture to be shaded and keeps just red and alpha, so a shaded
// colour is easy to tell from an unshaded one.
struct Shade : VS_ColorTransform {
    bool ShadeTexture() const override { return true; }
    void ApplyColorTransform(const_iterator, const_iterator, iterator) override {}
    VS_RGBA ApplyColorTransform(const VS_RGBA& c) override { return VS_RGBA(c.red, 0, 0, c.alpha); }
    bool NeedReference() override { return false; }
    void SetReference(unsigned) override {}
    int GetColorId() override { return 0; }
};
} // namespace

TEST(TextureShader, CellsWithAndWithoutTiling)
{
    FakeAccess access;
    TextureCanvas canvas;
    TraceOps ops(&canvas);
    VS_TextureShader shader(FakeAccess::Payload());
    // Cells are one unit wide and centred on halves. The region -0.5 to 1.5 touches the columns
    // -1..0, 0..1 and 1..2, and -0.5 to 0.5 touches two rows: six cells, row by row.
    shader.Draw(ops, nullptr, true, VS_Vector(-0.5f, -0.5f, 0), VS_Vector(1.5f, 0.5f, 0), 1);
    EXPECT_EQ(canvas.CountPrefix("AddBitmapImpl 3x2"), 1u);
    const std::vector<std::pair<float, float>> expected = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {1.5f, -0.5f},
                                                           {-0.5f, 0.5f},  {0.5f, 0.5f},  {1.5f, 0.5f}};
    EXPECT_EQ(CellCentres(canvas), expected);
    VS_Vector lo, hi;
    // The stencil region is the union of the touched cells, not the region asked for: x from -1 to
    // 2, y from -1 to 1.
    EXPECT_TRUE(shader.GetStencilRegion(VS_Vector(-0.5f, -0.5f, 0), VS_Vector(1.5f, 0.5f, 0), lo, hi));
    EXPECT_EQ(lo, VS_Vector(-1, -1, 0));
    EXPECT_EQ(hi, VS_Vector(2, 1, 0));
    // Each cell is placed by its own matrix, so the canvas must get its model matrix back
    // afterwards.
    EXPECT_EQ(canvas.Model(), VS_Matrix::CreateIdentity());

    // Tiling off: one copy centred on (0.5, 0.5), whatever the region; the
    // texture is built once.
    shader.SetTile(false);
    canvas.drawn.clear();
    // Clearing the calls too makes the later count of zero mean that this second draw reused the
    // texture.
    canvas.calls.clear();
    shader.Draw(ops, nullptr, true, VS_Vector(-7, -7, 0), VS_Vector(9, 9, 0), 1);
    EXPECT_EQ(CellCentres(canvas), (std::vector<std::pair<float, float>>{{0.5f, 0.5f}}));
    EXPECT_EQ(canvas.CountPrefix("AddBitmapImpl"), 0u);
    EXPECT_EQ(shader.UsedMemory(), 100u);

    // A huge region is tiled over a bounded number of cells.
    shader.SetTile(true);
    canvas.drawn.clear();
    // The height 0.2 to 0.8 stays inside one row, so the number of cells equals the limit for a
    // single axis.
    shader.Draw(ops, nullptr, true, VS_Vector(-1e30f, 0.2f, 0), VS_Vector(1e30f, 0.8f, 0), 1);
    EXPECT_EQ(CellCentres(canvas).size(), std::size_t(VS_TextureShader::kMaxCellsPerAxis));
}

TEST(TextureShader, InvalidationRebuildsAndShading)
{
    FakeAccess access;
    TextureCanvas canvas;
    TraceOps ops(&canvas);
    VS_TextureShader shader(FakeAccess::Payload());
    shader.LoadTexture(&canvas);
    ASSERT_TRUE(shader.GetTexture());
    EXPECT_FALSE(shader.GetTexture()->IsDirty());
    shader.LoadTexture(&canvas);
    EXPECT_EQ(access.asked, 1) << "a clean texture is kept";

    // Freed by the cache manager: the list turns dirty and is rebuilt.
    shader.GetTexture()->FreeMemory();
    shader.LoadTexture(&canvas);
    EXPECT_EQ(access.asked, 2);
    EXPECT_FALSE(shader.GetTexture()->IsDirty());

    // Flushing drops the texture altogether, where FreeMemory above left a dirty one in place. The
    // next Draw therefore asks the access a third time.
    shader.FlushTexture();
    EXPECT_TRUE(shader.IsDirty());
    EXPECT_FALSE(shader.GetTexture());
    shader.SetDirty(false);
    // The colour flag does not stick on this shader: it reads false straight after being set.
    shader.SetColorDirty(true);
    EXPECT_FALSE(shader.IsColorDirty());

    Shade shade;
    canvas.drawn.clear();
    // The region's edges lie exactly on cell borders. Enlarged, it runs from -0.0001 to 2.0001 and
    // from -0.0001 to 1.0001, which touches four columns and three rows; the shading rectangle is
    // the thirteenth primitive.
    shader.Draw(ops, &shade, false, VS_Vector(0, 0, 0), VS_Vector(2, 1, 0), 1);
    EXPECT_EQ(access.asked, 3);
    ASSERT_EQ(canvas.drawn.size(), 4u * 3 + 1) << "the 0.0001 enlargement reaches the neighbouring cells";
    const auto& last = canvas.drawn.back();
    EXPECT_EQ(last.kind, 29u);
    // The shading rectangle comes last, over the cells, and has the corners of the region asked
    // for, without the enlargement.
    EXPECT_EQ(last.vertices, (std::vector<VS_Vector>{{0, 0, 0}, {0, 1, 0}, {2, 1, 0}, {2, 0, 0}}));
    EXPECT_EQ(last.colours[0], VS_RGBA(128, 0, 0, 128));

    // Without a payload, or without its bytes, nothing is drawn.
    VS_TextureShader none(nullptr);
    canvas.drawn.clear();
    none.Draw(ops, nullptr, false, VS_Vector(0, 0, 0), VS_Vector(1, 1, 0), 1);
    EXPECT_TRUE(canvas.drawn.empty());
    // Any address other than Payload() will do here: the access only compares it and answers null.
    VS_TextureShader unknown(reinterpret_cast<BM_VZTBitmap*>(&canvas));
    unknown.Draw(ops, nullptr, false, VS_Vector(0, 0, 0), VS_Vector(1, 1, 0), 1);
    EXPECT_TRUE(canvas.drawn.empty());
}

TEST(TextureShader, BitmapHookMarksTheCacheDirty)
{
    auto& cache = VS_CanvasObjManager::Instance();
    // Held by pointer so that the test can destroy the hook before the end and see its cached
    // objects go with it.
    auto hook = std::make_unique<VS_VZTBitmapHook>();
    const VS_CanvasObjId id = hook->GetCanvasObjId();
    EXPECT_NE(VS_CanvasObjIdFriend::GetId(id), 0);
    VS_VZTBitmapHook other;
    EXPECT_NE(other.GetCanvasObjId(), id);
    // The cache takes ownership through the SmPtr below; this raw pointer is for looking only and
    // must not be used after the hook is reset.
    VS_CanvasObj* a = new VS_CanvasObj(false);
    // Gives the list some content, so that finding it empty after the notification proves
    // something.
    a->AddPrimitive<VS_Record::ArgumentLess>(3);
    cache.AddCanvasObj(id, SmPtr<VS_Shader>(a), 0.0f);
    cache.AddCanvasObj(id, SmPtr<VS_Shader>(new VS_CanvasObj(false)), 1.0f);
    // An object under another hook's id is the control: neither the notification nor the reset may
    // touch it.
    cache.AddCanvasObj(other.GetCanvasObjId(), SmPtr<VS_Shader>(new VS_CanvasObj(false)), 0.0f);
    hook->NotifyChange();
    EXPECT_TRUE(a->IsDirty());
    EXPECT_EQ(a->PrimitiveEnd(), 0u) << "a dirty list holds nothing";
    EXPECT_TRUE(cache.GetCanvasObj(id, 1.0f, 1.0f)->IsDirty());
    EXPECT_FALSE(cache.GetCanvasObj(other.GetCanvasObjId(), 0.0f, 2.0f)->IsDirty());
    hook.reset();
    EXPECT_EQ(cache.Count(id), 0u);
    EXPECT_EQ(cache.Count(other.GetCanvasObjId()), 1u);
}

TEST(TextureShader, RegistrationThroughTheFramework)
{
    VS_CanvasObjRegisterIntrf* registration = VS_CanvasObjRegisterIntrf::_instance;
    ASSERT_TRUE(dynamic_cast<CM_ColorCanvasObjRegisterImplementation*>(registration));
    auto& cache = VS_CanvasObjManager::Instance();
    // Fresh ids keep objects left in the shared cache by other tests out of the counts.
    const VS_CanvasObjId gradientId = VS_CanvasObjIdFriend::CreateCanvasObjId(VS_CanvasObjIdFriend::GetUniqueId());
    const VS_CanvasObjId textureId = VS_CanvasObjIdFriend::CreateCanvasObjId(VS_CanvasObjIdFriend::GetUniqueId());

    VS_Framework* before = VS_Framework::m_pInst;
    VS_Framework::m_pInst = nullptr;
    registration->AddGradientCanvasObj(gradientId, nullptr);
    EXPECT_EQ(cache.Count(gradientId), 0u) << "no framework, no shader";

    // The registration needs a framework to be present but no working canvas, so both creators may
    // return null.
    struct Fake : VS_Framework {
        VS_Canvas* CreateCanvas() override { return nullptr; }
        VS_Canvas* CreateBitmapCanvas() override { return nullptr; }
        void DestroyCanvas(VS_Canvas* c) override { delete c; }
        unsigned MaximumTileSize() override { return 256; }
    } fake;
    VS_Framework::m_pInst = &fake;
    registration->AddGradientCanvasObj(gradientId, nullptr);
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 10));
    registration->AddTextureCanvasObj(textureId, image);
    EXPECT_TRUE(dynamic_cast<VS_GradientShader*>(cache.GetCanvasObj(gradientId, 0.0f, 2.0f).get()));
    auto* texture = dynamic_cast<VS_TextureShader*>(cache.GetCanvasObj(textureId, 0.0f, 2.0f).get());
    ASSERT_TRUE(texture);
    // The shader's own payload holds the image's pixels.
    ASSERT_NE(texture->GetPayload(), nullptr);
    const BM_Bitmap* pixels = texture->GetPayload()->GetBitmap(false);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->GetWidth(), 3u);
    EXPECT_EQ(pixels->GetHeight(), 2u);
    EXPECT_TRUE(texture->GetTile());
    registration->SetTile(textureId, false);
    EXPECT_FALSE(texture->GetTile());
    // A new image replaces the shader; the tiling stays.
    registration->AddTextureCanvasObj(textureId, image.scaled(5, 4));
    EXPECT_EQ(cache.Count(textureId), 1u);
    // Fetched again because the earlier pointer belongs to the replaced shader.
    texture = dynamic_cast<VS_TextureShader*>(cache.GetCanvasObj(textureId, 0.0f, 2.0f).get());
    ASSERT_TRUE(texture);
    ASSERT_NE(texture->GetPayload(), nullptr);
    EXPECT_EQ(texture->GetPayload()->GetBitmap(false)->GetWidth(), 5u);
    EXPECT_FALSE(texture->GetTile());
    registration->SetTile(gradientId, false); // not a texture: nothing
    // No object was added under this id; the call has to cope with that.
    registration->SetTile(VS_CanvasObjIdFriend::CreateCanvasObjId(-5), true);
    // Empties both ids, since the cache outlives the test.
    registration->DestroyAllCanvasObj(gradientId);
    registration->DestroyAllCanvasObj(textureId);
    EXPECT_EQ(cache.Count(gradientId) + cache.Count(textureId), 0u);
    VS_Framework::m_pInst = before;
}
