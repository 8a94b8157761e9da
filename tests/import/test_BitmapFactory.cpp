// The bitmap factory and the layered-image import run: layers of ag-psd
// documents placed into the current cell and new bitmap elements, scaled and
// offset, hidden where the layer was; the run's lists and messages; undone
// by the project's stored bytes.
#include "ImportTestSupport.h"
#include "LayeredImageSupport.h"

#include "import/plugins/IM_BitmapFactoryImpl.h"

#include "support/TempDir.h"
#include "support/UndoRoundTrip.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/cache/UT_InstanceFile.h"
#include "core/commands/UT_Command.h"
#include "core/platform/PL_FileSpecs.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "scenetools/DC_UpdateElementCommand.h"
#include "sheetcommands/DC_AbstractFileImporter.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"
#include "support/RunQueueClock.h"

#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

using layered::Fixture;

namespace {

constexpr unsigned long kLimit = 64ul << 20;

// The general importer as the import subsystem installs it: elements made by
// the base class, bitmap elements scaled and offset by element updates.
class ScalingImporter : public DC_AbstractFileImporter {
public:
    ScalingImporter() { _instance = this; }
    ~ScalingImporter() override { _instance = nullptr; }
    bool IsFormatSupported(const UT_String&, int) override { return false; }
    bool ImportImageFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, bool, UT_Progress*,
                         bool) override
    {
        return false;
    }
    bool ImportSoundFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, bool,
                         UT_Progress*) override
    {
        return false;
    }
    bool ImportFlashFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, bool,
                         UT_Progress*) override
    {
        return false;
    }
    bool ImportMovieFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, float, UT_Progress*,
                         bool, bool, bool) override
    {
        return false;
    }
    UT_ComplexCommand* ScaleAndOffsetBitmapLevel(const AS_CellIterator& it, CAnimationSetObj* project, bool,
                                                 double offsetX, double offsetY, double scaleX,
                                                 double scaleY) override
    {
        if (!it.GetCurrentBitmapLevelPtr() || !it.GetDopeSheet())
            return nullptr;
        const DopeSheetLevelId level = it.GetCurrentLevelId();
        const AS_DopeSheetId scene = it.GetDopeSheet()->GetDopeSheetId();
        auto inverses = std::make_unique<UT_ComplexCommand>();
        auto edit = [&](DC_UpdateElementCommand::enElementDataType kind, const DC_UpdateElementCommand::stElementData_t& d) {
            DC_UpdateElementCommand command(project, level, kind, d, scene);
            inverses->AddCommand(command.Execute());
        };
        DC_UpdateElementCommand::stElementData_t d;
        d.keepProportions = false;
        edit(DC_UpdateElementCommand::eElementKeepProportions, d);
        d.value = scaleX;
        edit(DC_UpdateElementCommand::eElementScaleEW, d);
        d.value = scaleY;
        edit(DC_UpdateElementCommand::eElementScaleNS, d);
        d.x = offsetX;
        d.y = offsetY;
        d.z = 0;
        edit(DC_UpdateElementCommand::eElementOffset, d);
        return inverses.release();
    }
};

// Bitmaps are kept in the project's cache: a private folder for it, made
// before the project and dropped after it.
class CacheFolder {
public:
    CacheFolder() { UT_TempFolder::SetOverride(UT_String((m_dir.path() + "/").c_str())); }
    ~CacheFolder() { UT_TempFolder::SetOverride(UT_String()); }

private:
    TestTempDir m_dir;
};

class BitmapFactory : public ::testing::Test, public CacheFolder, public ImportProject {
protected:
    // Elements go in front: Another, Other, Bmp, Walk, Camera. The camera of
    // a new project (the preferences' default).
    BitmapFactory()
    {
        project->SettingsChanged(project->GetFrameRate(), 500, 375);
        bmp = AS_BitmapLevelObj::BuildLevel(UT_String("Bmp"), scene->GetNextLevelId());
        scene->AddLevel(bmp, false);
        AddVector("Other");
        AddVector("Another");
    }

    // The fixture under a name longer than 16 characters.
    PL_FileSpec copy(const char* fixture, const std::string& as)
    {
        const std::string path = m_tmp.file(as);
        QFile::remove(QString::fromStdString(path));
        EXPECT_TRUE(QFile::copy(QString::fromStdString(Fixture(fixture)), QString::fromStdString(path)));
        return PL_FileSpec(UT_String(path.c_str()));
    }

    struct Outcome {
        int result = 0;
        UT_String errors, unsupportedList, tooLargeList;
        std::vector<PL_FileSpec> unsupported;
    };
    Outcome run(const std::vector<PL_FileSpec>& files, const AS_CellIterator& at, UT_ComplexCommand* command,
                bool orderFlag, unsigned long limit = kLimit)
    {
        Outcome o;
        o.result = IM_BitmapFactoryImpl::ImportFiles(at, files, project.get(), command, o.errors, orderFlag, true,
                                                     o.unsupported, o.unsupportedList, o.tooLargeList, false, limit,
                                                     nullptr);
        return o;
    }

    AS_SPCompositionOrder* order() const { return scene->GetSPCompositionOrder(); }
    // The cell of Bmp at frame 0, selected and current.
    AS_CellIterator atBmp()
    {
        AS_CellIterator at = Select(bmp, 0, 0);
        at.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, columnOf(bmp)));
        return at;
    }
    AS_DopeSheetLevelObj* column(int i) const
    {
        return scene->GetLevelPtr(order()->GetVisibleLevelId(AS_COVisIdx::AllGroup, i));
    }
    int columns() const { return order()->GetVisibleSize(AS_COVisIdx::AllGroup); }
    int columnOf(AS_DopeSheetLevelObj* level) const
    {
        return order()->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, level->GetLevelId()).GetIndex();
    }

    // The bitmap in the element's cell at frame 0, as an image.
    static QImage cellImage(AS_DopeSheetLevelObj* level)
    {
        auto* element = dynamic_cast<AS_BitmapLevelObj*>(level);
        if (!element || element->GetCells().empty())
            return {};
        AS_DopeSheetDrawingObj* drawing = element->GetDrawing(element->GetCellDrawingId(0u));
        auto* art = drawing ? dynamic_cast<GR_BitmapDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
        BM_Bitmap* bitmap = art && art->GetBitmap() ? art->GetBitmap()->GetBitmap(false) : nullptr;
        auto* map = dynamic_cast<BM_PixelMap<BM_PixelRgba32>*>(bitmap);
        if (!map)
            return {};
        BM_BufferRef ref;
        map->GetRef(ref, true);
        const unsigned char* data = map->GetConstData(ref);
        QImage image(int(map->GetWidth()), int(map->GetHeight()), QImage::Format_RGBA8888);
        for (int y = 0; y < image.height(); ++y)
            memcpy(image.scanLine(y), data + size_t(y) * map->GetRowBytes(), size_t(image.width()) * 4);
        return image;
    }

    static std::vector<double> placement(AS_DopeSheetLevelObj* level)
    {
        auto* e = dynamic_cast<AS_BaseLevelElement*>(level);
        if (!e)
            return {};
        return {e->GetOffsetEW(), e->GetOffsetNS(), e->GetPegStaticScaleEW(), e->GetPegStaticScaleNS()};
    }

    std::vector<UndoIdCounter> counters()
    {
        std::vector<UndoIdCounter> out = Counters();
        AS_BitmapLevelObj* b = bmp;
        out.push_back({"drawing ids of Bmp", [b] { return static_cast<long long>(b->GetCommon()->GetNextDrawingId()); },
                       [b](long long v) { b->GetCommon()->SetNextDrawingId(static_cast<int32_t>(v)); }});
        return out;
    }

    ScalingImporter importer;
    AS_BitmapLevelObj* bmp = nullptr;
    TestTempDir m_tmp;
};

void expectNear(const std::vector<double>& got, const std::vector<double>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9) << i;
}

QImage png(const char* name)
{
    return QImage(QString::fromStdString(Fixture(name))).convertToFormat(QImage::Format_RGBA8888);
}

} // namespace

// Three visible layers at the bitmap element of column 2, the order flag
// false: the first fills the current cell, the others get new elements after
// column 2, named after the file; every element scaled and offset for the
// 500 x 375 camera. All of it goes into the complex command, which undoes to
// the stored bytes of before.
TEST_F(BitmapFactory, ThreeLayersFillTheCellAndTwoNewElementsInTheComplexCommand)
{
    ASSERT_EQ(column(2), bmp);
    const PL_FileSpec file = copy("three_agpsd.psd", "a_long_layered_picture.psd");
    UndoRoundTrip trip(*project, counters());
    trip.SetStore([&] {
        const QByteArray b = StoredAll();
        return UndoRoundTrip::Bytes(b.begin(), b.end());
    });
    Outcome outcome;
    size_t undoSteps = 0;
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        EXPECT_EQ(outcome.result, 3);
        EXPECT_TRUE(outcome.errors.empty()) << outcome.errors.utf8();
        ASSERT_EQ(columns(), 7);
        // The new elements go right after Bmp, the last made nearest to it;
        // each is named as its layer is.
        ASSERT_EQ(columnOf(bmp), 2);
        AS_DopeSheetLevelObj* first = column(4);
        AS_DopeSheetLevelObj* second = column(3);
        EXPECT_EQ(first->GetLevelName(), UT_String("two"));
        EXPECT_EQ(second->GetLevelName(), UT_String("three"));
        EXPECT_EQ(column(5), walk);
        EXPECT_EQ(cellImage(bmp), png("three_agpsd.0.png"));
        EXPECT_EQ(cellImage(first), png("three_agpsd.1.png"));
        EXPECT_EQ(cellImage(second), png("three_agpsd.2.png"));
        // Offsets in document heights x 3750 (y up), times (100/200) / (375/500).
        expectNear(placement(bmp), {-1250, 625, 0.5, 0.5});
        expectNear(placement(first), {1750, -750, 0.2, 0.2});
        expectNear(placement(second), {-2000, 1000, 0.3, 0.3});
        for (int i = 0; i < columns(); ++i)
            EXPECT_TRUE(order()->IsSceneVisible(order()->GetIdxFromLevelId(column(i)->GetLevelId()))) << i;
    };
    hooks.afterUndo = [&] {
        for (CDopeSheetObj* each : project->GetDopeSheetOrder())
            each->PurgeDeletedLevels();
    };
    const UndoRoundTrip::Result r = trip.Run([&] {
        auto command = std::make_unique<UT_ComplexCommand>();
        const size_t before = Undo().GetUndoCount();
        outcome = run({file}, atBmp(), command.get(), false);
        undoSteps = Undo().GetUndoCount() - before;
        Undo().AddUndo(command.release(), UT_String("Import"));
    }, hooks);
    EXPECT_EQ(undoSteps, 0u) << "with a complex command nothing goes to the history directly";
    EXPECT_NE(r.done, r.before);
}

// Without a complex command each step is its own undo entry; the order flag
// true puts the new element before column 2; a hidden layer's element is
// hidden in the scene.
TEST_F(BitmapFactory, AHiddenLayersElementIsHiddenAndStepsGoToTheHistory)
{
    const PL_FileSpec file = copy("hidden_agpsd.psd", "hidden.psd");
    const size_t before = Undo().GetUndoCount();
    const Outcome o = run({file}, atBmp(), nullptr, true);
    EXPECT_EQ(o.result, 2);
    EXPECT_EQ(Undo().GetUndoCount(), before + 4) << "two imports and two scalings";
    ASSERT_EQ(columns(), 6);
    ASSERT_EQ(columnOf(bmp), 3) << "the new element goes in front of the caller's column";
    AS_DopeSheetLevelObj* made = column(2);
    EXPECT_EQ(made->GetLevelName(), UT_String("hidden")) << "named as its layer is";
    EXPECT_EQ(cellImage(bmp), png("hidden_agpsd.0.png"));
    EXPECT_EQ(cellImage(made), png("hidden_agpsd.1.png"));
    EXPECT_TRUE(order()->IsSceneVisible(order()->GetIdxFromLevelId(bmp->GetLevelId())));
    EXPECT_FALSE(order()->IsSceneVisible(order()->GetIdxFromLevelId(made->GetLevelId())));
    // 30 x 20 at 100, 50 of 200 x 100: ((30 - 200) / 2 + 100) / 100 = 0.15 and
    // ((20 - 100) / 2 + 50) / 100 = 0.1 document heights, times 3750 and 2/3.
    expectNear(placement(made), {375, -250, 0.15, 0.15});
}

// Files refused before reading are listed by why; a file that fails to read
// goes under the unsupported-features heading; the result is the bitmap
// count of the last file that gave any.
TEST_F(BitmapFactory, TheRunsListsAndMessages)
{
    const PL_FileSpec rgb16 = copy("rgb16.psd", "rgb16.psd");
    const PL_FileSpec cmyk = copy("cmyk.psd", "cmyk.psd");
    const PL_FileSpec big = copy("three_agpsd.psd", "big.psd");
    const PL_FileSpec two = copy("layers_rgb_rle.psd", "two.psd");
    const std::string cutPath = m_tmp.file("cut.psd");
    {
        QFile whole(QString::fromStdString(Fixture("layers_rgb_rle.psd")));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        QFile cut(QString::fromStdString(cutPath));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(whole.read(300));
    }
    const PL_FileSpec cut(UT_String(cutPath.c_str()));
    const auto path = [](const PL_FileSpec& f) { return f.GetFilePath(); };

    // 200 x 100 x 4 bytes is over the limit, 80 x 40 x 4 under it.
    Outcome o = run({rgb16, big, two, cmyk, cut}, atBmp(), nullptr, false, 12801);
    EXPECT_EQ(o.result, 2);
    EXPECT_EQ(o.tooLargeList, path(big) + "\n");
    EXPECT_EQ(o.unsupportedList, path(cmyk) + "\n");
    ASSERT_EQ(o.unsupported.size(), 1u);
    EXPECT_EQ(o.unsupported[0].GetFilePath(), path(cmyk));
    EXPECT_EQ(o.errors, UT_String("PSD files reported the following messages:\n") + "\nCannot be imported:\n" +
                            path(cut) + ": its layer data does not fit the file\n");

    // Nothing read: the result is 0, whatever came before.
    o = run({cut}, atBmp(), nullptr, false);
    EXPECT_EQ(o.result, 0);
}

// An ImageMagick document with named layers comes in as one element per
// layer, named as the layers are; damaged copies are each refused with their
// reason and leave the project's stored bytes as they were.
TEST_F(BitmapFactory, ImageMagickLayersAreNamedAndDamagedCopiesAreRefusedWithTheirReason)
{
    const std::string d = m_tmp.path();
    auto im = [&](const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(QString::fromStdString(d));
        p.start("convert", args);
        return vztest::WaitForFinished(p, 120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    ASSERT_TRUE(im({"-size", "16x12", "gradient:#336699-#cc8800", "-depth", "8", "PNG24:sky.png"}));
    ASSERT_TRUE(im({"-size", "6x4", "gradient:#10e020-#2010e0", "-depth", "8", "PNG24:patch.png"}));
    ASSERT_TRUE(im({"(", "sky.png", "-set", "label", "Sky", ")", "(", "sky.png", "-set", "label", "Sky", ")", "(",
                    "patch.png", "-set", "label", "Patch", "-repage", "+4+2", ")", "-depth", "8", "-adjoin",
                    "named.psd"}));
    const std::string named = m_tmp.file("named.psd");
    QFile source(QString::fromStdString(named));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray good = source.readAll();
    source.close();

    struct Damage {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } damages[] = {
        {"signature.psd", QByteArray(good).replace(0, 4, "8BPX"), "it is not a PSD file (its signature is not 8BPS)"},
        {"version.psd", QByteArray(good).replace(4, 2, QByteArray("\0\7", 2)), "its version is not 1"},
        {"empty.psd", QByteArray(), "the file is empty"},
    };
    const QByteArray before = StoredAll();
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        const std::string path = m_tmp.file(damage.name);
        QFile out(QString::fromStdString(path));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(damage.bytes);
        out.close();
        const PL_FileSpec file{UT_String(path.c_str())};
        const Outcome o = run({file}, atBmp(), nullptr, false);
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(o.errors.utf8(), "PSD files reported the following messages:\n\nCannot be imported:\n" + path +
                                       ": " + damage.reason + "\n");
        EXPECT_TRUE(o.unsupportedList.empty());
        EXPECT_TRUE(o.tooLargeList.empty());
        EXPECT_EQ(StoredAll(), before) << "a refused file changes nothing";
    }

    const Outcome o = run({PL_FileSpec(UT_String(named.c_str()))}, atBmp(), nullptr, false);
    EXPECT_EQ(o.result, 2);
    EXPECT_TRUE(o.errors.empty()) << o.errors.utf8();
    ASSERT_EQ(columns(), 6);
    EXPECT_EQ(column(columnOf(bmp) + 1)->GetLevelName(), UT_String("Patch"));
}

TEST(BitmapFactoryAdd, BitmapsKeepPixelsAndPlacementAndRefuseWhatCannotBeABitmap)
{
    IM_BitmapFactoryImpl factory(true, nullptr);
    const SDK_RGBA_Base<unsigned char> pixels[6] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12},
                                                    {13, 14, 15, 16}, {17, 18, 19, 20}, {21, 22, 23, 24}};
    const unsigned short name[] = {'/', 'a', '.', 'p', 's', 'd', 0};
    factory.AddBitmap(name, 3, 2, {0.1, 0.2, 0.5, 0.25}, false, pixels);
    // Refused: no pixels, no size, a size beyond a bitmap buffer.
    factory.AddBitmap(name, 3, 2, {0, 0, 1, 1}, true, static_cast<const SDK_RGBA_Base<unsigned char>*>(nullptr));
    factory.AddBitmap(name, 0, 2, {0, 0, 1, 1}, true, pixels);
    factory.AddBitmap(name, 3, -1, {0, 0, 1, 1}, true, pixels);
    factory.AddBitmap(name, 1 << 30, 1 << 30, {0, 0, 1, 1}, true, pixels);
    // Too few values: no offset, a scale of 1 for what is missing.
    factory.AddBitmap(nullptr, 1, 1, {0.4}, true, pixels);
    ASSERT_EQ(factory.GetBitmaps().size(), 2u);

    const IM_BitmapFactoryImpl::Entry& e = factory.GetBitmaps()[0];
    EXPECT_EQ(e.first.second, UT_String("/a.psd"));
    EXPECT_DOUBLE_EQ(e.second.xOffset, 0.1 * 3750);
    EXPECT_DOUBLE_EQ(e.second.yOffset, 0.2 * -3750);
    EXPECT_EQ(e.second.xScale, 0.5);
    EXPECT_EQ(e.second.yScale, 0.25);
    EXPECT_FALSE(e.second.visible);
    ASSERT_EQ(e.first.first->GetWidth(), 3);
    auto* map = dynamic_cast<BM_PixelMap<BM_PixelRgba32>*>(e.first.first->GetBitmap(false));
    ASSERT_NE(map, nullptr);
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 3; ++x) {
            const BM_PixelRgba32* p = map->GetPixelAt(x, y);
            const SDK_RGBA_Base<unsigned char>& s = pixels[y * 3 + x];
            EXPECT_EQ(std::vector<int>({p->r, p->g, p->b, p->a}), std::vector<int>({s.red, s.green, s.blue, s.alpha}));
        }
    const IM_BitmapFactoryImpl::Entry& f = factory.GetBitmaps()[1];
    EXPECT_TRUE(f.first.second.empty());
    EXPECT_DOUBLE_EQ(f.second.xOffset, 0.4 * 3750);
    EXPECT_EQ(f.second.yOffset, 0.0);
    EXPECT_EQ(f.second.xScale, 1.0);
    EXPECT_EQ(f.second.yScale, 1.0);
}

// Sixteen bits a channel: the same placement as eight bits (y up), the
// values kept whole.
TEST(BitmapFactoryAdd, SixteenBitBitmapsArePlacedLikeEightBitOnes)
{
    IM_BitmapFactoryImpl factory(false, nullptr);
    const SDK_RGBA_Base<short> pixels[2] = {{1000, -2, 3, 32767}, {4, 5, 6, 7}};
    factory.AddBitmap(nullptr, 2, 1, {0.1, 0.2, 1, 1}, true, pixels);
    factory.AddBitmap(nullptr, 2, 1, {0, 0, 1, 1}, true, static_cast<const SDK_RGBA_Base<short>*>(nullptr));
    ASSERT_EQ(factory.GetBitmaps().size(), 1u);
    const IM_BitmapFactoryImpl::Entry& e = factory.GetBitmaps()[0];
    EXPECT_DOUBLE_EQ(e.second.xOffset, 0.1 * 3750);
    EXPECT_DOUBLE_EQ(e.second.yOffset, 0.2 * -3750);
    auto* map = dynamic_cast<BM_PixelMap<BM_PixelRgba64>*>(e.first.first->GetBitmap(false));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetPixelAt(0u, 0u)->r, 1000);
    EXPECT_EQ(map->GetPixelAt(0u, 0u)->g, 0xfffe);
    EXPECT_EQ(map->GetPixelAt(0u, 0u)->a, 32767);
    EXPECT_EQ(map->GetPixelAt(1u, 0u)->b, 6);
}
