// The select tool without a window: the arrow-key offsets of each view, the
// selection each picked kind makes, the drag command each level kind gets
// (the motion-point tool's delegation included), and the tool's row and
// ghost test.
#include "SceneToolsScene.h"

#include "core/settings/RM_CoreResource.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"

#include "scenetools/commands/DC_InteractiveSelectCommand.h"
#include "scenetools/manager/SP_ToolTable.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "scenetools/select/SP_CanvasSelectTool.h"
#include "scenetools/skew/SP_CanvasSkewTool.h"
#include "scenetools/tools/SP_ToolContext.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>

#include <functional>
#include <memory>
#include <set>
#include <typeinfo>

TEST(SelectTool, ArrowKeysGiveTheOffsetOfEachView)
{
    // The offsets stand in the order dy, dx, dz, the same as the out parameters of
    // CalculateOffset, so y comes before x.
    struct Case {
        int view;
        int key;
        bool alt;
        double dy, dx, dz;
    };
    const double s = 7;
    // In view 1, Up gives dy = 7, but with Alt it gives dz = -7 instead. In view 2, Left and Right
    // move along z, and in view 3, Up and Down do. The Alt cases of views 2 and 3 show a plain
    // offset: Alt with Down in view 2 still gives dy = -7.
    const Case cases[] = {
        {1, Qt::Key_Up, false, s, 0, 0},    {1, Qt::Key_Down, false, -s, 0, 0}, {1, Qt::Key_Up, true, 0, 0, -s},
        {1, Qt::Key_Down, true, 0, 0, s},   {1, Qt::Key_Right, false, 0, s, 0}, {1, Qt::Key_Left, true, 0, -s, 0},
        {2, Qt::Key_Up, false, s, 0, 0},    {2, Qt::Key_Down, true, -s, 0, 0},  {2, Qt::Key_Right, false, 0, 0, -s},
        {2, Qt::Key_Left, false, 0, 0, s},  {3, Qt::Key_Up, false, 0, 0, -s},  {3, Qt::Key_Down, false, 0, 0, s},
        {3, Qt::Key_Right, true, 0, s, 0},  {3, Qt::Key_Left, false, 0, -s, 0},
    };
    for (const Case& c : cases) {
        // Starting at 1 proves that all three values are written: an axis left untouched would
        // read 1 where the case expects 0 or a full step.
        double dy = 1, dx = 1, dz = 1;
        EXPECT_TRUE(SP_CanvasSelectTool::CalculateOffset(c.view, PL_Keyboard::Key(c.key), c.alt, s, dy, dx, dz));
        EXPECT_EQ(dy, c.dy) << c.view << " " << c.key << " " << c.alt;
        EXPECT_EQ(dx, c.dx) << c.view << " " << c.key << " " << c.alt;
        EXPECT_EQ(dz, c.dz) << c.view << " " << c.key << " " << c.alt;
    }
    double dy = 0, dx = 0, dz = 0;
    // A key that is no arrow, or a view outside the three above, is refused with false. What the
    // offsets hold then is not checked.
    EXPECT_FALSE(SP_CanvasSelectTool::CalculateOffset(1, PL_Keyboard::Key(Qt::Key_A), false, s, dy, dx, dz));
    EXPECT_FALSE(SP_CanvasSelectTool::CalculateOffset(4, PL_Keyboard::Key(Qt::Key_Up), false, s, dy, dx, dz));
}

// A small scene with one level of each kind the tool tells apart. The current selection lives in
// the global cell iterator, not in this fixture, so the tests set it before they rely on it.
class SelectToolKinds : public ::testing::Test {
protected:
    SelectToolKinds()
    {
        red = s.Drawing("red", 0, 0, 0, CM_Rgba(200, 0, 0, 255));
        peg = s.Peg("peg", 10, 20, C3DPoint(100, 0, 0));
        camera = s.Camera("cam");
        sound = s.Sound("sound");
        // Gives red a peg parent, which the peg-only check needs in order to have a peg to select.
        s.Parent(red, peg);
        // Comes after the levels are made and parented. The selection test calls it again after
        // adding another drawing.
        s.Bind();
        settings = std::make_unique<SPO_SettingsMgr>(s.project.get());
        // The tool and the context share one settings object, so a mode switched on through
        // settings is seen by both.
        tool.SetSettingsMgr(settings.get());
        context.m_project = s.project.get();
        context.m_settings = settings.get();
    }

    SceneToolsProject s;
    AS_VectorGraphicLevelObj* red = nullptr;
    AS_PegLevelObj* peg = nullptr;
    AS_CameraLevelObj* camera = nullptr;
    AS_SoundLevel* sound = nullptr;
    // Declared after s and before tool, so on destruction the tool goes first, then the settings,
    // then the project they were built from.
    std::unique_ptr<SPO_SettingsMgr> settings;
    SP_CanvasSelectTool tool;
    SP_ToolContext context;
};

TEST_F(SelectToolKinds, EachPickedKindMakesItsSelection)
{
    // Starting on red makes the switch to the peg visible in the checks that follow.
    s.Select(red);
    AS_GlobalCellIteratorObservable.SetCurrentFrame(3);
    // Selecting the current-frame point must change the level but leave the frame at 3. The
    // iterator keeps the CURRENT_FRAME marker itself, not the number 3.
    tool.SetSelectedFramePoint(peg, AS_CellIterator::CURRENT_FRAME);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectionType(), uint32_t(AS_CellIterator::kFramePoint));
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectedFramePoint(), AS_CellIterator::CURRENT_FRAME);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(), peg);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 3);

    // Another frame's point is selected as that point (a press then moves nothing).
    tool.SetSelectedFramePoint(peg, 6);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectionType(), uint32_t(AS_CellIterator::kFramePoint));
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectedFramePoint(), 6);

    // The level is still the peg, so only the selection type tells this apart from the point
    // selected before it.
    tool.SetSelectedPeg(peg);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectionType(), uint32_t(AS_CellIterator::kPegLevel));

    tool.SetSelectedSplinePoint(peg, 0);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectionType(), uint32_t(AS_CellIterator::kSplinePoint));
    EXPECT_EQ(tool.GetSelectedHandle(), 0);

    // Besides changing the level, this has to drop the path point's handle: it was 0 just above
    // and must go back to -1.
    tool.SetSelectedCamera(camera);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(), camera);
    EXPECT_EQ(tool.GetSelectedHandle(), -1);

    // The second argument is the element whose ghost was picked, and the tool itself remembers it.
    tool.SetSelectedGhostSpline(peg, red);
    EXPECT_EQ(tool.GetGhostElement(), red);

    tool.SetSelectedBaseLevelElement(red);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(), red);
    // The same call on the same drawing now ends on its parent peg, so the outcome depends on the
    // setting and not on what was picked.
    settings->SetPegOnlyMode(true);
    tool.SetSelectedBaseLevelElement(red);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(), peg) << "peg-only mode takes the peg";
    AS_VectorGraphicLevelObj* loose = s.Drawing("loose", 0, 0, 0, CM_Rgba(0, 0, 200, 255));
    s.Bind();
    // This drawing was never parented. The peg was selected until now, so the call has to clear
    // the selection and not merely leave it alone.
    tool.SetSelectedBaseLevelElement(loose);
    EXPECT_TRUE(AS_GlobalCellIteratorObservable.IsEmptySelection()) << "no peg parent: nothing";
    settings->SetPegOnlyMode(false);
}

TEST_F(SelectToolKinds, EachLevelKindGetsItsDragCommand)
{
    struct Case {
        const char* name;
        // Run inside the loop, just before the command is made, so each case sees its own
        // selection and not that of the last entry.
        std::function<void()> select;
        int mode;
        const std::type_info* made; // null: none
    };
    // The mode matters as much as the level: red gives the element command in mode 0 and the
    // by-child point command in mode 4, and the camera changes in the same way. One peg gives
    // different commands depending on whether the level or one of its points is selected.
    const Case cases[] = {
        {"peg", [&] { s.Select(peg); }, 0, &typeid(DC_InteractiveSelectPegCommand)},
        {"peg's current-frame point",
         [&] { AS_GlobalCellIteratorObservable.SelectFramePoint(peg, AS_CellIterator::CURRENT_FRAME); }, 0,
         &typeid(DC_InteractiveSelectSplinePointCommand)},
        {"peg's path point", [&] { AS_GlobalCellIteratorObservable.SelectSplinePoint(peg, 0); }, 0,
         &typeid(DC_InteractiveSelectSplinePointCommand)},
        {"element", [&] { s.Select(red); }, 0, &typeid(DC_InteractiveSelectElementCommand)},
        {"element for the motion-point tool", [&] { s.Select(red); }, 4,
         &typeid(DC_InteractiveSelectSplinePointByChildCommand)},
        {"camera", [&] { s.Select(camera); }, 0, &typeid(DC_InteractiveSelectCameraCommand)},
        {"camera for the motion-point tool", [&] { s.Select(camera); }, 4,
         &typeid(DC_InteractiveSelectSplinePointByChildCommand)},
        {"sound", [&] { s.Select(sound); }, 0, nullptr},
    };
    for (const Case& c : cases) {
        c.select();
        context.m_delegationMode = c.mode;
        // The caller owns the command, which is deleted at the end of each round. No level is
        // passed in: the choice rests on the global selection and the context's mode.
        std::unique_ptr<DC_InteractiveSelectCommand> made(tool.CreateSelectCommand(context, false));
        if (!c.made) {
            EXPECT_EQ(made, nullptr) << c.name;
            continue;
        }
        // Must stop the test on null, because typeid on a dereferenced null pointer throws
        // std::bad_typeid.
        ASSERT_NE(made, nullptr) << c.name;
        // Compares the exact type. A dynamic_cast would also accept a class derived from the
        // expected one.
        EXPECT_EQ(typeid(*made), *c.made) << c.name;
    }
    context.m_delegationMode = 0;
}

TEST(SelectTool, IsToolOneAndTheOnlyToolThatTakesGhosts)
{
    const SP_ToolTable::Maker* maker = SP_ToolTable::Instance().Find(1);
    ASSERT_NE(maker, nullptr);
    std::unique_ptr<SP_CanvasTool> made((*maker)());
    EXPECT_NE(dynamic_cast<SP_CanvasSelectTool*>(made.get()), nullptr);
    // Asked through the base class pointer, so the answer has to come from the object's real type.
    // The skew tool below is the counterexample.
    EXPECT_TRUE(SP_PickableGhostSpline::IsSelectTool(made.get()));
    SP_CanvasSkewTool skew;
    EXPECT_FALSE(SP_PickableGhostSpline::IsSelectTool(&skew));
}

TEST(SelectTool, TheSceneToolActionsReachTheManagerWithTheirUpdateSlots)
{
    QFile f(RM_CoreResource::RM_GetResourcePath(UT_String("actions.xml")).ToQString());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(&f));
    // The static meta object lists the slots without a manager being created.
    const QMetaObject& meta = SP_ScenePlanningToolManager::staticMetaObject;
    std::set<std::string> seen;
    const QDomNodeList list = doc.elementsByTagName("action");
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement e = list.at(i).toElement();
        if (e.attribute("target") != "ScenePlanningToolManager")
            continue;
        // Slots are looked up by normalized signature, so stray spaces in the XML must be removed
        // first.
        const QByteArray slot = QMetaObject::normalizedSignature(e.attribute("slot").toLatin1().constData());
        // indexOfSlot gives -1 for an unknown slot, so zero or more means the manager declares or
        // inherits it.
        EXPECT_GE(meta.indexOfSlot(slot.constData()), 0) << slot.constData();
        // The leading "1" is the code Qt's SLOT macro puts before a signature. It is added for the
        // name generator and cut off again, since indexOfSlot takes the bare signature.
        const std::string update = GUT_NullTarget::GenerateUpdateSlotName("1" + slot.toStdString()).substr(1);
        EXPECT_GE(meta.indexOfSlot(update.c_str()), 0) << update;
        seen.insert(slot.toStdString());
    }
    // Without these checks the test would pass even if no action named this target, because the
    // loop would then check nothing.
    EXPECT_TRUE(seen.count("OnSceneSelectTool()"));
    EXPECT_TRUE(seen.count("OnSkewTool()"));
}
