// A test importer plug-in, built from the SDK header alone (no toolkit, none
// of the program's libraries) and loaded by the real host from the plug-ins
// folder. It exports SDKImporterInit and nothing else.
//
// Drawing format ("vzsketch", extension "vzsk"), one command a line, numbers
// in decimal, '#' starts a comment line:
//   palette NAME                      palette used from here on (FindOrAddPalette)
//   colour ID R G B A                 a solid colour (FindOrAddColor)
//   gradient ID KIND N (POS R G B A)xN
//   texture ID W H TILED (R G B A)x(W*H)
//   page NAME / endpage               a drawing (BeginDrawing / EndDrawing)
//   layer NAME / endlayer             a layer: in multi-layer mode its own
//                                     drawing (BeginLayer / EndLayer); strokes
//                                     go to a new layer of the open drawing
//   fill SIDE ID|none [A B C D E F]   current side colour (with a placement for
//                                     gradients and textures)
//   eraser SIDE / clip SIDE           the eraser or clip shader on a side
//   line STYLE THICKNESS ID|none      current line type, thickness (half the
//                                     line's width) and colour
//   stroke X Y X Y ...                a polyline (AddStroke, every point a knot)
//   path [close] (K X Y)...           a path point by point (K 1: knot)
//   warn N                            an unsupported-feature warning
//   message TEXT                      a message to the host
//   slow N                            N polls of CancelImport, 2 ms apart;
//                                     cancelled: stop reading, keep what was made
//   fail                              stop and answer failure
// Bitmap format (extension "vzsb"): "bitmap W H NAME" then W*H lines "R G B A",
// any number of bitmaps.

#include "SDK_Importer.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string pathOf(const SDK_FileSpec& spec)
{
    // UTF-16 to UTF-8 (test paths are plain; surrogates pass as two units).
    std::string out;
    for (int i = 0; i < SDK_FileSpec::kMaxUnits && spec.path[i]; ++i) {
        const unsigned c = spec.path[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<unsigned short> utf16(const std::string& s)
{
    std::vector<unsigned short> out(s.begin(), s.end());
    out.push_back(0);
    return out;
}

class SketchImporter : public SDK_DrawingImporter {
public:
    void SetCancelled(bool cancelled) override { m_cancelled = cancelled; }

    int32_t Import(const SDK_FileSpec& file, SDK_DrawingFactory& factory) override
    {
        std::ifstream in(pathOf(file));
        if (!in)
            return -1;
        SDK_Framework* framework = factory.GetFramework();
        SDK_PaletteManager* palettes = framework ? framework->GetPaletteManager() : nullptr;
        SDK_MessageHandler* messages = framework ? framework->GetMessageHandler() : nullptr;
        if (!palettes || !messages)
            return -1;
        SDK_Palette* palette = nullptr;
        std::map<std::string, SDK_ColorID*> colours;
        std::map<std::string, SDK_GradientID*> gradients;
        std::map<std::string, SDK_TextureID*> textures;
        SDK_LayerID* layer = nullptr;
        bool inBatch = false;
        bool pageOpen = false;
        bool layerOpen = false;
        auto closeBatch = [&] {
            if (inBatch)
                factory.endOperations();
            inBatch = false;
        };
        auto needPalette = [&] {
            if (!palette)
                palette = palettes->FindOrAddPalette("Sketch");
        };
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string cmd;
            if (!(words >> cmd) || cmd[0] == '#')
                continue;
            if (cmd == "palette") {
                std::string name;
                std::getline(words >> std::ws, name);
                palette = palettes->FindOrAddPalette(name.c_str());
            } else if (cmd == "colour") {
                std::string id;
                int r, g, b, a;
                if (!(words >> id >> r >> g >> b >> a))
                    return -1;
                needPalette();
                colours[id] = palettes->FindOrAddColor(palette, rgba(r, g, b, a));
            } else if (cmd == "gradient") {
                std::string id;
                SDK_Gradient gr{};
                if (!(words >> id >> gr.kind >> gr.count) || gr.count < 0 || gr.count > SDK_Gradient::kMaxStops)
                    return -1;
                for (int i = 0; i < gr.count; ++i) {
                    int r, g, b, a;
                    if (!(words >> gr.positions[i] >> r >> g >> b >> a))
                        return -1;
                    gr.colors[i] = rgba(r, g, b, a);
                }
                needPalette();
                gradients[id] = palettes->FindOrAddGradient(palette, gr);
            } else if (cmd == "texture") {
                std::string id;
                int w, h, tiled;
                if (!(words >> id >> w >> h >> tiled) || w <= 0 || h <= 0 || w * h > 65536)
                    return -1;
                std::vector<SDK_RGBA_Base<unsigned char>> px(static_cast<size_t>(w * h));
                for (auto& p : px) {
                    int r, g, b, a;
                    if (!(words >> r >> g >> b >> a))
                        return -1;
                    p = rgba(r, g, b, a);
                }
                needPalette();
                textures[id] = palettes->AddTexture(palette, w, h, px.data(), tiled != 0);
            } else if (cmd == "page") {
                factory.BeginDrawing();
                pageOpen = true;
                layer = nullptr;
            } else if (cmd == "endpage") {
                closeBatch();
                std::string name;
                std::getline(words >> std::ws, name);
                factory.EndDrawing(utf16(name).data());
                pageOpen = false;
                layer = nullptr;
            } else if (cmd == "layer") {
                closeBatch();
                if (factory.MultiLayerEnabled())
                    factory.BeginLayer();
                layer = factory.createLayerAbove(0);
                layerOpen = true;
                factory.beginOperations();
                inBatch = true;
            } else if (cmd == "endlayer") {
                closeBatch();
                std::string name;
                std::getline(words >> std::ws, name);
                if (factory.MultiLayerEnabled())
                    factory.EndLayer(utf16(name).data());
                layerOpen = false;
                layer = nullptr;
            } else if (cmd == "fill") {
                int side;
                std::string id;
                if (!(words >> side >> id))
                    return -1;
                SDK_Matrix2x3 m{1, 0, 0, 1, 0, 0};
                words >> m.a >> m.b >> m.c >> m.d >> m.e >> m.f;
                const auto s = static_cast<SDK_DrawingFactory::StrokeSide>(side);
                if (colours.count(id))
                    factory.SetCurrentColor(s, colours[id]);
                else if (gradients.count(id))
                    factory.SetCurrentColor(s, gradients[id], m);
                else if (textures.count(id))
                    factory.SetCurrentColor(s, textures[id], m);
                else
                    factory.SetCurrentColor(s, static_cast<const SDK_ColorID*>(nullptr));
            } else if (cmd == "eraser" || cmd == "clip") {
                int side;
                if (!(words >> side))
                    return -1;
                factory.setCurrentShader(static_cast<SDK_DrawingFactory::StrokeSide>(side),
                                         cmd == "eraser" ? factory.createEraser() : factory.createClipShader());
            } else if (cmd == "line") {
                int style;
                float width;
                std::string id;
                if (!(words >> style >> width >> id))
                    return -1;
                factory.SetCurrentStrokeStyle(static_cast<SDK_DrawingFactory::StrokeStyle>(style));
                factory.SetCurrentStrokeWidth(width);
                factory.SetCurrentStrokeColor(colours.count(id) ? colours[id] : nullptr);
            } else if (cmd == "stroke") {
                std::vector<SDK_Point> pts;
                SDK_Point p;
                while (words >> p.x >> p.y)
                    pts.push_back(p);
                std::vector<int> knots;
                for (size_t i = 0; i < pts.size(); ++i)
                    knots.push_back(static_cast<int>(i));
                if (layer && !pts.empty())
                    factory.AddStroke(layer, static_cast<int>(pts.size()), knots.data(), pts.data());
            } else if (cmd == "path") {
                factory.clearStrokeData();
                std::string first;
                std::streampos at = words.tellg();
                bool close = false;
                if (words >> first && first == "close")
                    close = true;
                else
                    words.seekg(at);
                int k;
                SDK_Point p;
                while (words >> k >> p.x >> p.y)
                    factory.AppendPoint(p, k != 0);
                if (close)
                    factory.closePath();
                if (layer)
                    factory.InsertStroke(layer);
            } else if (cmd == "warn") {
                int n;
                if (words >> n)
                    messages->HandleUnsupportedFeatureWarning(static_cast<SDK_MessageHandler::UnsupportedFeature>(n));
            } else if (cmd == "message") {
                std::string text;
                std::getline(words >> std::ws, text);
                messages->HandleMessage(SDK_MessageHandler::kWarning, utf16(text).data());
            } else if (cmd == "slow") {
                int n = 0;
                words >> n;
                for (int i = 0; i < n; ++i) {
                    const bool polled = factory.CancelImport();
                    if (polled || m_cancelled) {
                        // Tells the host which road the cancel took.
                        const std::string note = "cancelled after " + std::to_string(i + 1) + " polls: flag " +
                                                 (m_cancelled ? "1" : "0") + ", poll " + (polled ? "1" : "0");
                        messages->HandleMessage(SDK_MessageHandler::kInfo, utf16(note).data());
                        // What was made so far is handed over.
                        closeBatch();
                        if (layerOpen && factory.MultiLayerEnabled())
                            factory.EndLayer(utf16("").data());
                        if (pageOpen)
                            factory.EndDrawing(utf16("").data());
                        return 0;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            } else if (cmd == "fail") {
                closeBatch();
                return -2;
            } else {
                messages->HandleUnsupportedFeatureWarning(SDK_MessageHandler::kOther);
            }
        }
        closeBatch();
        return 1;
    }

    const char* GetFileDescription() override { return "Sketch Files"; }
    // Also ".pdf": files whose first line marks them as PDF come here from
    // the vector-art reader.
    int32_t GetNumFileExtensions() override { return 2; }
    const char* GetExtension(int index) override { return index == 0 ? "vzsk" : index == 1 ? "pdf" : nullptr; }

    bool m_cancelled = false;

private:
    static SDK_RGBA_Base<unsigned char> rgba(int r, int g, int b, int a)
    {
        return {static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b),
                static_cast<unsigned char>(a)};
    }
};

class SketchBitmapImporter : public SDK_BitmapImporter {
public:
    int32_t Import(const SDK_FileSpec& file, SDK_BitmapFactory& factory, bool) override
    {
        std::ifstream in(pathOf(file));
        if (!in)
            return 0;
        int count = 0;
        std::string word;
        while (in >> word) {
            if (word != "bitmap")
                return count;
            int w, h;
            std::string name;
            if (!(in >> w >> h >> name) || w <= 0 || h <= 0 || w * h > 1 << 20)
                return count;
            std::vector<SDK_RGBA_Base<unsigned char>> px(static_cast<size_t>(w * h));
            for (auto& p : px) {
                int r, g, b, a;
                if (!(in >> r >> g >> b >> a))
                    return count;
                p = {static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b),
                     static_cast<unsigned char>(a)};
            }
            factory.AddBitmap(utf16(name).data(), w, h, std::vector<double>{0.0, 0.0, 1.0, 1.0}, true, px.data());
            ++count;
            if (factory.CancelImport())
                break;
        }
        return count;
    }
    const char* GetFileDescription() override { return "Sketch Bitmaps"; }
    int32_t GetNumFileExtensions() override { return 1; }
    const char* GetExtension(int index) override { return index == 0 ? "vzsb" : nullptr; }
};

SketchImporter g_drawing;
SketchBitmapImporter g_bitmap;

} // namespace

extern "C" __attribute__((visibility("default"))) void SDKImporterInit(SDK_Framework* framework)
{
    if (!framework)
        return;
    framework->RegisterDrawingImporter(&g_drawing);
    framework->RegisterBitmapImporter(&g_bitmap);
}
