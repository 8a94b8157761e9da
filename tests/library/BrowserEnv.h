/*
 * Builds scenes, library items and reference pictures for tests of the library browser, and
 * measures pictures against each other. SetUp prepares the project, its current scene and the
 * first library root; the helpers then work on that state, so they need SetUp to have run.
 * Template helpers paint a square in a new source scene, wrap its columns as a drag payload and
 * hand that to a template node. The Direct helpers render the same material straight to a canvas,
 * and the resulting images can go to MagickDifferentPixels or ColourShare.
 */
#pragma once
// The library browser's panes over a real project: a scene with a drawing
// element, a local library (saved to disk) holding templates made from the
// project's own cells, images and sounds, a recording left pane, and direct
// renders with the frame renderer to compare thumbnails with.

#include "LibraryEnv.h"

#include "render/SceneTestSupport.h"
#include "sheetcommands/SheetTestSupport.h"

#include "app/VZSGUIConfig.h"
#include "canvas/software/SR_BitMapCanvas.h"
#include "document/templates/DD_DropTemplateNodeUtil.h"
#include "library/browser/TB_PreviewCtrl.h"
#include "library/browser/TB_PropertyDialog.h"
#include "library/browser/TB_RightListCtrl.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "render/frame/VS_FrameRenderer.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/templates/TB_TemplateFile.h"
#include "support/RunQueueClock.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

namespace lb_test {

// A left pane that only answers what it selects.
class SelectingTree : public TB_LeftTreeCtrlIntr {
public:
    void SetRightPane(TB_RightListCtrl*) override {}
    void ConnectToAnimationSet(CAnimationSetObj*) override {}
    void CrtlSyncToRootNodes() override {}
    // Removing and inserting report false and leave the tree as it was, so code under test that
    // asks this pane to change an item is told that nothing happened.
    bool RemoveTBItem(TB_Node*, const UT_Id&) override { return false; }
    bool InsertTBItem(TB_Node*, const UT_Id&) override { return false; }
    void SetParentNameAndSort(TB_Node*, const UT_Id&) override {}
    UT_Id GetSelectedItemId() const override { return selected; }
    void ReloadRoot() override { ++reloads; }
    // Tests write this directly to choose what GetSelectedItemId answers; nothing in the class
    // changes it.
    UT_Id selected = UT_Id(0);
    int reloads = 0;
};

// Pixels that differ between two pictures, by ImageMagick's compare (-1
// when it cannot run or the sizes differ).
inline long MagickDifferentPixels(const QImage& a, const QImage& b)
{
    // Two null images have equal sizes, so the size test alone would let them through; they give
    // -1, not a count of 0.
    if (a.size() != b.size() || a.isNull())
        return -1;
    QTemporaryDir dir;
    const QString pa = dir.filePath("a.png"), pb = dir.filePath("b.png");
    // Both pictures are saved in one pixel format, so a difference in how they were stored in
    // memory does not count as a difference in pixels.
    a.convertToFormat(QImage::Format_ARGB32).save(pa);
    b.convertToFormat(QImage::Format_ARGB32).save(pb);
    QProcess p;
    // The AE metric is the number of differing pixels, and "null:" discards the difference picture
    // that compare would otherwise write.
    p.start("compare", {"-metric", "AE", pa, pb, "null:"});
    // The exit code is not looked at, because compare also exits with a non-zero code when the
    // pictures merely differ.
    if (!vztest::WaitForFinished(p, 30000))
        return -1;
    bool ok = false;
    // The metric is printed on standard error. Taking the text before the first space copes with
    // output that adds a second figure: "12 (0.0025)" gives 12. Text that is not a whole number,
    // such as an error message, leaves ok false and gives -1.
    const long n = QString::fromLatin1(p.readAllStandardError()).trimmed().split(' ').front().toLong(&ok);
    return ok ? n : -1;
}

// Share of pixels close to the colour.
inline double ColourShare(const QImage& image, QColor colour)
{
    // A null image has no pixels, so this also avoids dividing by zero below.
    if (image.isNull())
        return 0;
    const QImage in = image.convertToFormat(QImage::Format_ARGB32);
    long hits = 0;
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) {
            const QColor c = in.pixelColor(x, y);
            // Every channel must be less than 40 away, and alpha is ignored. For kRed (200, 40,
            // 40) that accepts red 161 to 239 and green and blue 1 to 79, which tolerates blended
            // edges.
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                std::abs(c.blue() - colour.blue()) < 40)
                ++hits;
        }
    // For a 40 by 30 picture with 300 hits this is 300 / 1200 = 0.25.
    return double(hits) / double(in.width() * in.height());
}

// Red and blue here lie 160 apart in two channels, far beyond ColourShare's tolerance, so one
// pixel can't count for both.
const CM_Rgba kRed(200, 40, 40, 255);
const CM_Rgba kBlue(40, 40, 200, 255);

class BrowserFixture : public LibraryFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the lines below already use project.
        LibraryFixture::SetUp();
        UT_Config<GUT_ConfigGUI>::Register(new VZSGUIConfig); // the product's sizes and switches
        project->InitializeEmptyAnim(UT_String("Scene"));
        scene = project->GetCurrentDopeSheet();
        DD_DropTemplateNodeUtil::InstallAsMediaDrop();
        SetUpLibraries();
        local = Root(0);
        // Comes after the scene is fetched, since the builder takes its id and pointer.
        build = std::make_unique<st::SceneBuilder>(scene->GetDopeSheetId(), scene, project->GetMainPaletteList());
    }
    void TearDown() override
    {
        // The builder was given the scene and the palette list, so it is dropped before the base
        // tears down.
        build.reset();
        LibraryFixture::TearDown();
    }

    // A scene of the project holding one drawing element of frames cells: a
    // square of the colour, under a peg when pegged.
    CDopeSheetObj* SourceScene(const char* name, const CM_Rgba& colour, int frames, bool pegged = false)
    {
        auto* added = new CDopeSheetObj();
        // The id has to be set before the scene is registered, as the palette list is told of the
        // scene by that id.
        added->Initialize(project->GetNextDopeSheetId(), UT_String(name), project->GetMainPaletteList());
        project->AddDopeSheet(added, -1);
        project->GetMainPaletteList()->AddNewScene(added->GetDopeSheetId());
        // The builder is kept in the fixture, not in a local, so it lasts beyond this call. The
        // member scene is left alone: it still names the scene from SetUp.
        sources.push_back(std::make_unique<st::SceneBuilder>(added->GetDopeSheetId(), added,
                                                             project->GetMainPaletteList()));
        st::SceneBuilder& b = *sources.back();
        AS_VectorGraphicLevelObj* level = b.Drawing("Art", 0, 0, 0, 0, colour, 30, frames);
        if (pegged)
            b.Parent(level, b.Peg("Peg"));
        return added;
    }

    // A template of the library catalog made from every column of a source
    // scene.
    TB_VorlZaskTemplate* AddTemplate(TB_CatalogNode* catalog, const char* name, const CM_Rgba& colour, int frames,
                                     bool pegged = false)
    {
        auto payload = Payload(colour, frames, pegged);
        auto* node = new TB_VorlZaskTemplate(catalog, U(name), *payload, true);
        catalog->AddChild(node);
        return node;
    }

    // Adds a further source scene to the project on every call, so tests that count scenes must
    // allow for one per template. Frames must be at least 1.
    std::unique_ptr<DD_DragObject> Payload(const CM_Rgba& colour, int frames, bool pegged = false)
    {
        CDopeSheetObj* src = SourceScene("Source", colour, frames, pegged);
        AS_SPCompositionOrder* order = src->GetSPCompositionOrder();
        AS_COVisIdxCol columns;
        // The size and the indices use the same AllGroup numbering, so the two must be changed
        // together.
        for (int i = 0; i < order->GetVisibleSize(AS_COVisIdx::AllGroup); ++i)
            columns.push_back(AS_COVisIdx(AS_COVisIdx::AllGroup, i));
        // The last frame is inclusive: 3 frames give the range 0 to 2.
        return std::make_unique<DD_CellItrDragAdapter>(*src, *order, columns, 0, frames - 1, DD_DragMode());
    }

    // The bytes of a template made from a source scene.
    std::unique_ptr<DD_DragDataStore> TemplateData(const CM_Rgba& colour, int frames)
    {
        // This template is a local object that is not added to the catalog, so the library's list
        // of children does not gain an item.
        TB_VorlZaskTemplate made(local, U("made.vzt"), *Payload(colour, frames), true);
        // The caller owns the returned store, which outlives the template it came from.
        return std::unique_ptr<DD_DragDataStore>(made.GetDataStore());
    }

    // An image item read from a PNG file of one colour.
    TB_ImageFileNode* AddImage(TB_CatalogNode* catalog, const char* name, QColor colour)
    {
        QImage picture(40, 30, QImage::Format_ARGB32);
        picture.fill(colour);
        const std::string path = tmp.file(std::string("img_") + name);
        // The format is named explicitly, so the item's name needs no .png ending for the file to
        // be a PNG.
        picture.save(QString::fromStdString(path), "PNG");
        auto* node = new TB_ImageFileNode(catalog, U(name), F(path), true);
        catalog->AddChild(node);
        return node;
    }

    // Writes the bytes unchanged, so the caller decides whether the file holds real sound data.
    TB_SoundFileNode* AddSound(TB_CatalogNode* catalog, const char* name, const std::string& bytes)
    {
        const std::string path = tmp.file(std::string("snd_") + name);
        WriteFile(path, bytes);
        auto* node = new TB_SoundFileNode(catalog, U(name), F(path), true);
        catalog->AddChild(node);
        return node;
    }

    // The current scene's drawing element with one drawing per colour.
    AS_VectorGraphicLevelObj* AddElement(const char* name, const std::vector<CM_Rgba>& colours)
    {
        // Colours must not be empty, as front() is taken unchecked.
        AS_VectorGraphicLevelObj* level = build->Drawing(name, 0, 0, 0, 0, colours.front(), 30, 1);
        for (size_t i = 1; i < colours.size(); ++i)
            AddArt(level, colours[i], 20 + 5 * double(i));
        return level;
    }
    // Paints a centred square into a new drawing of the level and returns its id. The colour is
    // obtained through build, so it belongs to the builder of the current scene.
    DopeSheetDrawingId AddArt(AS_DrawingLevelObj* level, const CM_Rgba& colour, double half)
    {
        const DopeSheetDrawingId id = level->CreateDrawing();
        auto* art = new GR_VectorDrawingObj;
        level->GetDrawing(id)->SetDrawingObj(art);
        rt::AddPaintedSquare(*art, half, build->Colour(colour), ops);
        return id;
    }

    // What the frame renderer draws for a library item at frame 0.
    QImage DirectItem(TB_TemplateNode& node, const QColor& background, unsigned w = 80, unsigned h = 80)
    {
        SR_BitMapCanvasQImage canvas;
        SR_BitMapRenderer adaptor(true, true, false, false, true, true, false);
        VS_FrameRenderer renderer;
        renderer.Setup(true, w, h, &canvas, nullptr, &adaptor, 32);
        // Held in a local so that the media stays alive while it is rendered.
        UT_SharedPtr<AS_MediaObj> media(Media().CreateMediaObjPtr(node, 0));
        if (!VS_RenderUtil::RenderMediaAsSceneOrDrawing(&canvas, QColorToVS_RGBA(background), &adaptor, renderer,
                                                        media.get(), 0, true, true))
            return {};
        // The canvas ends with this function, so the picture is copied out of it. A failed render
        // returns a null image instead, for which ColourShare gives 0 and MagickDifferentPixels
        // -1.
        return canvas.GetImage()->copy();
    }
    QImage DirectDrawing(AS_DopeSheetDrawingObj* drawing, CDopeSheetObj* in, const QColor& background)
    {
        SR_BitMapCanvasQImage canvas;
        // The same switches as in DirectItem; keep them equal so that the pictures of both can be
        // compared. The size is fixed at 80 by 80, DirectItem's default.
        SR_BitMapRenderer adaptor(true, true, false, false, true, true, false);
        VS_FrameRenderer renderer;
        renderer.Setup(true, 80, 80, &canvas, nullptr, &adaptor, 32);
        VS_RenderUtil::RenderDrawing(drawing, in, &canvas, QColorToVS_RGBA(background), &adaptor, true, true);
        return canvas.GetImage()->copy();
    }

    // The element is looked up under the current scene's id, so the level must belong to scene and
    // not to one made by SourceScene.
    TB_ItemElem ElementOf(AS_DopeSheetLevelObj* level) const
    {
        return TB_ItemElem(project.get(), scene->GetDopeSheetId(), level->GetCommonLevelId());
    }

    // Names come in row order, so a test can check sorting as well as content.
    std::vector<std::string> Names(const TB_RightListCtrl& list) const
    {
        std::vector<std::string> names;
        for (int row = 0; row < list.count(); ++row)
            names.push_back(list.ItemAt(row)->text(0).toStdString());
        return names;
    }
    // With duplicate names the topmost row wins; no match gives null, which callers must check.
    TB_RightListCtrlItem* Named(const TB_RightListCtrl& list, const std::string& name) const
    {
        for (int row = 0; row < list.count(); ++row)
            if (list.ItemAt(row)->text(0).toStdString() == name)
                return list.ItemAt(row);
        return nullptr;
    }
    // Keeps the order in which the warnings were recorded and leaves out other message types.
    std::vector<std::string> Warnings() const
    {
        std::vector<std::string> out;
        for (const auto& r : messages.records)
            if (r.type == UT_MessageHandler::kWarning)
                out.push_back(r.text.utf8());
        return out;
    }

    CDopeSheetObj* scene = nullptr;
    TB_CatalogRootNode* local = nullptr;
    std::unique_ptr<st::SceneBuilder> build;
    // One builder per SourceScene call, in call order.
    std::vector<std::unique_ptr<st::SceneBuilder>> sources;
    CGraphicOps ops;
    TB_ItemCol items;
};

} // namespace lb_test
