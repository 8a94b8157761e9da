// What the program gets of the drawing tool manager: the action file's
// entries (every slot and its update slot exist on the manager; the tool and
// cycle slots all have one) and the shell's component kinds the library
// installs when it loads.
#include "views/ToolTestSupport.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "core/settings/RM_CoreResource.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QDomDocument>
#include <QFile>
#include <QMetaMethod>

#include <gtest/gtest.h>

#include <set>

namespace {

struct Entry {
    QString id, slot, accel;
};

// The drawing commands a later part gives the manager; their menu entries
// stay disabled until then. A slot that appears is an error here until its
// entry goes.
const std::set<std::string> kAwaitedDrawingCommands = {};

std::vector<Entry> ManagerActions()
{
    QFile f(RM_CoreResource::RM_GetResourcePath(UT_String("actions.xml")).ToQString());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(&f));
    std::vector<Entry> out;
    const QDomNodeList list = doc.elementsByTagName("action");
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement e = list.at(i).toElement();
        if (e.attribute("target") == "DrawingToolManager")
            out.push_back({e.attribute("id"), e.attribute("slot"), e.attribute("accel")});
    }
    return out;
}

TEST(ToolActions, EverySlotAndUpdateSlotExistsOnTheManager)
{
    const QMetaObject& meta = DT_DrawingToolManager::staticMetaObject;
    const std::vector<Entry> actions = ManagerActions();
    ASSERT_GE(actions.size(), 40u);
    std::set<std::string> slotsSeen;
    std::set<std::string> awaitedSeen;
    for (const Entry& a : actions) {
        SCOPED_TRACE(a.id.toStdString());
        const QByteArray slot = QMetaObject::normalizedSignature(a.slot.toLatin1().constData());
        if (kAwaitedDrawingCommands.count(slot.toStdString())) {
            EXPECT_LT(meta.indexOfSlot(slot.constData()), 0) << slot.constData() << " exists now: drop it from the list";
            awaitedSeen.insert(slot.toStdString());
            continue;
        }
        EXPECT_GE(meta.indexOfSlot(slot.constData()), 0) << slot.constData();
        // Every command but the cycles shows its state through an update
        // slot of the generated name.
        const std::string update = GUT_NullTarget::GenerateUpdateSlotName("1" + slot.toStdString()).substr(1);
        const bool cycle = a.slot.startsWith("OnCycle");
        EXPECT_EQ(meta.indexOfSlot(update.c_str()) >= 0, !cycle) << update;
        slotsSeen.insert(slot.toStdString());
    }
    // Every tool command but the zoom and hand tools (application commands)
    // and every cycle but the zoom cycle has an entry.
    for (const char* s : {"OnSelectTool()", "OnContourEditorTool()", "OnPerspectiveTool()", "OnRepositionAllTool()",
                          "OnBrushTool()", "OnPencilTool()", "OnRectangleTool()", "OnEllipseTool()",
                          "OnPolylineTool()", "OnLineTool()", "OnPaintTool()", "OnUnpaintTool()",
                          "OnPaintUnpaintedTool()", "OnDropperTool()", "OnPenDropperTool()", "OnCloseGapTool()",
                          "OnStrokeTool()", "OnEditTextureTool()", "OnEraserTool()", "OnCutterTool()",
                          "OnScissorTool()", "OnCanvasRotateTool()", "OnTextTool()", "OnCycleSelect()",
                          "OnCycleBrush()", "OnCyclePaint()", "OnCycleEraser()", "OnOneShotDropperTool()",
                          "OnCommandShowHideStroke()", "OnApplyTabletPressure()", "OnAutoGapLarge()"})
        EXPECT_TRUE(slotsSeen.count(s)) << s;
    EXPECT_EQ(awaitedSeen, kAwaitedDrawingCommands);
}

TEST(ToolActions, TheShellMakesTheDrawingManagerAndAsksWhetherItHoldsTheKeyboard)
{
    GatewayDouble gateway;
    ToolProject project;
    RecordingToolTable table;
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    ASSERT_TRUE(factory.twinToolManagers && factory.twinToolManagers->newDrawing);
    ASSERT_TRUE(factory.toolManagers && factory.toolManagers->drawingToolGrabsKeyboard);
    EXPECT_FALSE(factory.toolManagers->drawingToolGrabsKeyboard());

    std::unique_ptr<VZS_ToolManager> made(factory.twinToolManagers->newDrawing(project.project.get()));
    auto* manager = dynamic_cast<DT_DrawingToolManager*>(made.get());
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(dynamic_cast<DT_DrawingToolManagerInterface*>(made.get()), nullptr);
    manager->SetCurrentToolManager(true);
    EXPECT_FALSE(factory.toolManagers->drawingToolGrabsKeyboard());
    manager->OnTextTool();
    auto* text = dynamic_cast<RecordingTextTool*>(manager->GetDrawingTool());
    ASSERT_NE(text, nullptr);
    text->typing = true;
    EXPECT_TRUE(factory.toolManagers->drawingToolGrabsKeyboard());
    // Not while the scene tools are current.
    manager->SetCurrentToolManager(false);
    EXPECT_FALSE(factory.toolManagers->drawingToolGrabsKeyboard());
    manager->SetCurrentToolManager(true);
    made.reset();
    EXPECT_FALSE(factory.toolManagers->drawingToolGrabsKeyboard());
}

} // namespace
