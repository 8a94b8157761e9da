/*
 * Builds the tool manager on top of the base fixture's open project and settings, and stops SetUp
 * unless the selected tool is the one the tests will drive. The clipboard belongs to the whole
 * process, so it is emptied before and after each test. SelectPoint works through the global cell
 * iterator, while the clipboard helpers pass raw bytes under one format name.
 */
#pragma once
// The scene command project with a scene tool manager whose motion-point
// tool is selected, a recorder of the user messages, and helpers that
// select a motion point and read the clipboard's motion-point item.

#include "SceneCommandTestSupport.h"

#include "core/platform/PL_Clipboard.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/motion/SP_CanvasControlPointTool.h"
#include "scenetools/tools/SP_ToolContext.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>
#include <string>
#include <vector>

class MessageLog : public UT_MessageHandler {
public:
    // Keeps the type and the text; the other four strings are dropped, and 1 is the answer
    // whatever the type.
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        messages.push_back({type, text.utf8()});
        return 1;
    }
    struct Entry {
        MessageType type;
        std::string text;
    };
    std::vector<Entry> messages;
};

inline QString SplinePointFormat() { return QString::fromLatin1("Vorl Zask Studio Spline Point"); }

// The raw bytes of the clipboard's motion-point item (empty when none).
inline QByteArray SplinePointItem()
{
    // mimeData() can return null, so the pointer is tested before the format. An item stored with
    // no bytes reads the same as no item.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(SplinePointFormat()) ? data->data(SplinePointFormat()) : QByteArray();
}

inline void SetSplinePointItem(const QByteArray& bytes)
{
    auto* data = new QMimeData;
    data->setData(SplinePointFormat(), bytes);
    // The clipboard takes ownership of data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

class MotionPointTest : public SceneCommandTest {
protected:
    void SetUp() override
    {
        SceneCommandTest::SetUp();
        QGuiApplication::clipboard()->clear();
        manager = std::make_unique<SP_ScenePlanningToolManager>(project.get(), settings.get());
        manager->SelectTool(SP_ScenePlanningToolManager::kMotionPoints);
        tool = dynamic_cast<SP_CanvasControlPointTool*>(manager->GetTool(SP_ScenePlanningToolManager::kMotionPoints));
        ASSERT_NE(tool, nullptr);
        ASSERT_EQ(manager->GetSelectedTool(), tool);
    }
    void TearDown() override
    {
        // The manager was built from raw pointers to the project and settings, so it goes before
        // the base class destroys them.
        manager.reset();
        QGuiApplication::clipboard()->clear();
        SceneCommandTest::TearDown();
    }
    // The level selected and current, with its n-th path point selected.
    void SelectPoint(AS_DopeSheetLevelObj* level, int n)
    {
        // The selection comes first because the visible index below is looked up in the iterator's
        // selection group.
        AS_GlobalCellIteratorObservable.SetSelection(level);
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        AS_GlobalCellIteratorObservable.SetCurrentPos(
            AS_GlobalCellIteratorObservable.GetCurrentFrame(),
            order->GetVisIdxFromLevelId(AS_GlobalCellIteratorObservable.GetSelectionGroup(), level->GetLevelId()));
        // A negative n stops at making the level current.
        if (n >= 0)
            AS_GlobalCellIteratorObservable.SelectSplinePoint(level, n);
    }
    SP_ToolContext& Context() { return manager->GetToolContext(); }

    std::unique_ptr<SP_ScenePlanningToolManager> manager;
    SP_CanvasControlPointTool* tool = nullptr;
    MessageLog messages;
    // Declared after messages and so destroyed before it: the log outlives the setter that points
    // to it.
    UT_MsgHandlerSetter messageSetter{&messages};
};
