#pragma once
// A project for the light-table tests: in the current scene "Scene" the
// vector element "A" with drawing "1" (red square) on frames 0-2, "2"
// (green) on frames 3-5 and empty frames 6-7, and "B" with drawing "x"
// (blue) on frames 0-1; a second scene "Other" with element "C" holding
// drawing "c" on frames 0-1. One palette serves both scenes; the colour of
// "c" has a second style (yellow) that only "Other" uses.

#include "render/RenderHelpers.h"
#include "render/SceneTestSupport.h"
#include "sheetcommands/SheetTestSupport.h"

#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "exposuresheet/lighttable/DS_StaticLightTableControl.h"
#include "exposuresheet/thumbnails/CThumbnailDrawingMgr.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/graphics/CGraphicOps.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cmath>

class LightTableProject : public SheetProject {
public:
    LightTableProject()
        : build(scene->GetDopeSheetId(), scene, project->GetMainPaletteList())
    {
        red = build.Colour(CM_Rgba(220, 30, 30, 255));
        green = build.Colour(CM_Rgba(30, 170, 40, 255));
        blue = build.Colour(CM_Rgba(30, 40, 210, 255));
        a = AddVector("A");
        one = Painted(a, "1", red, 40);
        two = Painted(a, "2", green, 40);
        Expose(a, one, 0, 3);
        Expose(a, two, 3, 3);
        Expose(a, DopeSheetDrawingId(), 6, 2);
        b = AddVector("B");
        x = Painted(b, "x", blue, 30);
        Expose(b, x, 0, 2);

        other = AddScene("Other");
        c = AddVector(other, "C");
        // The colour of "c": red in the palette's first style, yellow in a
        // second style that only "Other" uses.
        shared = build.Colour(CM_Rgba(200, 20, 20, 255));
        CM_Palette* palette = PaletteOf(shared);
        const CM_StyleId first = palette->GetCurrentStyleId();
        palette->Clone(UT_String("other"));
        const CM_StyleId second = palette->GetCurrentStyleId();
        auto* colour = dynamic_cast<CM_Color*>(shared);
        colour->Clear(second);
        colour->AddColorMarker(second, CM_GradientData(0.0, CM_Rgba(230, 210, 20, 255)));
        palette->SetCurrentStyle(first);
        project->GetMainPaletteList()->SetPaletteStyleFor(scene->GetDopeSheetId(), palette->GetPaletteId(), first);
        project->GetMainPaletteList()->SetPaletteStyleFor(other->GetDopeSheetId(), palette->GetPaletteId(), second);
        cc = Painted(c, "c", shared, 40);
        Expose(c, cc, 0, 2);
        for (CDopeSheetObj* s : {scene, other})
            s->GetSPCompositionOrder()->UpdateVisibleLevels();
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
    }

    CM_Palette* PaletteOf(CM_Color* colour) const
    {
        return project->GetMainPaletteList()->GetPaletteForColor(colour->GetColorId());
    }

    // A new drawing of the element whose art is a painted square.
    DopeSheetDrawingId Painted(AS_DrawingLevelObj* level, const char* name, CM_Color* colour, double half)
    {
        const DopeSheetDrawingId id = level->CreateDrawing(UT_String(name));
        auto* art = new GR_VectorDrawingObj;
        level->GetDrawing(id)->SetDrawingObj(art);
        rt::AddPaintedSquare(*art, half, colour, ops);
        return id;
    }
    static GR_VectorDrawingObj* ArtOf(AS_DrawingLevelObj* level, DopeSheetDrawingId id)
    {
        return dynamic_cast<GR_VectorDrawingObj*>(level->GetDrawing(id)->GetDrawingObj());
    }
    AS_DrawingKey Key(CDopeSheetObj* in, AS_DrawingLevelObj* level, DopeSheetDrawingId id) const
    {
        return AS_DrawingKey(in->GetDopeSheetId(), level->GetCommonLevelId(), id, UT_Id(-1));
    }
    AS_DrawingKey Key(AS_DrawingLevelObj* level, DopeSheetDrawingId id) const { return Key(scene, level, id); }

    // The grid column of an element of the current scene.
    int Column(AS_DopeSheetLevelObj* level) const
    {
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        return order->GetVisIdxFromIdx(AS_COVisIdx::ColumnGroup, order->GetIdxFromLevelId(level->GetLevelId()));
    }
    // Frames first..last of an element selected on the global cursor, the
    // current cell at the top.
    void SelectCells(AS_DopeSheetLevelObj* level, int first, int last)
    {
        AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
        const AS_COVisIdx column(AS_COVisIdx::ColumnGroup, Column(level));
        cursor.SetSelection(first, column, last, column);
        cursor.SetCurrentPos(first, column);
    }

    st::SceneBuilder build;
    CGraphicOps ops;
    CM_Color* red = nullptr;
    CM_Color* green = nullptr;
    CM_Color* blue = nullptr;
    CM_Color* shared = nullptr;
    AS_VectorGraphicLevelObj* a = nullptr;
    AS_VectorGraphicLevelObj* b = nullptr;
    AS_VectorGraphicLevelObj* c = nullptr;
    CDopeSheetObj* other = nullptr;
    DopeSheetDrawingId one, two, x, cc;
};

// The colour at the image's centre.
inline QRgb CentreOf(const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2); }
inline QRgb CentreOf(const QPixmap& pixmap) { return CentreOf(pixmap.toImage()); }

// Largest channel difference between two colours.
inline int ChannelGap(QRgb p, QRgb q)
{
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
}
