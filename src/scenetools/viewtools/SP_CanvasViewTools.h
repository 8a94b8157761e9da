#pragma once
// The two view tools of the scene views: they change how the current scene
// view looks at the scene (its VL_View), never the document, and record
// nothing for undo.
//
// SP_CanvasGrabberTool (tool 8, also the Space override) pans by dragging:
// the scene point grabbed at the press stays under the pointer; arrows pan a
// quarter of a normalised device unit and every key is consumed.
// SP_CanvasZoomTool (tool 9, also Space with Control) zooms one 4/3 step in
// at a click (out with Alt, at once at the press), or to the dragged
// rectangle once the release lies more than 24 pixels from the press on
// either axis; the rubber rectangle is grey while still a click, black past.

#include "core/geometry/UT_Rect.h"
#include "core/platform/PL_Keyboard.h"
#include "scenetools/tools/SP_CanvasTool.h"
#include "vector/geometry/GR_Geometry.h"

#include <memory>

class DT_RectRecorder;
class VL_View;

class SP_CanvasGrabberTool : public SP_CanvasTool {
public:
    static constexpr int kOpenHandCursor = 12;
    static constexpr int kClosedHandCursor = 11;
    // Arrow keys pan by this much of the normalised device square.
    static constexpr double kKeyStep = 0.25;

    SP_CanvasGrabberTool();
    ~SP_CanvasGrabberTool() override;

    int GetInteractiveCursor(SP_ToolContext& context, const UT_Point& point) override;
    void OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point,
                       float pressure) override;
    void OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points,
                     const float* pressures, unsigned count) override;
    void OnLButtonDblClk(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnRButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    bool OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool repeat) override;
    bool InInteractiveMode() override;
    void ResetTool(SP_ToolContext& context) override;

    const GR_Point2d& GetGrabPoint() const { return m_grabPoint; }

private:
    int m_cursor = kOpenHandCursor;
    GR_Point2d m_grabPoint{0.0, 0.0};
    bool m_grabbing = false;
    UT_Point m_lastPoint;
    PL_Keyboard::Flags m_lastFlags{0};
};

class SP_CanvasZoomTool : public SP_CanvasTool {
public:
    static constexpr int kZoomInCursor = 44;
    static constexpr int kZoomOutCursor = 43;
    // A release within this many pixels of the press on both axes is a click.
    static constexpr int kClickTolerance = 24;

    SP_CanvasZoomTool();
    ~SP_CanvasZoomTool() override;

    int GetInteractiveCursor(SP_ToolContext& context, const UT_Point& point) override;
    void OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point,
                       float pressure) override;
    void OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points,
                     const float* pressures, unsigned count) override;
    void OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnLButtonDblClk(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnRButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    bool OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool repeat) override;
    void Draw(CGraphicOps& ops) override;
    bool InInteractiveMode() override;
    void ResetTool(SP_ToolContext& context) override;

    // One 4/3 step in or out keeping the scene point under the device point,
    // then the current view applies the change.
    void PerformZoomAction(SP_ToolContext& context, const UT_Point& point, bool out);

    // Whether a release at point still counts as a click of the press.
    bool IsClick(const UT_Point& point) const;
    bool IsPressed() const { return m_pressed; }
    const DT_RectRecorder* GetRecorder() const { return m_recorder.get(); }

private:
    int m_cursor = kZoomInCursor;
    bool m_pressed = false;
    bool m_zoomedOutAtPress = false;
    UT_Point m_pressPoint;
    UT_Point m_currentPoint;
    VL_View* m_viewAtPress = nullptr; // not owned
    UT_Point m_lastPoint;
    PL_Keyboard::Flags m_lastFlags{0};
    std::unique_ptr<DT_RectRecorder> m_recorder;
};
