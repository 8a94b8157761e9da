// The pictures and sound a movie export pulls: frames by index across
// scenes, the surface canvas against the QImage canvas, the video and audio
// sources by time with their settings, and a whole export read back by
// ffprobe and ffmpeg.

#include "render/SceneTestSupport.h"

#include "canvas/software/SR_BitMapCanvas.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "document/project/CAnimationSetObj.h"
#include "document/sound/QT_AtomContainer.h"
#include "export/EX_MovieExportComponent.h"
#include "media/MMX_ExportFrames.h"
#include "media/sound/MMX_SoundBuffer.h"
#include "media/sound/SoundFixtures.h"
#include "motion/CFunctionBase.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "support/TempDir.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// At 12 frames a second one frame is 100 units of the video time scale of 1200 and 3675 samples at
// 44100 Hz. The expected times, durations and sample positions in the tests below follow from
// these two numbers, so changing kFps means working them all out again.
constexpr int kW = 160, kH = 120, kFps = 12;

// Scenes whose every frame shows its own square (half 100 + 40 x frame) in
// the scene's colour, so that any two frames differ.
class Scenes {
public:
    // Needs at least one scene, because the first one becomes the project's current scene. The
    // project is then published through a static setter, so two Scenes must not be alive together:
    // the second would replace the first as the open project, and its destructor would leave none
    // open.
    Scenes(std::initializer_list<std::pair<int, CM_Rgba>> scenes)
    {
        project.SettingsChanged(kFps, kW, kH);
        for (const auto& [frames, colour] : scenes) {
            auto* scene = new CDopeSheetObj;
            scene->Initialize(project.GetNextDopeSheetId(), UT_String("S"), &palettes);
            builders.push_back(std::make_unique<st::SceneBuilder>(scene->GetDopeSheetId(), scene, &palettes));
            st::SceneBuilder& b = *builders.back();
            // The square made here, half 100, serves frame 0. The loop below adds a drawing for
            // each later frame and puts it in that frame's cell, so frame 4 shows a square of half
            // 100 + 40 x 4 = 260.
            AS_VectorGraphicLevelObj* level = b.Drawing("A", 0, 0, 0, 0, colour, 100, frames);
            CM_Color* c = b.Colour(colour);
            for (int f = 1; f < frames; ++f) {
                const DopeSheetDrawingId id = level->CreateDrawing();
                auto* drawing = new GR_VectorDrawingObj;
                level->GetDrawing(id)->SetDrawingObj(drawing);
                rt::AddPaintedSquare(*drawing, 100 + 40 * f, c, ops);
                level->SetCellDrawingId(id, unsigned(f), 1u);
            }
            b.Scene().SetCurrentCamera(b.Camera("camera"));
            project.AddDopeSheet(scene, 1000);
            sceneList.push_back(scene);
        }
        project.SetCurrentDopeSheet(sceneList.front(), CAnimationSetObj::ProjectScene);
        CAnimationSetObj::SetOpenProject(&project);
    }
    // Clears the static pointer before the members go, so it does not outlast the project it
    // points to.
    ~Scenes() { CAnimationSetObj::SetOpenProject(nullptr); }

    // Each call starts a new iterator at the project, so every exporter or source that takes one
    // walks the scenes by itself. With kNoData all frames are exported, with kPegKeys a scene's
    // peg keys pick them.
    AS_SceneExportIterator All(AS_SceneExportIterator::DataType type = AS_SceneExportIterator::kNoData)
    {
        AS_SceneExportIterator it;
        it.InitIterator(&project, type);
        return it;
    }
    // Frame (0-based) of the whole export, on the QImage canvas.
    QImage Render(int frame, bool keepAlpha = false)
    {
        // Canvas, renderer and iterator are made anew for each call, so a picture cannot depend on
        // the frame rendered before it. The image is copied out because the canvas ends with the
        // call.
        SR_BitMapCanvasQImage canvas;
        canvas.Create(kW, kH, 32);
        SR_BitMapRenderer renderer(true, true, true, true, true, true, keepAlpha);
        MMX_BitmapExporter frames(&renderer, &canvas, All(), nullptr);
        EXPECT_TRUE(frames.RenderFrame(frame));
        return canvas.GetImage()->copy();
    }

    // The scenes and builders are given the address of this list. Members are destroyed in reverse
    // order, so it has to stay declared before the builders and the project to outlive them.
    CM_PaletteList palettes;
    CAnimationSetObj project;
    std::vector<std::unique_ptr<st::SceneBuilder>> builders;
    std::vector<CDopeSheetObj*> sceneList;
    CGraphicOps ops;
};

const CM_Rgba kRed(200, 40, 40, 255), kBlue(30, 60, 210, 255);

// The frame of one scene exported alone: a project of that scene only.
QImage Alone(int frames, const CM_Rgba& colour, int frame, bool keepAlpha = false)
{
    // The one-scene project is closed again when this returns, which leaves no project open.
    // Callers that also need a longer-lived Scenes must therefore call this first.
    Scenes one({{frames, colour}});
    return one.Render(frame, keepAlpha);
}

// Pixels that differ in colour (alpha too when withAlpha); -1 for another size.
int Differing(const QImage& a, const QImage& b, bool withAlpha = false)
{
    // A size mismatch gives -1 and not a pixel count, so a test that expects 0 fails on it, and
    // the loops never read outside the smaller image.
    if (a.size() != b.size())
        return -1;
    // QImage::pixel gives 0xAARRGGBB whatever the image's format, so dropping the top byte leaves
    // the colour alone. That allows an image without alpha, which reads as 255, to be compared
    // with one that has it.
    const QRgb mask = withAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & mask) != (b.pixel(x, y) & mask)) {
                // Only the first four differences are printed, enough to see where and how the
                // pictures part without flooding the log. The count still covers the whole image.
                if (n < 4)
                    std::printf("%d,%d: %08x %08x\n", x, y, a.pixel(x, y), b.pixel(x, y));
                ++n;
            }
    return n;
}

} // namespace

TEST(ExportFrames, IndicesRunAcrossScenesAndChosenFrames)
{
    // Each scene's frames exported alone, before the project of both opens.
    std::vector<QImage> alone[2];
    for (int f = 0; f < 10; ++f)
        alone[0].push_back(Alone(10, kRed, f));
    for (int f = 0; f < 5; ++f)
        alone[1].push_back(Alone(5, kBlue, f));
    Scenes p({{10, kRed}, {5, kBlue}});
    // Keys on a peg of the first scene (its ends and 4) choose its frames 0, 4 and 9.
    AS_PegLevelObj* peg = p.builders[0]->Peg("P");
    // The key turns the peg by 30 degrees, yet the frames are later compared with ones rendered
    // without any peg. The peg must therefore stay free of drawings: it is there to choose frames,
    // not to move them.
    peg->GetCommonPegLevel()->GetPegRotationAngle()->AddPoint(true, false, 4.0, 30.0, false);

    SR_BitMapCanvasQImage canvas;
    canvas.Create(kW, kH, 32);
    SR_BitMapRenderer renderer(true, true, true, true, true, true, false);
    // Indices count exported frames, not scene frames. With all frames, index 14 is 10 from the
    // first scene plus frame 4 of the second. With peg keys the first scene gives only 3, so index
    // 3 is already the second scene's frame 0, index 7 is its frame 4 and index 8 is past the end.
    // The second scene has no peg and exports all five.
    const struct {
        AS_SceneExportIterator::DataType type;
        int index;
        int scene, frame; // scene -1: past the end
    } cases[] = {
        {AS_SceneExportIterator::kNoData, 0, 0, 0},  {AS_SceneExportIterator::kNoData, 9, 0, 9},
        {AS_SceneExportIterator::kNoData, 10, 1, 0}, {AS_SceneExportIterator::kNoData, 14, 1, 4},
        {AS_SceneExportIterator::kNoData, 15, -1, 0}, {AS_SceneExportIterator::kPegKeys, 1, 0, 4},
        {AS_SceneExportIterator::kPegKeys, 2, 0, 9}, {AS_SceneExportIterator::kPegKeys, 3, 1, 0},
        {AS_SceneExportIterator::kPegKeys, 7, 1, 4}, {AS_SceneExportIterator::kPegKeys, 8, -1, 0},
    };
    AS_SceneExportIterator keyed = p.All(AS_SceneExportIterator::kPegKeys);
    // A copy does the stepping to the first scene, so keyed is asked for its range without having
    // been advanced itself.
    AS_SceneExportIterator walk(keyed);
    AS_CellIterator first;
    ASSERT_TRUE(walk.GetNextIterator(first));
    ASSERT_EQ(keyed.GetExportRange(first), (std::vector<int>{0, 4, 9}));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " index " << c.index);
        // A new exporter and iterator for each case means every index is reached from the start,
        // not by going on from the case before. The canvas is shared, so its image is copied
        // before it is compared.
        MMX_BitmapExporter frames(&renderer, &canvas, p.All(c.type), nullptr);
        if (c.scene < 0) {
            EXPECT_FALSE(frames.RenderFrame(c.index));
            continue;
        }
        ASSERT_TRUE(frames.RenderFrame(c.index));
        const QImage got = canvas.GetImage()->copy();
        EXPECT_EQ(Differing(got, alone[c.scene][size_t(c.frame)]), 0);
    }
}

TEST(ExportFrames, TheSurfaceCanvasMakesResizesAndDrawsLikeTheImageCanvas)
{
    MMX_QuickTimeCanvas canvas;
    EXPECT_FALSE(canvas.Create(20, 10, 16));
    EXPECT_EQ(canvas.GetWorld(), nullptr) << "a refused depth makes no surface";
    // Without a surface drawing cannot begin, so a caller that overlooked the failed Create gets a
    // second refusal here.
    EXPECT_FALSE(canvas.BeginDraw(false, true, false));
    ASSERT_TRUE(canvas.Create(20, 10, 24));
    QT_GWorld* world = canvas.GetWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(canvas.GetPixDepth(), 24);
    EXPECT_EQ(canvas.GetPixMap()->format(), QImage::Format_RGB888);
    canvas.SetBackground(VS_RGBA(10, 20, 30, 255));
    ASSERT_TRUE(canvas.BeginDraw(false, true, false));
    // The far corner and the origin together show that the background reached the whole surface
    // and not just its first row or pixel.
    EXPECT_EQ(canvas.GetPixMap()->pixel(19, 9), qRgb(10, 20, 30));
    EXPECT_EQ(canvas.GetPixMap()->pixel(0, 0), qRgb(10, 20, 30));
    // A second Create on the same canvas changes both size and depth. The world pointer taken
    // earlier must remain the canvas's surface, so code that holds it need not fetch it again.
    ASSERT_TRUE(canvas.Create(33, 17, 32));
    EXPECT_EQ(canvas.GetWorld(), world) << "the surface is kept and resized";
    QRect bounds;
    canvas.GetBounds(bounds);
    EXPECT_EQ(bounds, QRect(0, 0, 33, 17));
    EXPECT_EQ(canvas.GetPixDepth(), 32);
    EXPECT_EQ(canvas.GetPixMap()->format(), QImage::Format_ARGB32);
    canvas.SetBackground(VS_RGBA(1, 2, 3, 4));
    ASSERT_TRUE(canvas.BeginDraw(false, true, false));
    // At 32 bits the background's alpha of 4 is stored as given and the colour is not multiplied
    // by it. At 24 bits there was no alpha to store.
    EXPECT_EQ(canvas.GetPixMap()->pixel(32, 16), qRgba(1, 2, 3, 4));

    // The frames of a scene drawn through it equal the QImage canvas's.
    Scenes p({{3, kRed}});
    for (unsigned depth : {24u, 32u}) {
        for (bool keepAlpha : {false, true}) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << " keep alpha " << keepAlpha);
            MMX_QuickTimeCanvas surface;
            ASSERT_TRUE(surface.Create(kW, kH, depth));
            SR_BitMapRenderer renderer(true, true, true, true, true, true, keepAlpha);
            MMX_BitmapExporter frames(&renderer, &surface, p.All(), nullptr);
            for (int f = 0; f < 3; ++f) {
                ASSERT_TRUE(frames.RenderFrame(f));
                const QImage reference = p.Render(f, keepAlpha);
                // Alpha is compared only at depth 32. The 24-bit surface has no alpha channel, so
                // with keepAlpha set its pixels would read 255 where the reference may hold less.
                EXPECT_EQ(Differing(*surface.GetPixMap(), reference, depth == 32), 0) << "frame " << f;
            }
        }
    }
}

namespace {

// A settings container with the atoms under their media.
QT_AtomContainer Container(const std::vector<std::tuple<uint32_t, uint32_t, std::string>>& atoms)
{
    // Starts from the component's default settings and puts the given atoms on top. The bytes go
    // in as they are, so numbers must already be in the container's big-endian order.
    QT_AtomContainer c = EX_MovieExportComponent::DefaultSettings(EX_MovieExportComponent::kQuickTimeMovie);
    for (const auto& [media, type, bytes] : atoms)
        QT_AtomContainerInsertParameter(c, media, type, bytes.size(), bytes.data());
    return c;
}

// Builds the string byte by byte so that zeros stay inside it; a string made from a plain literal
// would end at the first one. Values above 127, such as 0xAC, keep their bit pattern when narrowed
// to char.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(char(v));
    return s;
}

// Lays the values out in the machine's own byte order, the form in which the sources hand out
// properties. The container holds 0x0102 as 01 02, while on a little-endian machine this gives 02
// 01. T must be a plain number, as its bytes are copied directly.
template <class T> std::string Native(std::initializer_list<T> values)
{
    std::string s;
    for (T v : values)
        s.append(reinterpret_cast<const char*>(&v), sizeof v);
    return s;
}

} // namespace

TEST(MovieSources, TheVideoSourceAnswersByTimeAndItsSettingsConverted)
{
    Scenes p({{10, kRed}});
    MMX_VideoTrackSource source(kW, kH, 24, p.All(), nullptr);
    int64_t duration = 0;
    int scale = 0;
    ASSERT_EQ(source.GetProperty(MMX_TrackSource::kDuration, &duration), 0);
    ASSERT_EQ(source.GetProperty(MMX_TrackSource::kTimeScale, &scale), 0);
    // Ten frames of 100 units end at 1000, and the video source reports one unit less, the last
    // time that still has a picture. The audio source below reports its full length instead.
    EXPECT_EQ(duration, 999);
    EXPECT_EQ(scale, 1200);
    bool configured = false;
    EXPECT_EQ(source.GetProperty(MMX_TrackProperty::kUseConfiguredSettings, &configured), 0);
    EXPECT_TRUE(configured);
    EXPECT_EQ(source.GetCanvas(), nullptr) << "nothing is made before the first picture";

    for (int64_t time : {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 950, 999, 1000, 5000}) {
        SCOPED_TRACE(time);
        MovieExportGetDataParams r;
        r.requestedTime = time;
        const int status = source.GetData(&r);
        if (time >= 1000) {
            EXPECT_EQ(status, MMX_TrackSource::kEndOfData);
            continue;
        }
        ASSERT_EQ(status, 0);
        // The division rounds down to the frame that is showing. Time 950 gives frame 9, and the
        // source must answer with that frame's start, 900, and not with the time asked for.
        const int frame = int(time / 100);
        EXPECT_EQ(r.actualTime, frame * 100);
        EXPECT_EQ(r.durationPerSample, 100);
        EXPECT_EQ(r.sampleCount, 1);
        EXPECT_EQ(Differing(r.picture, p.Render(frame)), 0);
    }
    // The canvas has 32 bits for a 24-bit movie too. What the movie's depth decides is whether the
    // renderer keeps alpha, as the second source with depth 32 shows.
    EXPECT_EQ(source.GetCanvas()->GetPixDepth(), 32);
    EXPECT_FALSE(source.GetRendererAdaptor()->IsKeepAlpha()) << "a 24-bit movie keeps no alpha";
    MMX_VideoTrackSource deep(kW, kH, 32, p.All(), nullptr);
    MovieExportGetDataParams r;
    ASSERT_EQ(deep.GetData(&r), 0);
    EXPECT_EQ(deep.GetCanvas()->GetPixDepth(), 32);
    EXPECT_TRUE(deep.GetRendererAdaptor()->IsKeepAlpha());
    // One pixel over the greatest width. The constructor accepts it, because the canvas is made
    // only on the first request; that is where the failure comes out, as a status.
    MMX_VideoTrackSource wide(int(SR_BitMapCanvas::kMaxWidth) + 1, 10, 24, p.All(), nullptr);
    EXPECT_EQ(wide.GetData(&r), MMX_TrackSource::kNoMemory) << "no canvas can be made";

    // Settings of the component the sources were added to.
    const uint32_t vide = EX_MovieExportComponent::kVideoMedia, soun = EX_MovieExportComponent::kSoundMedia;
    EX_MovieExportComponent component(EX_MovieExportComponent::kQuickTimeMovie);
    // Fourteen big-endian bytes: a four-character code, four bytes passed through unchanged, a
    // 16-bit 24 and a 32-bit 0x200.
    const std::string sptl = Bytes({'r', 'l', 'e', ' ', 9, 8, 7, 6, 0, 24, 0, 0, 2, 0});
    ASSERT_EQ(component.SetSettingsFromAtomContainer(Container({
                  {vide, EX_MovieExportComponent::kSpatial, sptl},
                  {vide, EX_MovieExportComponent::kTemporal, Bytes({0, 0, 1, 0, 0, 12, 0, 0, 0, 0, 0, 24})},
                  {vide, QT_FourCC("drat"), Bytes({0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4})},
                  {vide, QT_FourCC("wndw"), Bytes({1, 2, 3, 4})},
                  {vide, QT_FourCC("xprc"), Bytes({1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 1, 2}) + std::string(32, '\x7f')},
                  {vide, QT_FourCC("cflg"), Bytes({0x12, 0x34})},
                  {vide, QT_FourCC("cdec"), Bytes({5, 6, 7})},
                  {soun, QT_FourCC("ssct"), Bytes({'s', 'o', 'w', 't'})},
                  {soun, QT_FourCC("ssrt"), Bytes({0xAC, 0x44, 0, 0})},
                  {soun, QT_FourCC("ssss"), Bytes({0, 16})},
                  {soun, QT_FourCC("sscc"), Bytes({0, 2})},
              })),
              0);
    ASSERT_EQ(component.AddDataSource(vide, 1200, &source), 0);
    // An empty sound column is enough, as only settings are asked of this source. The 9 is the
    // index of the last frame, so it stands for ten frames.
    MMX_AudioTrackSource audio(AS_SoundCol(), 9, kFps);
    ASSERT_EQ(component.AddDataSource(soun, 44100, &audio), 0);
    // The code and the two numbers change to native order while the four bytes in between are
    // copied as they stand. Swapping the whole atom as 32-bit words would spoil both those bytes
    // and the 16-bit depth.
    std::string sptlOut = Native<uint32_t>({QT_FourCC("rle ")}) + sptl.substr(4, 4) + Native<uint16_t>({24}) +
                          Native<uint32_t>({0x200});
    // Only the 32-bit number after the first eight bytes is converted, 00 00 01 02 becoming 0x102.
    // The bytes on either side are not numbers to the source and keep their order.
    std::string xprcOut = Bytes({1, 2, 3, 4, 5, 6, 7, 8}) + Native<uint32_t>({0x102}) + std::string(32, '\x7f');
    // Each source answers only for atoms of its own medium: the video source refuses ssct and the
    // audio source cdec, although the container holds both. An atom that was not set gives the
    // same -50.
    const struct {
        const MMX_TrackSource* source;
        const char* property;
        int status;
        std::string value;
    } rows[] = {
        {&source, "sptl", 0, sptlOut},
        {&source, "tprl", 0, Native<uint32_t>({0x100, 12 << 16, 24})},
        {&source, "drat", 0, Native<uint32_t>({1, 2, 3, 4})},
        {&source, "wndw", 0, Native<uint16_t>({0x102, 0x304})},
        {&source, "xprc", 0, xprcOut},
        {&source, "cflg", 0, Native<uint16_t>({0x1234})},
        {&source, "ksim", -50, ""},
        {&source, "what", -50, ""},
        {&source, "ssct", -50, ""},
        {&audio, "ssct", 0, Native<uint32_t>({QT_FourCC("sowt")})},
        {&audio, "ssrt", 0, Native<uint32_t>({0xAC440000u})},
        {&audio, "ssss", 0, Native<uint16_t>({16})},
        {&audio, "sscc", 0, Native<uint16_t>({2})},
        {&audio, "cdec", -50, ""},
        {&audio, "sptl", -50, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.property);
        char value[64];
        // The filler makes bytes that a property leaves unwritten show up in the comparison. The
        // longest value here is xprc with 8 + 4 + 32 = 44 bytes, so 64 is enough; a longer
        // property needs a larger buffer.
        std::memset(value, 0x55, sizeof value);
        // QT_FourCC takes an array of five characters, so the pointer is cast back to one. Each
        // property name in the table must be exactly four characters and the terminator.
        const unsigned long type = QT_FourCC(*reinterpret_cast<const char(*)[5]>(row.property));
        EXPECT_EQ(row.source->GetProperty(type, value), row.status);
        if (row.status == 0)
            EXPECT_EQ(std::string(value, row.value.size()), row.value);
    }
    // 'cdec' hands out a new handle each time, the caller's to dispose of.
    auto_handle::Handle first = nullptr, second = nullptr;
    ASSERT_EQ(source.GetProperty(QT_FourCC("cdec"), &first), 0);
    ASSERT_EQ(source.GetProperty(QT_FourCC("cdec"), &second), 0);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(std::string(first->begin(), first->end()), Bytes({5, 6, 7}));
    EXPECT_EQ(*first, *second);
    delete first;
    delete second;
}

namespace {

// 2 s at 22050 Hz, stereo: a different tone on each side.
QString Tone()
{
    const QString path = soundfx::Folder() + "/moviesource.wav";
    // The file is made once and reused by later calls and runs. After a change to the sox
    // arguments the old file has to be deleted, or the name changed, for the new tone to be used.
    if (!QFile::exists(path))
        soundfx::Run("sox", {"-n", "-r", "22050", "-c", "2", "-b", "16", path, "synth", "2.0", "sine", "330", "sine",
                             "520", "gain", "-6"});
    return path;
}

// One clip of the tone from frame 2 for 1.5 s: it sounds to the movie's end.
struct ToneClip {
    ToneClip()
    {
        SE_SoundBufferDesc d;
        d.m_inTime = 0.0f;
        d.m_outTime = 1.5f;
        d.m_loopCount = 1;
        // Frame 2 begins at sample 7350 and 1.5 s is 66150 samples, so the clip would run to
        // 73500, well past the movie's 36750. The stop frame of 200 lies beyond the movie too and
        // cuts nothing.
        d.m_startFrame = 2;
        d.m_stopFrame = 200;
        buffer.reset(MMX_SoundBufferFactory::Instance().Create(soundfx::SoundOf(Tone()), d));
        // The column is given a bare pointer while buffer keeps ownership. Being declared after
        // buffer, the column is destroyed first and never outlives the sound it refers to.
        column.emplace_back(buffer.get());
    }
    // sox: the clip at 44100 Hz after the silence of frames 0 and 1, to 36750 frames.
    static std::vector<uint8_t> Reference()
    {
        bool ok = false;
        // The pad comes after the rate change because its 7350 samples are meant at 44100 Hz, two
        // frames of 3675. Before it they would count at 22050 Hz and delay the sound by four
        // frames. Dither is off, so no noise is added to the reference.
        const QByteArray raw = soundfx::Run(
            "sox", {"-D", "-V1", Tone(), "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", "-", "trim", "0",
                    "1.5", "rate", "-v", "44100", "pad", "7350s", "trim", "0s", "36750s"},
            &ok);
        EXPECT_TRUE(ok);
        return std::vector<uint8_t>(raw.begin(), raw.end());
    }
    std::unique_ptr<SE_SoundBufferIntrf> buffer;
    AS_SoundCol column;
};

// Copies the samples in memory order, which matches sox's little-endian output on a little-endian
// machine.
std::vector<uint8_t> AsBytes(const std::vector<int16_t>& s)
{
    std::vector<uint8_t> out(s.size() * 2);
    std::memcpy(out.data(), s.data(), out.size());
    return out;
}

} // namespace

TEST(MovieSources, TheAudioSourceCoversTheWholeMovieLikeSox)
{
    ToneClip clip;
    MMX_AudioTrackSource source(clip.column, 9, kFps);
    int64_t duration = 0;
    int scale = 0;
    ASSERT_EQ(source.GetProperty(MMX_TrackSource::kDuration, &duration), 0);
    ASSERT_EQ(source.GetProperty(MMX_TrackSource::kTimeScale, &scale), 0);
    EXPECT_EQ(duration, 36750);
    EXPECT_EQ(scale, 44100);
    const std::vector<char>& desc = source.GetSoundDescription();
    // The description is a packed block of 36 bytes in native order. Its fields are copied out at
    // fixed offsets with memcpy, which avoids reading numbers through a misaligned pointer.
    ASSERT_EQ(desc.size(), 36u);
    uint32_t size = 0, format = 0, rate = 0;
    uint16_t channels = 0, bits = 0;
    std::memcpy(&size, &desc[0], 4);
    std::memcpy(&format, &desc[4], 4);
    std::memcpy(&channels, &desc[24], 2);
    std::memcpy(&bits, &desc[26], 2);
    std::memcpy(&rate, &desc[32], 4);
    EXPECT_EQ(std::make_tuple(size, format, channels, bits, rate),
              std::make_tuple(36u, uint32_t(QT_FourCC("sowt")), uint16_t(2), uint16_t(16), 0xAC440000u));

    // Read on from 0: no seeking, every request 256 frames but the last.
    std::vector<int16_t> whole;
    int64_t t = 0;
    for (;;) {
        MovieExportGetDataParams r;
        r.requestedTime = t;
        const int status = source.GetData(&r);
        if (status == MMX_TrackSource::kEndOfData)
            break;
        ASSERT_EQ(status, 0) << t;
        ASSERT_EQ(r.actualTime, t);
        ASSERT_EQ(r.durationPerSample, 1);
        ASSERT_EQ(r.samples.size(), size_t(r.sampleCount) * 2);
        // 36750 is 143 x 256 + 142, so the last request yields 142 samples and the sound stops
        // exactly at the duration, with no padding to a full block. A sample here is a left and
        // right pair, hence twice as many values.
        ASSERT_EQ(r.sampleCount, int(std::min<int64_t>(256, 36750 - t)));
        whole.insert(whole.end(), r.samples.begin(), r.samples.end());
        t += r.sampleCount;
    }
    EXPECT_EQ(t, 36750) << "sound for every time below the duration";
    // A request that starts where the last one ended, or at 0 on a new source, simply reads on.
    EXPECT_EQ(source.GetSeekCount(), 0);
    // The last frame (samples 33075 on) sounds.
    int64_t energy = 0;
    // Frame 9 starts at sample 9 x 3675 = 33075, doubled because the two channels are interleaved.
    // Sound that stopped a frame early would leave a sum of zero.
    for (size_t i = 33075 * 2; i < whole.size(); ++i)
        energy += std::abs(int(whole[i]));
    EXPECT_GT(energy, 0) << "the last frame is not silent";
    const double snr = soundfx::Snr(ToneClip::Reference(), AsBytes(whole));
    std::printf("movie sound against sox: SNR %.1f dB\n", snr);
    EXPECT_GT(snr, 40.0);

    // A jump seeks and gives what reading on gave there.
    for (int64_t at : {20000, 1000, 36700}) {
        SCOPED_TRACE(at);
        MovieExportGetDataParams r;
        r.requestedTime = at;
        ASSERT_EQ(source.GetData(&r), 0);
        const std::vector<int16_t> expected(whole.begin() + at * 2, whole.begin() + (at + r.sampleCount) * 2);
        EXPECT_EQ(r.samples, expected);
    }
    EXPECT_EQ(source.GetSeekCount(), 3);
    // The duration itself is already past the end, as valid times stop at 36749.
    for (int64_t at : {36750, 40000}) {
        MovieExportGetDataParams r;
        r.requestedTime = at;
        EXPECT_EQ(source.GetData(&r), MMX_TrackSource::kEndOfData) << at;
    }
}

namespace {

QJsonObject Probe(const QString& path)
{
    // With -count_frames ffprobe decodes the stream and counts what it gets, so nb_read_frames
    // does not rest on the file's header. If ffprobe fails, the text does not parse and an empty
    // object comes back, which the caller sees as missing streams.
    const QByteArray out = soundfx::Run(
        "ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                    "stream=codec_type,width,height,r_frame_rate,nb_read_frames,duration,sample_rate", "-of", "json",
                    path});
    return QJsonDocument::fromJson(out).object();
}

// Averages the squared error over red, green and blue and ignores alpha. Equal pictures give 99
// rather than a division by zero. An error of 1 in every channel gives about 48 dB and an error of
// 2 about 42, so the limit of 45 used below lies between them. Both images must be the same size.
double Psnr(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int s : {16, 8, 0}) {
                const double d = double((a.pixel(x, y) >> s) & 0xFF) - double((b.pixel(x, y) >> s) & 0xFF);
                sum += d * d;
            }
    const double mse = sum / (3.0 * a.width() * a.height());
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

} // namespace

TEST(MovieSources, AnExportedMovieHoldsEveryFrameAndSoundToItsEnd)
{
    Scenes p({{10, kRed}});
    ToneClip clip;
    TestTempDir tmp;
    const QString path = QString::fromStdString(tmp.file("sources.mov"));
    auto video = EX_MovieSourceFactory::Get().CreateVideoSource(kW, kH, 24, p.All(), nullptr);
    auto audio = EX_MovieSourceFactory::Get().CreateAudioSource(clip.column, 9, kFps);
    ASSERT_TRUE(dynamic_cast<MMX_VideoTrackSource*>(video.get())) << "the media library's sources are installed";
    ASSERT_TRUE(dynamic_cast<MMX_AudioTrackSource*>(audio.get()));
    auto component = EX_MovieExportComponent::Open(EX_MovieExportComponent::kQuickTimeMovie);
    ASSERT_TRUE(component);
    QT_AtomContainer settings = EX_MovieExportComponent::DefaultSettings(EX_MovieExportComponent::kQuickTimeMovie);
    // PNG pictures are lossless, so a decoded frame can be held closely against the render.
    const std::string sptl = Bytes({'p', 'n', 'g', ' ', 0, 0, 0, 0, 0, 24, 0, 0, 4, 0});
    EX_TemporalSettings tp;
    // Frame rate, width and height are 16.16 fixed-point numbers. A width of 160 is 160 << 16 =
    // 0x00A00000, stored big-endian as 00 A0 00 00.
    tp.frameRate = kFps << 16;
    const std::string tprl = tp.Bytes();
    const std::string w = EX_BigEndian32(uint32_t(kW) << 16), h = EX_BigEndian32(uint32_t(kH) << 16);
    for (const auto& [atom, bytes] : {std::pair{EX_MovieExportComponent::kSpatial, sptl},
                                      std::pair{EX_MovieExportComponent::kTemporal, tprl},
                                      std::pair{EX_MovieExportComponent::kWidth, w},
                                      std::pair{EX_MovieExportComponent::kHeight, h}})
        QT_AtomContainerInsertParameter(settings, EX_MovieExportComponent::kVideoMedia, atom, bytes.size(),
                                        bytes.data());
    ASSERT_EQ(component->SetSettingsFromAtomContainer(settings), 0);
    // The scales passed here are the ones the sources report themselves: 12 x 100 = 1200 for the
    // pictures and 44100 for the sound.
    ASSERT_EQ(component->AddDataSource(EX_MovieExportComponent::kVideoMedia, kFps * 100, video.get()), 0);
    ASSERT_EQ(component->AddDataSource(EX_MovieExportComponent::kSoundMedia, 44100, audio.get()), 0);
    ASSERT_EQ(component->ExportToFile(path.toStdString()), 0);

    const QJsonArray streams = Probe(path)["streams"].toArray();
    // The -1 remains if a stream is absent, so the checks after the loop catch a movie without
    // pictures or without sound, for which the checks inside would not run at all.
    double videoLength = -1, audioLength = -1;
    for (const QJsonValue& v : streams) {
        const QJsonObject s = v.toObject();
        if (s["codec_type"] == "video") {
            // ffprobe writes counts, rates and durations as JSON strings but width and height as
            // numbers. Calling toInt directly on a string value would give 0.
            EXPECT_EQ(s["nb_read_frames"].toString().toInt(), 10);
            EXPECT_EQ(s["r_frame_rate"].toString().toStdString(), "12/1");
            EXPECT_EQ(s["width"].toInt(), kW);
            EXPECT_EQ(s["height"].toInt(), kH);
            videoLength = s["duration"].toString().toDouble();
        } else if (s["codec_type"] == "audio") {
            EXPECT_EQ(s["sample_rate"].toString().toStdString(), "44100");
            audioLength = s["duration"].toString().toDouble();
        }
    }
    ASSERT_GT(videoLength, 0);
    ASSERT_GT(audioLength, 0) << "both streams";
    // The tolerance of 1024 samples is about 23 ms, well below the 83 ms of one frame, so sound
    // that is a whole frame short still fails.
    EXPECT_NEAR(audioLength, videoLength, 1024.0 / 44100.0) << "the sound lasts as long as the pictures";

    for (int f : {0, 5, 9}) {
        const QString png = QString::fromStdString(tmp.file("f" + std::to_string(f) + ".png"));
        // The filter's n counts frames from 0, as Render does. The backslash keeps the comma
        // inside the expression, since a bare comma would begin another filter.
        soundfx::Run("ffmpeg", {"-v", "error", "-y", "-i", path, "-vf", QString("select=eq(n\\,%1)").arg(f),
                                "-frames:v", "1", png});
        const QImage decoded(png);
        // If ffmpeg wrote no file the image is null and has no size, so the test stops here before
        // Psnr reads any pixels.
        ASSERT_EQ(decoded.size(), QSize(kW, kH)) << f;
        const double psnr = Psnr(decoded.convertToFormat(QImage::Format_RGB32),
                                 p.Render(f).convertToFormat(QImage::Format_RGB32));
        std::printf("frame %d decoded against the render: PSNR %.1f dB\n", f, psnr);
        EXPECT_GT(psnr, 45.0) << f;
    }
}
