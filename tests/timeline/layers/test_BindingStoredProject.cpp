// The binding over a project stored through the project files and opened
// again: the same layers, rows, bars, symbols and boxes as over the scene it
// was made from in memory.

#include "timeline/layers/BindingFixture.h"

#include "core/settings/UT_MessageHandler.h"
#include "document/project/CDatabaseManager.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_SaveLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Everything the timeline shows of a scene, as text.
std::string Picture(TL_WebVorlLayerList& binding)
{
    // Each internal layer gives one line and the visible rows a last one, so two scenes can be
    // compared as plain strings.
    std::ostringstream out;
    for (int i = 0; i < binding.GetNumberOfInternalLayers(); ++i) {
        TL_Layer* layer = binding.GetInternalLayer(i);
        const TL_Track* track = layer->GetTrack();
        out << i << ' ' << KindOf(layer) << ' ' << layer->GetName().utf8() << " d" << layer->GetDepth() << " v"
            << layer->IsShown() << " c" << layer->IsCollapsed() << " n" << layer->IsNoteLevel() << " bar "
            << track->GetStartFrame() << '+' << track->GetNumberOfFrames() << " exp " << track->GetExposureStartFrame()
            << '+' << track->GetExposureNumberOfFrames() << " sym";
        // The index counts from the start of the bar, not from scene frame 0.
        for (int f = 0; f < track->GetNumberOfFrames(); ++f) {
            const TL_ExposureSymbol* e = track->GetExposureSymbol(f);
            // A frame without an exposure symbol prints -1, which can't be mistaken for a symbol
            // type, as those run from 0 to 4.
            out << ' ' << (e ? e->GetType() : -1);
            // A peg symbol prints its four channel types as digits. Any other symbol prints just
            // k, so two different drawing symbols look alike here.
            if (const auto* p = dynamic_cast<const TL_PegSymbol*>(track->GetFrameSymbol(f)))
                out << 'p' << p->GetPathType() << p->GetRotationType() << p->GetScaleType() << p->GetChildPegType();
            else if (track->GetFrameSymbol(f))
                out << 'k';
        }
        out << " boxes";
        for (const auto& [start, count] : track->GetBackgroundBoxes())
            out << ' ' << start << '+' << count;
        out << '\n';
    }
    out << "rows";
    for (int v : binding.GetVisibleLayerList())
        out << ' ' << v;
    return out.str();
}

TEST(BindingStoredProject, TheReopenedProjectShowsTheSameLayers)
{
    // Declared first and so destroyed last, after the project that was loaded from the directory.
    TestTempDir dir;
    UT_RecordingMessageHandler messages;
    std::string built;
    {
        // The inner block ends the fixture and its project before the stored files are opened.
        SceneFixture fixture;
        fixture.project->CreateDefaultPalette();
        fixture.project->CreateDefaultPenStyles();
        fixture.Order()->SetNoteLevel(fixture.Index(fixture.bitmap), true);
        fixture.Order()->SetCollapsed(fixture.Index(fixture.effect), true);
        fixture.peg->SetStartFrame(2);
        TestBinding binding;
        binding.ConnectToDataSet(fixture.project.get(), &AS_GlobalCellIteratorObservable, nullptr);
        built = Picture(binding);
        binding.ConnectToDataSet(nullptr, nullptr, nullptr);

        // The log is taken before the store and executed after it. The project is told of the
        // successful save once both steps have passed.
        SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
        SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
        ASSERT_TRUE(CDatabaseManager::StoreAnimationSet(PL_FileSpec(UT_String(dir.path())), fixture.project.get()));
        ASSERT_TRUE(log->Execute());
        fixture.project->SaveWasSuccessfull();
    }
    // These checks pin parts of the first picture, since two pictures lacking the same content
    // would also compare equal.
    ASSERT_NE(built.find("Annotation-B"), std::string::npos);
    ASSERT_NE(built.find("0 peg P d1 v1 c0 n0 bar 2+12"), std::string::npos);
    // Eight exposures and their boxes: 0+2 covers frames 0 and 1, 2+1 frame 2, 3+3 frames 3 to 5
    // and 7+1 frame 7. Frame 6 has type 0 and lies in no box.
    ASSERT_NE(built.find("sym 2 3 4 2 1 3 0 4 boxes 0+2 2+1 3+3 7+1"), std::string::npos);

    auto project = std::make_unique<CAnimationSetObj>();
    CAnimationSetObj::SetOpenProject(project.get());
    {
        SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
        project->SetRootDirectory(PL_FileSpec(UT_String(dir.path())));
        ASSERT_TRUE(CDatabaseManager::LoadAnimationSet(PL_FileSpec(UT_String(dir.path() + "/Untitled.vzp")),
                                                       project.get()));
    }
    CDopeSheetObj* scene = project->GetDopeSheetOrder().back();
    project->SetCurrentDopeSheet(scene, CAnimationSetObj::ProjectScene);
    // The observable is global, so it must be given the loaded scene before the binding connects
    // to it.
    AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
    AS_GlobalCellIteratorObservable.SetEmptySelection();
    TestBinding binding;
    binding.ConnectToDataSet(project.get(), &AS_GlobalCellIteratorObservable, nullptr);
    EXPECT_EQ(Picture(binding), built);
    // The globals outlive this test, so they let go of the scene and the project before the
    // project is destroyed.
    binding.ConnectToDataSet(nullptr, nullptr, nullptr);
    AS_GlobalCellIteratorObservable.ResetCompOrder();
    CAnimationSetObj::SetOpenProject(nullptr);
}

} // namespace
