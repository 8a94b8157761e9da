// The cell information panel as the widget factory builds it from its form,
// attached to a document, shown in a real window: element "A" exposes d1 on
// frames 0-3, d2 on 4-8 and d3 on 9; "B" exposes x on 0-5, y on 6, x on 7-9;
// "Empty" has no drawing; "Voice" is a sound element.

#include "../DialogTestSupport.h"
#include "sheetcommands/SheetTestSupport.h"
#include "support/UndoRoundTrip.h"

#include "core/settings/RM_CoreResource.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "exposuresheet/infopanel/DS_ElementInfoTabDlg.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/panels/TUI_DocumentInterface.h"
#include "vector/drawing/GR_DrawingObj.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The document face of a test project.
class ProjectDocument : public TUI_DocumentInterface {
public:
    // The pointer is kept without ownership: nothing here deletes it, so the project has to
    // outlive this document. In the fixture it does, because the project belongs to a base class,
    // and bases are destroyed after members.
    explicit ProjectDocument(CAnimationSetObj* p) : project(p) {}
    void InitDocument() override {}
    void InitDocument(const PL_FileSpec&) override {}
    CAnimationSetObj* GetAnimationSet() override { return project; }
    const CAnimationSetObj* GetAnimationSet() const override { return project; }
    SPO_SettingsMgr* GetSPOSettingMgr() override { return nullptr; }
    bool DoFileSave(bool, bool) override { return true; }
    bool CanCloseDocument(bool) override { return true; }
    bool IsDocumentDirty() const override { return false; }
    CAnimationSetObj* project;
};

// Each test gets a fresh project, a panel attached to it and the global cell cursor pointing at
// its scene. Tests move the cursor with Select() or SelectCell(), act on the panel's own widgets,
// then compare Cells() and Steps() with what they held before.
class WindowElementInfoPanel : public ::testing::Test, public SheetProject {
protected:
    void SetUp() override
    {
        a = AddVector("A");
        d1 = Named(a, "d1");
        d2 = Named(a, "d2");
        d3 = Named(a, "d3");
        // The arguments after the drawing are the first frame and the number of frames: 0, 4
        // covers frames 0-3, then 4, 5 covers 4-8 and 9, 1 covers frame 9 alone.
        Expose(a, d1, 0, 4);
        Expose(a, d2, 4, 5);
        Expose(a, d3, 9, 1);
        b = AddVector("B");
        const DopeSheetDrawingId x = Named(b, "x");
        // x is laid over all ten frames first and y then replaces frame 6, which splits x into the
        // runs 0-5 and 7-9. In the other order x would cover y.
        Expose(b, x, 0, 10);
        Expose(b, Named(b, "y"), 6, 1);
        empty = AddVector("Empty");
        voice = AS_SoundLevel::BuildLevel(UT_String("Voice"), scene->GetNextLevelId());
        scene->AddLevel(voice, false);
        // The visible order is brought up to date once all elements exist, since Index() looks
        // columns up in it. It also comes before the cursor is bound to that order.
        scene->GetSPCompositionOrder()->UpdateVisibleLevels();
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());

        QFile file(RM_CoreResource::RM_GetResourcePath(UT_String("forms/DS_ElementInfoTabDlg.ui")).ToQString());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        UI_WidgetFactory factory;
        // The load is given no parent widget, so the fixture's pointer alone owns the panel. If
        // the form's root had another class the cast would give null and the next check would stop
        // the test.
        panel.reset(dynamic_cast<DS_ElementInfoTabDlg*>(factory.load(&file, nullptr)));
        ASSERT_TRUE(panel) << "the form's root is the panel";
        panel->FinishCreate();
        panel->Initialize(&document);
        // The controls are found by their object names in the form. Renaming one there leaves a
        // null pointer here, which the check below reports before any test can use it.
        slider = panel->findChild<QSlider*>("slider");
        edit = panel->findChild<QLineEdit*>("drawingName");
        frameNb = panel->findChild<QLabel*>("frameNb");
        elementName = panel->findChild<QLabel*>("elementName");
        showPreview = panel->findChild<QCheckBox*>("_showPreview");
        ASSERT_TRUE(slider && edit && frameNb && elementName && showPreview);
        panel->resize(260, 300);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    void TearDown() override
    {
        // Google Test runs TearDown even after a fatal failure in SetUp, so the panel may be null.
        // Otherwise it is detached from the document before it is destroyed, while the project is
        // still alive.
        if (panel)
            panel->Initialize(nullptr);
        panel.reset();
    }

    // Makes a drawing with this name in the element and returns its id. No frame shows it until
    // Expose() places it, which is why the id is handed on.
    static DopeSheetDrawingId Named(AS_DrawingLevelObj* level, const char* name)
    {
        const DopeSheetDrawingId id = level->CreateDrawing(UT_String(name));
        level->GetDrawing(id)->CreateDrawing();
        return id;
    }
    // Goes from the element's id to its position in the composition order, and from there to its
    // position among the visible ones. The result is valid only until elements are added, so it is
    // computed anew for each selection.
    AS_COVisIdx Index(AS_DopeSheetLevelObj* level) const
    {
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        return AS_COVisIdx(AS_COVisIdx::AllGroup,
                           order->GetVisIdxFromIdx(AS_COVisIdx::AllGroup, order->GetIdxFromLevelId(level->GetLevelId())));
    }
    // Selects frames first..last of the elements from..to, current at
    // (frame, current element), then refreshes the panel as the cursor's
    // notification does.
    void Select(AS_DopeSheetLevelObj* from, AS_DopeSheetLevelObj* to, int first, int last, int frame,
                AS_DopeSheetLevelObj* current)
    {
        // This is a reference to the global cursor, not a copy: the panel has to see the selection
        // made through it.
        AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
        cursor.SetSelection(first, Index(from), last, Index(to));
        cursor.SetCurrentPos(frame, Index(current));
        panel->UpdateForCurrentSelection();
    }
    void SelectCell(AS_DopeSheetLevelObj* level, int frame) { Select(level, level, frame, frame, frame, level); }
    // Writes the names shown on frames 0-9 in order, with empty frames left out. Element "A"
    // starts as "d1 d1 d1 d1 d2 d2 d2 d2 d2 d3". The unsigned index makes GetDrawing look up a
    // frame, where Named() passes a drawing id.
    std::string Cells(AS_DrawingLevelObj* level) const
    {
        std::string out;
        for (unsigned f = 0; f < 10; ++f)
            if (AS_DopeSheetDrawingObj* drawing = level->GetDrawing(f))
                out += (f ? " " : "") + drawing->GetNameSuffix().utf8();
        return out;
    }
    size_t Steps() const { return project->GetUndoRedoManager()->GetUndoCount(); }
    // Selecting everything first makes the keys replace the shown name instead of adding to it;
    // Return then commits the text.
    void Type(const char* text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // A slider drag through the widget's own signals: press, values, release.
    void Drag(std::initializer_list<int> values)
    {
        // While the slider is down, each changed value is reported as part of a drag. QSlider
        // stays silent when set to the value it already has, so a list should not repeat a value
        // if every entry is to count.
        slider->setSliderDown(true);
        for (int v : values)
            slider->setValue(v);
        slider->setSliderDown(false);
    }

    ProjectDocument document{project.get()};
    std::unique_ptr<DS_ElementInfoTabDlg> panel;
    QSlider* slider = nullptr;
    QLineEdit* edit = nullptr;
    QLabel* frameNb = nullptr;
    QLabel* elementName = nullptr;
    QCheckBox* showPreview = nullptr;
    AS_VectorGraphicLevelObj* a = nullptr;
    AS_VectorGraphicLevelObj* b = nullptr;
    AS_VectorGraphicLevelObj* empty = nullptr;
    AS_SoundLevel* voice = nullptr;
    DopeSheetDrawingId d1, d2, d3;
};

} // namespace

TEST_F(WindowElementInfoPanel, LabelsAndControlsFollowTheSelection)
{
    struct Row {
        const char* name;
        AS_DopeSheetLevelObj *from, *to;
        int first, last, frame;
        AS_DopeSheetLevelObj* current;
        bool enabled;
        const char* element;
        const char* frames;
        const char* drawing;
    };
    // Frames are counted from 0 in the selection and from 1 in the label. A single cell stands for
    // the rest of its run: frame 6 lies in d2's run 4-8, so the label runs from 7 to 9. A range
    // keeps its own bounds, 1-5 giving 2 to 6, and shows the drawing of its first frame.
    const Row rows[] = {
        {"inside a run of 5 to 9", a, a, 6, 6, 6, a, true, "A", "Frames 7 to 9", "d2"},
        {"a run of one", b, b, 6, 6, 6, b, true, "B", "Frame 7", "y"},
        {"a range of frames", a, a, 1, 5, 1, a, true, "A", "Frames 2 to 6", "d1"},
        {"two columns", a, b, 6, 6, 6, a, false, "", "", ""},
        {"another column than the current", a, a, 6, 6, 6, b, false, "", "", ""},
        {"a sound element", voice, voice, 2, 2, 2, voice, false, "", "", ""},
    };
    // The same panel goes through all rows, so the disabled rows, which come after enabled ones,
    // also prove that old texts are cleared.
    for (const Row& r : rows) {
        Select(r.from, r.to, r.first, r.last, r.frame, r.current);
        EXPECT_EQ(edit->isEnabled(), r.enabled) << r.name;
        EXPECT_EQ(slider->isEnabled(), r.enabled) << r.name;
        EXPECT_EQ(elementName->text().toStdString(), r.element) << r.name;
        EXPECT_EQ(frameNb->text().toStdString(), r.frames) << r.name;
        EXPECT_EQ(edit->text().toStdString(), r.drawing) << r.name;
    }
    SelectCell(a, 6);
    // The count covers frames 6, 7 and 8, from the selected cell to the end of d2's run. On the
    // slider 0 is the empty name and d1, d2, d3 follow as 1, 2, 3, hence maximum 3 and value 2.
    EXPECT_EQ(panel->GetCellCount(), 3);
    EXPECT_EQ(slider->maximum(), 3);
    EXPECT_EQ(slider->value(), 2);
}

TEST_F(WindowElementInfoPanel, TheSliderSpansTheEmptyNameAndTheDrawings)
{
    SelectCell(empty, 0);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(slider->isEnabled()) << "only the empty name";
    EXPECT_EQ(panel->GetNames().size(), 1u);
    AS_VectorGraphicLevelObj* one = AddVector("One");
    Expose(one, Named(one, "only"), 0, 2);
    // The element was added after SetUp, so the visible order must be refreshed before
    // SelectCell() can find its column.
    scene->GetSPCompositionOrder()->UpdateVisibleLevels();
    SelectCell(one, 0);
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 1);
    EXPECT_EQ(slider->value(), 1);
    // Laid out or not, the tick interval is a positive count.
    slider->resize(3, slider->height());
    SelectCell(a, 0);
    EXPECT_GE(slider->tickInterval(), 1);
}

TEST_F(WindowElementInfoPanel, TypingANameRelabelsTheRunOnce)
{
    MessageRecorder recorder;
    // The recorder receives the messages while the setter lives. It is declared first so that it
    // is destroyed after the setter.
    UT_MsgHandlerSetter setter(&recorder);
    SelectCell(a, 6);
    const std::string before = Cells(a);

    // The name shown: nothing recorded.
    const size_t steps = Steps();
    Type("d2");
    EXPECT_EQ(Steps(), steps);

    UndoRoundTrip trip(*project);
    trip.Run([&] {
        Type("D3");
        // A line edit can report the end of editing on Return and again when it loses focus. The
        // second report must not become another step, or the single Undo at the end would not
        // bring the old cells back.
        edit->clearFocus();
        QApplication::processEvents();
    });
    // Only frames 6-8 change. Frames 4 and 5 of the same run lie before the selected cell and keep
    // d2, and frame 9 showed d3 already.
    EXPECT_EQ(Cells(a), "d1 d1 d1 d1 d2 d2 d3 d3 d3 d3");
    EXPECT_EQ(edit->text().toStdString(), "d3") << "the name as stored";
    EXPECT_EQ(project->GetUndoRedoManager()->GetUndoLabel(), UT_String("Rename Cell"));
    EXPECT_EQ(slider->value(), 3);
    EXPECT_TRUE(recorder.messages.empty());

    // Unknown: refused, the edit shows the drawing again.
    const size_t now = Steps();
    Type("nothing");
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"Drawing not found."});
    EXPECT_EQ(edit->text().toStdString(), "d3");
    EXPECT_EQ(Steps(), now);
    project->GetUndoRedoManager()->Undo();
    EXPECT_EQ(Cells(a), before);
}

TEST_F(WindowElementInfoPanel, ASliderDragIsOneStep)
{
    SelectCell(a, 6);
    const std::string before = Cells(a);
    UndoRoundTrip trip(*project);
    // The drag passes d1 and the empty name before it stops on d3. One Undo must restore the cells
    // from before the press, not those of an intermediate value.
    auto r = trip.Run([&] { Drag({1, 0, 3}); });
    EXPECT_EQ(Cells(a), "d1 d1 d1 d1 d2 d2 d3 d3 d3 d3");
    EXPECT_EQ(project->GetUndoRedoManager()->GetUndoLabel(), UT_String("Rename Cell"));
    project->GetUndoRedoManager()->Undo();
    EXPECT_EQ(Cells(a), before);

    // Released on the name it started from: still exactly one step.
    panel->Refresh();
    // Undo has put d2 back under the cursor and the panel has been refreshed, so this drag starts
    // at 2 and also ends there.
    const size_t steps = Steps();
    Drag({1, 3, 2});
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Cells(a), before);
}

TEST_F(WindowElementInfoPanel, ThePreviewRendersOnlyForANewKeyOrStamp)
{
    SelectCell(a, 6);
    const int start = panel->GetRenderCount();
    panel->UpdatePreview();
    const int first = panel->GetRenderCount();
    // Showing the panel or its timer may already have rendered this drawing, so the call adds one
    // render or none. The later checks count from this settled value.
    EXPECT_LE(first, start + 1);
    EXPECT_GE(first, 1) << "the shown drawing renders";
    panel->UpdatePreview();
    EXPECT_EQ(panel->GetRenderCount(), first) << "same key and stamp";
    dynamic_cast<GR_DrawingObj*>(a->GetDrawing(d2)->GetDrawingObj())->UpdateModificationFlags();
    panel->UpdatePreview();
    EXPECT_EQ(panel->GetRenderCount(), first + 1) << "a new stamp";
    SelectCell(a, 9);
    panel->UpdatePreview();
    EXPECT_EQ(panel->GetRenderCount(), first + 2) << "another drawing";

    const int settled = panel->GetRenderCount();
    // Marks d1, the drawing on frame 0, as modified, so that a render is due whenever the preview
    // is allowed to run.
    auto stamp = [&] { dynamic_cast<GR_DrawingObj*>(a->GetDrawing(d1)->GetDrawingObj())->UpdateModificationFlags(); };
    SelectCell(a, 0);
    // Unchecked box: nothing, and the label is emptied.
    showPreview->setChecked(false);
    panel->UpdatePreview();
    EXPECT_EQ(panel->GetRenderCount(), settled);
    // Checking the box renders d1 at once, with no call to UpdatePreview().
    showPreview->setChecked(true);
    EXPECT_EQ(panel->GetRenderCount(), settled + 1);
    // Hidden: nothing.
    stamp();
    panel->hide();
    panel->UpdatePreview();
    EXPECT_EQ(panel->GetRenderCount(), settled + 1);
    // Minimised: nothing.
    panel->showMinimized();
    QApplication::processEvents();
    panel->UpdatePreview();
    EXPECT_EQ(panel->GetRenderCount(), settled + 1);
    // The stamp set before hiding is still pending, so being shown again brings exactly one render
    // however many calls were skipped. A timer tick during the wait does no harm, as the explicit
    // call then finds the same key and stamp.
    panel->showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    panel->UpdatePreview();
    EXPECT_EQ(panel->GetRenderCount(), settled + 2);
    EXPECT_NE(panel->GetPreviewTimer(), nullptr);
    EXPECT_EQ(panel->GetPreviewTimer()->interval(), DS_ElementInfoTabDlg::kPreviewPeriodMs);
}
