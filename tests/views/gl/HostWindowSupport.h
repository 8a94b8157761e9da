/*
 * Supplies the pieces for tests that scroll, zoom or send commands to a view: a view that answers
 * from plain fields, and switches for program-wide state. ScrollView reports whatever range, page
 * and position the test stored, and logs the calls that come back. GuiConfigOverride and
 * ActionTable replace global objects for their own lifetime, so they must be alive before the code
 * that reads those objects runs. UseBackend has to be called before a window is made, and its
 * choice stays until the next call. TestEnvironment joins a ScrollView and a RecordingManager
 * without making a canvas or window.
 */
#pragma once
// A canvas window around test views whose scroll geometry the test sets,
// with the product's GUI configuration, the action table and the back end
// the test chooses.

#include "views/gl/CanvasTestSupport.h"

#include "app/VZSGUIConfig.h"
#include "canvas/VS_Framework.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/UT_Config.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "views/host/CScrollDrawView.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

// The scroll state and the view commands of a view, as the test sets them.
class ScrollView : public CCanvasView {
public:
    ScrollView(CAnimationSetObj* document, DT_ToolManager* tools, const char* name = "ScrollView")
        : CCanvasView(document, true, name), tools(tools)
    {
    }
    DT_ToolManager* GetToolManager() override { return tools; }
    void Draw(CGraphicOps&) override { ++draws; }
    void GetWorldHorizontalMinMaxRange(int& min, int& max) const override
    {
        min = hMin;
        max = hMax;
    }
    void GetWorldVerticalMinMaxRange(int& min, int& max) const override
    {
        min = vMin;
        max = vMax;
    }
    void GetCanvasDimension(int& width, int& height) const override
    {
        width = pageWidth;
        height = pageHeight;
    }
    void GetCanvasPosition(int& x, int& y) const override
    {
        x = posX;
        y = posY;
    }
    // Moves both axes without logging. Only the single-axis setters below add to hMoves and
    // vMoves, so those lists tell which way a position change came in.
    void SetCanvasPosition(int x, int y) override
    {
        posX = x;
        posY = y;
    }
    void SetHorizontalCanvasPosition(int x) override
    {
        hMoves.push_back(x);
        posX = x;
    }
    void SetVerticalCanvasPosition(int y) override
    {
        vMoves.push_back(y);
        posY = y;
    }
    int GetHorizontalUnitIncrement() const override { return hStep; }
    int GetVerticalUnitIncrement() const override { return vStep; }
    // This override, OnDisconnect and InvalidateCanvas count the call and then pass it to
    // CCanvasView, so the view's normal behaviour stays.
    void OnInitialUpdate() override
    {
        ++initialUpdates;
        CCanvasView::OnInitialUpdate();
    }
    void OnDisconnect() override
    {
        ++disconnects;
        CCanvasView::OnDisconnect();
    }
    void InvalidateCanvas() override
    {
        ++invalidations;
        CCanvasView::InvalidateCanvas();
    }
    // From here on the commands are only noted and not forwarded, so a zoom or reset leaves the
    // view's transform as it was.
    void OnCanvasZoomIn() override { ++zoomIns; }
    void OnCanvasZoomOut() override { ++zoomOuts; }
    void OnResetCanvasZoom() override { commands.push_back("zoom"); }
    void OnResetCanvasCenter() override { commands.push_back("center"); }
    void OnResetCanvasRotation() override { commands.push_back("rotation"); }
    void OnResetCanvasTransform() override { commands.push_back("transform"); }
    void OnSceneSwitchviews() override { commands.push_back("switch"); }

    DT_ToolManager* tools;
    // The two axes differ in range, page size and step, so code that mixes them up gives a visibly
    // different number: one horizontal step is 2, one vertical step is 3.
    int hMin = -1000, hMax = 1000, vMin = -800, vMax = 800;
    int pageWidth = 300, pageHeight = 200;
    int posX = 0, posY = 0;
    int hStep = 2, vStep = 3;
    std::vector<int> hMoves, vMoves;
    std::vector<std::string> commands;
    int draws = 0, initialUpdates = 0, disconnects = 0, invalidations = 0, zoomIns = 0, zoomOuts = 0;
};

// The product's GUI configuration, with the given bools changed.
class GuiConfigOverride {
public:
    explicit GuiConfigOverride(std::vector<std::pair<GUT_ConfigGUI::BoolConfig_t, bool>> bools = {})
    {
        class Config : public VZSGUIConfig {
        public:
            explicit Config(std::vector<std::pair<GUT_ConfigGUI::BoolConfig_t, bool>> b) : m_bools(std::move(b)) {}
            void Init(BoolMap& bools, IntMap& ints, StringMap& strings) override
            {
                // The product's values go in first and the test's bools after them; the other way
                // round the defaults would overwrite the changes. If a key is listed twice, the
                // later entry wins.
                VZSGUIConfig::Init(bools, ints, strings);
                for (const auto& [key, value] : m_bools)
                    bools[key] = value;
            }

        private:
            std::vector<std::pair<GUT_ConfigGUI::BoolConfig_t, bool>> m_bools;
        };
        UT_Config<GUT_ConfigGUI>::Register(new Config(std::move(bools)));
    }
    // Registers a fresh product configuration, not a saved earlier one, so the end of an inner
    // override also ends the effect of an outer one.
    ~GuiConfigOverride() { UT_Config<GUT_ConfigGUI>::Register(new VZSGUIConfig); }
};

// The program's action table, installed for a test.
class ActionTable {
public:
    // The instance in force is remembered in the initialiser list, before the body replaces it.
    // The table is filled before it is installed, so nobody looks up actions in a half-loaded one.
    ActionTable() : m_previous(UI_Accelerators::GetInstance())
    {
        RM_GuiResource::RM_LoadActions(UT_String("actions.xml"), m_registry, &m_owner);
        UI_Accelerators::SetInstance(&m_registry);
    }
    // Runs before the members are destroyed, so the global pointer has left m_registry by the time
    // that goes.
    ~ActionTable() { UI_Accelerators::SetInstance(m_previous); }
    UI_Accelerators& Registry() { return m_registry; }

private:
    // Declared before m_registry, and therefore destroyed after it: the owner handed to the loader
    // outlives the table.
    QObject m_owner;
    UI_Accelerators m_registry;
    UI_Accelerators* m_previous;
};

// Chooses the canvas back end for the windows made afterwards.
inline void UseBackend(bool openGL)
{
    // The flag and the framework are set together so that both name the same back end.
    CScrollDrawView::s_useOpenGL = openGL;
    if (openGL)
        VS_Framework::CreateOpenGLFramework();
    else
        VS_Framework::CreateCoreGraphicsFramework();
}

// One environment: a view of the test's geometry and its tool manager.
struct TestEnvironment {
    // The same name serves the view as it stands and the environment in translated form.
    explicit TestEnvironment(const char* name, CAnimationSetObj* document = nullptr)
    {
        manager = new RecordingManager;
        view = new ScrollView(document, manager, name);
        environment = std::make_unique<VZSEditorEnvironment>(
            UT_String(QCoreApplication::translate("MainApplication", name)),
            VZS_ToolManagerPtr(static_cast<VZS_ToolManager*>(static_cast<DT_ToolManagerInterface*>(manager))),
            new VL_DrawingView, view);
        view->SetEnvironment(environment.get());
    }
    RecordingManager* manager = nullptr;
    ScrollView* view = nullptr;
    std::unique_ptr<VZSEditorEnvironment> environment;
};
