#pragma once
// The zoom bar under the tracks: a zoom icon and a small slider whose value
// (0..100) sets the width of one cell, 5 to 30 pixels. Code 0 when it moved.

#include "timeline/toolkit/TL_Bitmap.h"
#include "timeline/toolkit/TL_VisualControl.h"

#include <vector>

class TL_ScaleFactorSelector : public TL_GenericVisualControl {
public:
    static constexpr int kPositions = 48; // visual positions 0..48
    static constexpr int kLeftMargin = 5;

    explicit TL_ScaleFactorSelector(TL_VisualControl* parent = nullptr);

    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int y, int width, int height) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseWheel(int x, int y, int delta, int orientation, PL_Keyboard::Flags flags) override;

    // Fewer than 2 counts as 1.
    void SetNumberOfSteps(int n) { m_steps = n >= 2 ? n : 1; }
    int GetNumberOfSteps() const { return m_steps; }
    // Values go in index order from 0; index 0 again starts a new list.
    void SetStepValue(int index, int value);
    void SetCurrentValue(int value) { m_value = value; }
    int GetCurrentValue() const { return m_value; }
    void SetContinuousMode(bool continuous) { m_continuous = continuous; }
    bool IsContinuousMode() const { return m_continuous; }
    // Position 0..48 to a value; repaint and code 0.
    bool SetNewVisualPos(int position);
    // The value, snapped to the nearer step in stepped mode.
    int GetSteppedCurrentValue() const;
    void IncrementPosition();
    void DecrementPosition();

private:
    int stepCount() const;
    void store(int value);

    int m_value = 0;
    bool m_continuous = true;
    int m_steps = 2;
    std::vector<int> m_values{5, 48};
};

class TL_TimelineBar : public TL_GenericVisualControl, public TL_Listener {
public:
    TL_TimelineBar();
    ~TL_TimelineBar() override;

    void SetBasicWindow(TL_BasicWindow* window) override;
    void SetSize(int width, int height) override;
    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int y, int width, int height) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseWheel(int x, int y, int delta, int orientation, PL_Keyboard::Flags flags) override;
    using TL_Listener::OnNotified;
    void OnNotified(TL_Notifier* sender) override;

    // 5 at value 0, 30 at value 100.
    int GetCellWidth() const;
    // No repaint, no notification.
    void SetCellWidth(int cw);
    int GetFramesPerCell() const { return 1; }
    void OnZoomIn() { m_selector.IncrementPosition(); }
    void OnZoomOut() { m_selector.DecrementPosition(); }
    TL_ScaleFactorSelector& GetSelector() { return m_selector; }

private:
    TL_ScaleFactorSelector m_selector;
    TL_Bitmap m_icon;
};
