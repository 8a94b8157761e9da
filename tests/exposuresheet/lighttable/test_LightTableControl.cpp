// The light table's state: entries added once per key, found by key in the
// open project, toggled and removed; thumbnails of 64 x 61 rendered again
// when their drawing changes or colours change, in the colours of the
// drawing's own scene; the underlay and overlay drawn in key order, washed by
// 0.7 when "enableSLTShade" is on, each in its own scene's colours.

#include "exposuresheet/lighttable/LightTableFixture.h"

#include "canvas/software/SR_BitMapCanvas.h"
#include "core/settings/PR_Preferences.h"
#include "render/CCanvas.h"
#include "render/CGraphicOpsRend.h"
#include "render/GR_DrawingDecorators.h"
#include "render/VL_View.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class LightTableControl : public ::testing::Test, public LightTableProject {
protected:
    DS_StaticLightTableControl control;
};

TEST_F(LightTableControl, AnEntryIsAddedOncePerKeyVisibleAsUnderlayWithItsThumbnail)
{
    EXPECT_EQ(control.Add_Element(nullptr, Key(a, one), UT_String("1"), 0xFFFFFF, project->GetMainPaletteList(), true),
              nullptr);
    EXPECT_TRUE(control.GetElements().empty());

    DS_StaticLightTableElement* e = control.Add_Element(Key(a, one), 0xFFFFFF);
    ASSERT_NE(e, nullptr);
    // A queued drawing is named as the drawing names itself ("A-1").
    EXPECT_EQ(e->m_name, a->GetDrawing(one)->GetName());
    EXPECT_EQ(e->m_name, UT_String("A-1"));
    EXPECT_TRUE(e->m_visible);
    EXPECT_EQ(e->m_layer, DS_StaticLightTableElement::kUnderlay);
    EXPECT_EQ(e->m_palettes, scene->GetPalList());
    EXPECT_EQ(e->m_drawing, a->GetDrawing(one));
    EXPECT_EQ(e->m_stamp, ArtOf(a, one)->GetModifCounter());
    ASSERT_NE(e->m_thumbnail, nullptr);
    EXPECT_EQ(e->m_thumbnail->size(), QSize(64, 61));
    // The red square over the white background.
    EXPECT_LE(ChannelGap(CentreOf(*e->m_thumbnail), qRgb(220, 30, 30)), 2);

    // The same key again adds nothing; an unknown key adds nothing.
    EXPECT_EQ(control.Add_Element(Key(a, one), 0xFFFFFF), nullptr);
    EXPECT_EQ(control.Add_Element(a->GetDrawing(one), Key(a, one), UT_String("again"), 0, nullptr, false), nullptr);
    EXPECT_EQ(control.Add_Element(Key(a, DopeSheetDrawingId(77)), 0xFFFFFF), nullptr);
    EXPECT_EQ(control.Add_Element(AS_DrawingKey(AS_DopeSheetId(99), a->GetCommonLevelId(), one, UT_Id()), 0), nullptr);
    ASSERT_EQ(control.GetElements().size(), 1u);
    EXPECT_EQ(control.Find(Key(a, one))->m_name, UT_String("A-1"));

    EXPECT_TRUE(control.Remove_Element(Key(a, one)));
    EXPECT_FALSE(control.Remove_Element(Key(a, one)));
    EXPECT_TRUE(control.GetElements().empty());
}

TEST_F(LightTableControl, TogglesByKeyAndForAll)
{
    const AS_DrawingKey k1 = Key(a, one), k2 = Key(a, two), k3 = Key(b, x);
    for (const AS_DrawingKey& k : {k1, k2, k3})
        ASSERT_NE(control.Add_Element(k, 0xFFFFFF), nullptr);
    const auto visible = [&] {
        std::string s;
        for (const auto& [key, e] : control.GetElements())
            s += e->m_visible ? 'V' : '-';
        return s;
    };
    const auto layers = [&] {
        std::string s;
        for (const auto& [key, e] : control.GetElements())
            s += e->m_layer == DS_StaticLightTableElement::kOverlay ? 'O' : 'U';
        return s;
    };
    struct Step {
        const char* what;
        std::function<void()> run;
        const char* visible;
        const char* layers;
    };
    const Step steps[] = {
        {"hide the second", [&] { control.ShowHideCurrent(k2); }, "V-V", "UUU"},
        {"unknown key", [&] { control.ShowHideCurrent(Key(a, DopeSheetDrawingId(50))); }, "V-V", "UUU"},
        {"only the third", [&] { control.HideAllOthers(k3); }, "--V", "UUU"},
        {"show all", [&] { control.ShowHideAll(true); }, "VVV", "UUU"},
        {"overlay all", [&] { control.OverUnderLayAll(true); }, "VVV", "OOO"},
        {"hide all", [&] { control.ShowHideAll(false); }, "---", "OOO"},
        {"underlay all", [&] { control.OverUnderLayAll(false); }, "---", "UUU"},
        {"show the first", [&] { control.ShowHideCurrent(k1); }, "V--", "UUU"},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(visible(), step.visible) << step.what;
        EXPECT_EQ(layers(), step.layers) << step.what;
    }
    control.RemoveAll();
    EXPECT_TRUE(control.GetElements().empty());
}

TEST_F(LightTableControl, ThumbnailsFollowDrawingChangesAndColourChanges)
{
    DS_StaticLightTableElement* e = control.Add_Element(Key(a, one), 0xFFFFFF);
    ASSERT_NE(e, nullptr);
    const CThumbnail* first = e->m_thumbnail;
    EXPECT_FALSE(control.CheckDrawingUpdate());
    EXPECT_EQ(e->m_thumbnail, first);

    // An edit through the edit facade takes a new stamp: the next poll
    // renders again, now with the green square painted over the red one.
    rt::AddPaintedSquare(*ArtOf(a, one), 10, green, ops);
    ASSERT_NE(e->m_stamp, ArtOf(a, one)->GetModifCounter());
    EXPECT_TRUE(control.CheckDrawingUpdate());
    EXPECT_NE(e->m_thumbnail, first);
    EXPECT_EQ(e->m_stamp, ArtOf(a, one)->GetModifCounter());
    EXPECT_LE(ChannelGap(CentreOf(*e->m_thumbnail), qRgb(30, 170, 40)), 2);
    EXPECT_FALSE(control.CheckDrawingUpdate());

    // Any colour change renders every loaded drawing again.
    const CThumbnail* second = e->m_thumbnail;
    EXPECT_TRUE(control.CheckColorUpdate(blue->GetColorId()));
    EXPECT_NE(e->m_thumbnail, second);

    // A drawing taken off the table is no longer re-rendered.
    const CThumbnail* third = e->m_thumbnail;
    control.AttachDetach_Drawing(e, nullptr);
    EXPECT_NE(e->m_thumbnail, third);
    DS_StaticLightTableElement stray(a->GetDrawing(two), Key(a, two), nullptr, UT_String("2"), 0, true,
                                     GR_DrawingObjModif(), 0, nullptr);
    control.AttachDetach_Drawing(&stray, nullptr);
    EXPECT_EQ(stray.m_thumbnail, nullptr);
}

TEST_F(LightTableControl, ADrawingOfAnotherSceneIsPicturedInItsOwnScenesColours)
{
    // The current scene is "Scene"; "c" belongs to "Other", whose style of
    // the shared palette paints it yellow.
    ASSERT_EQ(project->GetCurrentDopeSheet(), scene);
    DS_StaticLightTableElement* e = control.Add_Element(Key(other, c, cc), 0xFFFFFF);
    ASSERT_NE(e, nullptr);
    EXPECT_LE(ChannelGap(CentreOf(*e->m_thumbnail), qRgb(230, 210, 20)), 2);
    // The grid's picture of the same drawing, made for the current scene,
    // shows the first style's red: the light table must not.
    CThumbnail current;
    current.CreateThumbnail(control.GetThumbnailCanvas(), control.GetThumbnailRenderer(), c->GetDrawing(cc),
                            0xFFFFFF, 64, 61, other->GetPalList());
    EXPECT_LE(ChannelGap(CentreOf(current), qRgb(200, 20, 20)), 2);
    // Re-rendering on a change keeps the drawing's own colours.
    control.AttachDetach_Drawing(e, scene->GetPalList());
    EXPECT_LE(ChannelGap(CentreOf(*e->m_thumbnail), qRgb(230, 210, 20)), 2);
}

// Draws what the light table draws for one layer, or, as the reference,
// the given drawings alone through their decorators under the expected wash,
// on a 200 x 200 software canvas showing the field around the origin.
class Paper {
public:
    Paper()
    {
        canvas.Create(200, 200, 32);
        if (auto* part = CGraphicOpsRend::Of(ops))
            part->m_adaptor = &renderer;
        view.m_fieldSize = 200;
        view.m_centerX = 0;
        view.m_centerY = 0;
        view.SetAspectRatio(1.0);
    }
    QImage Draw(const std::function<void(CGraphicOps&)>& draw)
    {
        ops.SetWindowCoord(0, 0, 200, 200);
        canvas.SaveGraphicState();
        {
            GR_GraphicOpsCanvas bound(ops, &canvas);
            view.SetupGraphicOps(ops, 0);
            canvas.SetBackground(VS_RGBA(255, 255, 255, 255));
            if (canvas.BeginDraw(false, true, false)) {
                renderer.StartNewImage();
                draw(ops);
                renderer.FinishImage();
                canvas.EndDraw(true);
            }
        }
        canvas.RestoreGraphicState();
        return canvas.GetImage()->copy();
    }
    SR_BitMapCanvasQImage canvas;
    SR_BitMapRenderer renderer{false, false, false, false, true, true, false};
    VL_DrawingView view;
    CGraphicOps ops;
};

QImage Reference(Paper& paper, const std::vector<std::pair<GR_DrawingObj*, AS_DopeSheetId>>& drawings,
                 const CM_PaletteList* palettes, bool washed)
{
    return paper.Draw([&](CGraphicOps& ops) {
        GR_GraphicOpsWashColorTransform wash(0.7f);
        GR_GraphicOpsColorTransform* previous = washed ? ops.SetColorTransform(&wash) : nullptr;
        for (const auto& [art, sceneId] : drawings) {
            const CM_PaletteList* before = ops.AttachPalettes(palettes, sceneId);
            GR_DrawingObjDecoratorFactory::GetDecorator(art)->Draw(ops);
            ops.AttachPalettes(before, AS_DopeSheetId(1));
        }
        if (washed)
            ops.SetColorTransform(previous);
    });
}

int WorstGap(const QImage& p, const QImage& q)
{
    if (p.size() != q.size() || p.isNull())
        return 255;
    int worst = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            worst = std::max(worst, ChannelGap(p.pixel(x, y), q.pixel(x, y)));
    return worst;
}

TEST_F(LightTableControl, LayersAreDrawnWashedOrInTheirOwnColoursInKeyOrder)
{
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    const bool saved = prefs->m_enableSLTShade;
    Paper paper;
    // "1" (red, 40) under, "x" (blue, 30) and "c" of the other scene over.
    control.Add_Element(Key(a, one), 0xFFFFFF);
    control.Add_Element(Key(b, x), 0xFFFFFF)->m_layer = DS_StaticLightTableElement::kOverlay;
    control.Add_Element(Key(other, c, cc), 0xFFFFFF)->m_layer = DS_StaticLightTableElement::kOverlay;
    control.Add_Element(Key(a, two), 0xFFFFFF)->m_visible = false;
    CM_PaletteList* palettes = project->GetMainPaletteList();
    for (bool shade : {true, false}) {
        SCOPED_TRACE(shade ? "shade on" : "shade off");
        prefs->m_enableSLTShade = shade;
        const QImage under = paper.Draw([&](CGraphicOps& ops) { control.DrawUnderlay(ops); });
        EXPECT_LE(WorstGap(under, Reference(paper, {{ArtOf(a, one), scene->GetDopeSheetId()}}, palettes, shade)), 1);
        // Key order: "x" of the first scene before "c" of the second, which
        // therefore covers it; "c" in its own scene's yellow.
        const QImage over = paper.Draw([&](CGraphicOps& ops) { control.DrawOverlay(ops); });
        EXPECT_LE(WorstGap(over, Reference(paper,
                                           {{ArtOf(b, x), scene->GetDopeSheetId()},
                                            {ArtOf(c, cc), other->GetDopeSheetId()}},
                                           palettes, shade)),
                  1);
        const QRgb centre = CentreOf(over);
        const VS_RGBA yellow =
            shade ? GR_GraphicOpsWashColorTransform(0.7f).ApplyColorTransform(VS_RGBA(230, 210, 20, 255))
                  : VS_RGBA(230, 210, 20, 255);
        EXPECT_LE(ChannelGap(centre, qRgb(yellow.red, yellow.green, yellow.blue)), 2);
        // The transform and palettes of the context are given back.
        EXPECT_EQ(paper.ops.GetPalettes(), nullptr);
    }
    // Nothing visible on a layer: nothing drawn.
    control.ShowHideAll(false);
    const QImage none = paper.Draw([&](CGraphicOps& ops) { control.DrawUnderlay(ops); });
    EXPECT_EQ(CentreOf(none), qRgb(255, 255, 255));
    prefs->m_enableSLTShade = saved;
}

} // namespace

// ---------------------------------------------------------------- resources

#include "core/settings/RM_CoreResource.h"
#include "exposuresheet/lighttable/DS_SLTListBox.h"
#include "gui/commands/GUT_CommandRouter.h"

#include <QDomDocument>
#include <QFile>
#include <QMetaMethod>

#include <set>

namespace {

QDomDocument ReadResource(const char* name)
{
    QFile f(RM_CoreResource::RM_GetResourcePath(UT_String(name)).ToQString());
    QDomDocument doc;
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    EXPECT_TRUE(doc.setContent(&f)) << name;
    return doc;
}

TEST(LightTableResources, TheMenuFileNamesTheStripsCommandsWhoseSlotsExist)
{
    // Actions of the strip's target: slot and update slot on the strip's class.
    std::map<QString, QString> commands;
    const QDomNodeList actions = ReadResource("actions.xml").elementsByTagName("action");
    for (int i = 0; i < actions.size(); ++i) {
        const QDomElement e = actions.at(i).toElement();
        if (e.attribute("target") == "SLTListBox")
            commands[e.attribute("id")] = e.attribute("slot");
    }
    ASSERT_EQ(commands.size(), 8u);
    const QMetaObject& meta = DS_SLTListBox::staticMetaObject;
    for (const auto& [id, slot] : commands) {
        const QByteArray signature = QMetaObject::normalizedSignature(slot.toLatin1().constData());
        EXPECT_GE(meta.indexOfSlot(signature), 0) << id.toStdString();
        const std::string update =
            GUT_NullTarget::GenerateUpdateSlotName("1" + slot.toStdString()).substr(1);
        EXPECT_GE(meta.indexOfSlot(QMetaObject::normalizedSignature(update.c_str())), 0) << update;
    }
    // The two menus, each item one of those actions; the tile menu holds
    // every command, the strip's menu those that need no tile.
    const QDomDocument menus = ReadResource("dope_sheet_slt_menus.xml");
    std::map<QString, std::set<QString>> items;
    QStringList top;
    for (QDomElement m = menus.documentElement().firstChildElement("menu"); !m.isNull();
         m = m.nextSiblingElement("menu")) {
        top << m.attribute("text");
        for (QDomElement e = m.firstChildElement("element"); !e.isNull(); e = e.nextSiblingElement("element")) {
            EXPECT_TRUE(commands.count(e.attribute("action"))) << e.attribute("action").toStdString();
            items[m.attribute("text")].insert(e.attribute("action"));
        }
    }
    EXPECT_EQ(top, (QStringList{"sltAll", "sltElement"}));
    EXPECT_EQ(items["sltElement"].size(), 8u);
    EXPECT_EQ(items["sltAll"], (std::set<QString>{"sltShowAll", "sltHideAll", "sltOverLayAll", "sltUnderLayAll",
                                                  "sltRemoveAll"}));
}

TEST(LightTableResources, TheLayerPicturesFitTheTilesBox)
{
    for (const char* name : {"icons/DopeSheetLib/slt_overlay.png", "icons/DopeSheetLib/slt_underlay.png"}) {
        const QImage image = RM_RenderResource::RM_LoadImage(UT_String(name));
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_LE(image.width(), 31) << name;
        EXPECT_LE(image.height(), 21) << name;
    }
    // The two pictures differ (which sheet lies on top).
    EXPECT_NE(RM_RenderResource::RM_LoadImage(UT_String("icons/DopeSheetLib/slt_overlay.png")),
              RM_RenderResource::RM_LoadImage(UT_String("icons/DopeSheetLib/slt_underlay.png")));
}

} // namespace
