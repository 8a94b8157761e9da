// Writes the library the program ships, "Vorl Zask Templates", with this
// program's own library writer: a few templates made from the cells of
// scenes built here (vector drawings, one of them pegged, and one scene with
// a bitmap element, whose template carries the bitmap in its own section).
//
//   VZ_SHIPPED_TEMPLATES_DIR=<resources>/Templates vz_make_shipped_templates
//
// The folder's library and template files are replaced. Not a test: it is
// run by hand when the shipped templates change, and its output is kept in
// resources/Templates.
#include "library/BrowserEnv.h"

#include "bitmap/BM_System.h"
#include "bitmap/BM_VZTBitmap.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdlib>

using namespace lb_test;

namespace {

class ShippedTemplates : public BrowserFixture {
protected:
    // A scene of a vector element (a square) and a bitmap element (a picture
    // of a sky) over frames cells, as a cells payload of both columns.
    std::unique_ptr<DD_DragObject> SkyPayload(int frames)
    {
        CDopeSheetObj* src = SourceScene("Sky", CM_Rgba(240, 200, 40, 255), frames);
        auto* sky = AS_BitmapLevelObj::BuildLevel(U("Sky"), src->GetNextLevelId());
        src->AddLevel(sky, false);
        QImage picture(160, 90, QImage::Format_ARGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 0, 90);
        gradient.setColorAt(0, QColor(40, 90, 200));
        gradient.setColorAt(1, QColor(190, 220, 250));
        painter.fillRect(picture.rect(), gradient);
        painter.end();
        const std::string file = tmp.file("sky.png");
        picture.save(QString::fromStdString(file), "PNG");
        const DopeSheetDrawingId id = sky->CreateDrawing();
        sky->GetDrawing(id)->SetDrawingObj(
            new GR_BitmapDrawingObj(new BM_VZTBitmap(BM_System::GetInstance()->Load(F(file), 0, false))));
        sky->CreateCells(0, false, static_cast<unsigned>(frames));
        sky->SetCellDrawingId(id, 0, static_cast<unsigned>(frames));
        AS_SPCompositionOrder* order = src->GetSPCompositionOrder();
        AS_COVisIdxCol columns;
        for (int i = 0; i < order->GetVisibleSize(AS_COVisIdx::AllGroup); ++i)
            columns.push_back(AS_COVisIdx(AS_COVisIdx::AllGroup, i));
        return std::make_unique<DD_CellItrDragAdapter>(*src, *order, columns, 0, frames - 1, DD_DragMode());
    }
};

TEST_F(ShippedTemplates, Write)
{
    const char* out = std::getenv("VZ_SHIPPED_TEMPLATES_DIR");
    ASSERT_NE(out, nullptr) << "VZ_SHIPPED_TEMPLATES_DIR names the folder to write";
    QDir folder(QString::fromLocal8Bit(out));
    ASSERT_TRUE(folder.mkpath("."));
    for (const QString& name : folder.entryList({"*.vzc", "*.vzt", "*.lock"}, QDir::Files))
        ASSERT_TRUE(folder.remove(name));
    PR_Preferences::StoreUserPref(U("Template"), U("name"), U("Vorl Zask Studio"));
    PR_Preferences::StoreUserPref(U("Template"), U("copyright"), U("Vorl Zask Studio"));
    const PL_FileSpec file(UT_String(folder.filePath("Vorl Zask Templates.vzc").toUtf8().constData()));
    TB_CatalogRootNode* root = Mgr().NewGlobalRootNode(file, U("Vorl Zask Templates"));
    ASSERT_NE(root, nullptr);
    root->Lock(false);
    AddTemplate(root, "Ball.vzt", kRed, 6);
    AddTemplate(root, "Walk.vzt", kBlue, 4, true);
    auto* scenery = new TB_CatalogNode(root, U("Scenery"), true);
    root->AddChild(scenery);
    auto* sky = new TB_VorlZaskTemplate(scenery, U("Sky.vzt"), *SkyPayload(3), true);
    scenery->AddChild(sky);
    root->SetModif(true);
    ASSERT_TRUE(Save(true)) << (lastErrors.empty() ? std::string() : lastErrors.front().utf8());
    EXPECT_TRUE(folder.exists("Vorl Zask Templates.vzc"));
    for (const char* name : {"Ball.vzt", "Walk.vzt", "Sky.vzt"})
        EXPECT_TRUE(folder.exists(name)) << name;
}

} // namespace
