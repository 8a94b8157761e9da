#pragma once
// The export driver's tests and the look tests: scenes exported through both
// passes, written, read back with swf-parser and played tag by tag; a movie
// frame drawn by tests/tools/swf_to_svg.py and rasterised by rsvg-convert,
// beside the frame renderer's picture of the same scene frame.

#include "SwfExportTestSupport.h"
#include "render/SceneTestSupport.h"

#include "canvas/software/SR_BitMapCanvas.h"
#include "core/base/UT_Progress.h"
#include "motion/AS_CameraLevelObj.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "render/frame/VS_FrameRenderer.h"
#include "swf/export/FL_FlashExport.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/text/FontManager.h"
#include "vector/text/GR_TextLayer.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace swfdriver {

using namespace swfexport;
using st::SceneBuilder;

constexpr unsigned kW = 640, kH = 480;

// The palettes as names and their colours' places and names: ids are new on
// every run, so a colour is its place and its name.
inline std::string PaletteSummary(const CM_PaletteList& list)
{
    std::string out;
    for (const CM_Palette* p : list.GetPalettes()) {
        if (!p)
            continue;
        out += p->GetName().utf8() + ":";
        int place = 0;
        for (const CM_BaseColorObj* c : p->GetColors())
            out += " " + std::to_string(place++) + "=" + c->GetName().utf8();
        out += "\n";
    }
    return out;
}

// ---- playing the movie ----

struct Placed {
    int id = 0;
    int clipDepth = 0;
    int ratio = -1;
    QJsonObject matrix;
    QJsonObject colour;
};
using DisplayList = std::map<int, Placed>; // by depth

// The root timeline: one display list per ShowFrame.
inline std::vector<DisplayList> Play(const QJsonArray& tags)
{
    std::vector<DisplayList> frames;
    DisplayList list;
    for (const QJsonValue& v : tags) {
        const QJsonObject t = v.toObject();
        const QString name = t["tagName"].toString();
        if (name == "PlaceObject") {
            const int depth = t["depth"].toInt();
            Placed& p = list[depth];
            if (!t["isUpdate"].toBool())
                p = Placed{};
            if (t.contains("characterId"))
                p.id = t["characterId"].toInt();
            if (t.contains("matrix"))
                p.matrix = t["matrix"].toObject();
            if (t.contains("colorTransform"))
                p.colour = t["colorTransform"].toObject();
            if (t.contains("ratio"))
                p.ratio = t["ratio"].toInt();
            if (t.contains("clipDepth"))
                p.clipDepth = t["clipDepth"].toInt();
        } else if (name == "RemoveObject") {
            list.erase(t["depth"].toInt());
        } else if (name == "ShowFrame") {
            frames.push_back(list);
        }
    }
    return frames;
}

// Per frame of the root timeline, the sprite frames the frame's actions send
// named instances to: target name (the depth) to frame.
inline std::vector<std::map<std::string, int>> SpriteGotos(const QJsonArray& tags)
{
    std::vector<std::map<std::string, int>> frames(1);
    for (const QJsonValue& v : tags) {
        const QJsonObject t = v.toObject();
        if (t["tagName"] == "ShowFrame") {
            frames.emplace_back();
        } else if (t["tagName"] == "DoAction") {
            std::string target;
            for (const QJsonValue& a : t["actions"].toArray()) {
                const QJsonObject action = a.toObject();
                if (action["name"] == "SetTarget")
                    target = action["targetName"].toString().toStdString();
                else if (action["name"] == "GotoFrame")
                    frames.back()[target] = action["frame"].toInt();
            }
        }
    }
    return frames;
}

inline std::vector<int> Depths(const DisplayList& list)
{
    std::vector<int> depths;
    for (const auto& [depth, placed] : list)
        depths.push_back(depth);
    return depths;
}

struct Options {
    bool scenePlanning = true;
    bool mediaAsSprites = true;
    bool compression = false;
    bool preloader = false;
    bool paletteTag = false;
    UT_Progress* progress = nullptr;
};

inline AS_CellIterator Whole(CDopeSheetObj& scene)
{
    AS_CellIterator it(&scene, scene.GetSPCompositionOrder());
    it.BeginVisibleFullIteration(true);
    return it;
}

struct Exported {
    QTemporaryDir folder;
    QString path;
    std::unique_ptr<FL_FlashExport> driver;
    bool written = false;
    QJsonObject json;
    std::vector<DisplayList> frames;
    // The body's frames (behind a preloader, from movie frame 2).
    const DisplayList& Body(size_t i) const { return frames.at(i + size_t(driver->GetFirstBodyFrame())); }
};

// Every scene through both passes, written and read back.
inline std::unique_ptr<Exported> Export(const std::vector<CDopeSheetObj*>& scenes, const Options& o = {},
                                        const QString& target = {})
{
    // Scene planning looks through the scene's camera, as a project's scenes always have one.
    for (CDopeSheetObj* scene : scenes)
        if (!scene->GetCurrentCamera()) {
            AS_CameraLevelObj* camera =
                AS_CameraLevelObj::BuildCamera(UT_String("camera"), DopeSheetLevelId(9000), 10, int(kW), int(kH));
            scene->AddLevel(camera, false);
            scene->SetCurrentCamera(camera);
        }
    auto e = std::make_unique<Exported>();
    e->path = target.isEmpty() ? e->folder.filePath("movie.swf") : target;
    CDopeSheetObj& first = *scenes.front();
    e->driver = std::make_unique<FL_FlashExport>(o.scenePlanning, 24, kW, kH, false, o.mediaAsSprites, o.paletteTag, 80,
                                                 o.compression, o.preloader, *first.GetPalList(),
                                                 first.GetDopeSheetId(), nullptr, o.progress);
    if (o.preloader)
        e->driver->ExportPreloader();
    int total = 0;
    bool going = true;
    for (CDopeSheetObj* scene : scenes) {
        AS_CellIterator it = Whole(*scene);
        total += it.GetBottomFrame() - it.GetTopFrame() + 1;
        going = going && e->driver->PrepareScene(it);
    }
    if (going) {
        e->driver->BeginExport(total);
        for (CDopeSheetObj* scene : scenes)
            if (going)
                going = e->driver->ExportScene(Whole(*scene));
    }
    e->written = e->driver->EndExport(PL_FileSpec(UT_String(e->path)));
    if (e->written && !QFile(e->path).fileName().startsWith("/dev/")) {
        e->json = NodeRead(e->path);
        e->frames = Play(e->json["tags"].toArray());
    }
    return e;
}

inline std::unique_ptr<Exported> Export(SceneBuilder& s, const Options& o = {}) { return Export({&s.Scene()}, o); }

// The movie's frame as the SVG script draws it (playing the movie up to
// that frame: sprites, their frames, clips and colour transforms),
// rasterised by rsvg-convert.
inline QImage MovieFrame(const Exported& e, size_t frame, const QString& stem)
{
    const QString json = e.folder.filePath("movie.json"), svg = e.folder.filePath(stem + ".svg"),
                  png = e.folder.filePath(stem + ".png");
    if (!QFile::exists(json)) {
        QFile out(json);
        out.open(QIODevice::WriteOnly);
        out.write(QJsonDocument(e.json).toJson(QJsonDocument::Compact));
    }
    const swftest::ProcessResult toSvg = swftest::RunProgram(
        "python3", {QString(VZ_SOURCE_ROOT) + "/tests/tools/swf_to_svg.py", json, QString::number(frame)});
    EXPECT_EQ(toSvg.exitCode, 0) << toSvg.err;
    {
        QFile out(svg);
        out.open(QIODevice::WriteOnly);
        out.write(QByteArray::fromStdString(toSvg.out));
    }
    const swftest::ProcessResult raster = swftest::RunProgram("rsvg-convert", {"-o", png, svg});
    EXPECT_EQ(raster.exitCode, 0) << raster.err;
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

inline double Psnr(const QImage& a, const QImage& b)
{
    double squared = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int shift : {0, 8, 16}) {
                const double d = double((p >> shift) & 0xff) - double((q >> shift) & 0xff);
                squared += d * d;
            }
        }
    const double mse = squared / (3.0 * a.width() * a.height());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}


// ---- scenes ----

// A drawing level holding the drawing (taken), exposed on frames
// 0..frames-1 at the offset (x, y).
inline AS_VectorGraphicLevelObj* LevelOf(SceneBuilder& s, const char* name, GR_VectorDrawingObj* drawing,
                                         double x = 0, double y = 0, int frames = 10)
{
    static int next = 6000;
    AS_VectorGraphicLevelObj* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String(name), DopeSheetLevelId(next++));
    const DopeSheetDrawingId id = level->CreateDrawing();
    level->GetDrawing(id)->SetDrawingObj(drawing);
    level->SetCellDrawingId(id, 0, unsigned(frames));
    level->SetOffsetEW(x);
    level->SetOffsetNS(y);
    s.Scene().AddLevel(level, false);
    return level;
}

// The index of DejaVu Sans book among the fonts (~0u when missing).
inline unsigned DejaVuSans()
{
    const FontManager::FontList* list = nullptr;
    FontManager::getAvailableFonts(list);
    for (unsigned i = 0; list && i < list->size(); ++i)
        if ((*list)[i].first == "DejaVu Sans book")
            return i;
    return ~0u;
}

// Adds a text layer of one run to the drawing; false without the font.
inline bool AddText(GR_VectorDrawingObj& drawing, const char* text, const CM_Color* colour, int size = 48)
{
    const unsigned font = DejaVuSans();
    if (font == ~0u)
        return false;
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&drawing);
    GR_TextLayer* layer = access.CreateTextLayerAboveNoUndo(nullptr);
    if (!layer)
        return false;
    layer->setFont(font);
    layer->setSize(size);
    layer->setFillColor(static_cast<long long>(colour->GetColorId().Value()));
    layer->insertString(UT_String(text));
    return true;
}

// The frame renderer's picture of each scene frame through the scene's
// camera, on white, at the movie's size.
class ReferenceFrames {
public:
    explicit ReferenceFrames(CDopeSheetObj& scene)
    {
        m_renderer.Setup(true, kW, kH, &m_canvas, nullptr, &m_software, 32);
        m_renderer.SetRenderScene(&scene);
    }
    ~ReferenceFrames() { m_renderer.SetRenderScene(nullptr); }
    QImage Frame(int frame)
    {
        m_renderer.Render(frame);
        QImage reference(int(kW), int(kH), QImage::Format_RGB32);
        reference.fill(Qt::white);
        QPainter p(&reference);
        p.drawImage(0, 0, *m_canvas.GetImage());
        return reference;
    }

private:
    SR_BitMapCanvasQImage m_canvas;
    SR_BitMapRenderer m_software{true, true, true, true, true, true, false};
    VS_FrameRenderer m_renderer;
};

// Every movie frame against the frame renderer's: the PSNR of each must pass
// threshold; failing frames are kept with their references for a look.
inline void ExpectFramesLookLikeTheRenderer(Exported& e, CDopeSheetObj& scene, size_t frames, double threshold,
                                            const std::string& what, size_t firstMovieFrame = 0)
{
    ReferenceFrames reference(scene);
    for (size_t f = 0; f < frames; ++f) {
        const QImage expected = reference.Frame(int(f));
        const QImage movie = MovieFrame(e, firstMovieFrame + f, QString("frame%1").arg(firstMovieFrame + f));
        ASSERT_EQ(movie.size(), expected.size()) << what;
        const double psnr = Psnr(movie, expected);
        EXPECT_GT(psnr, threshold) << what << ", frame " << f << ": PSNR " << psnr << " dB, kept in "
                                   << e.folder.path().toStdString();
        if (!(psnr > threshold)) {
            e.folder.setAutoRemove(false);
            expected.save(e.folder.filePath(QString("reference%1.png").arg(firstMovieFrame + f)));
        }
    }
}

} // namespace swfdriver
