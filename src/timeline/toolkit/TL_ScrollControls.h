#pragma once
// Viewports over content larger than the window. TL_PortionVisualControl shows
// its content (its reference) from an x and y offset, clips the content's
// drawing to itself, translates pointer events into content coordinates and
// scrolls by itself, 30 px a repeat-timer tick, while the pointer stays within
// 30 px of an edge during its own operation (a capture inside it, or a drag
// over the window without capture). TL_ScrollVisualControl puts one viewport
// between a bottom and a right scroll bar (and an optional control left of the
// bottom bar) and keeps bars and offsets in step without notification loops.

#include "timeline/toolkit/TL_ScrollBar.h"
#include "timeline/toolkit/TL_VisualControl.h"

class TL_PortionVisualControl : public TL_ReferenceVisualControl {
public:
    static constexpr int kEdge = 30;

    explicit TL_PortionVisualControl(TL_VisualControl* parent = nullptr) : TL_ReferenceVisualControl(parent) {}

    // Neither redraws nor notifies.
    void SetXPortionPosition(int x) { m_xOffset = x; }
    int GetXPortionPosition() const { return m_xOffset; }
    void SetYPortionPosition(int y) { m_yOffset = y; }
    int GetYPortionPosition() const { return m_yOffset; }

    // The viewport only: the content keeps its size and position.
    void SetSize(int width, int height) override { TL_GenericVisualControl::SetSize(width, height); }
    void SetPosition(int x, int y) override { TL_GenericVisualControl::SetPosition(x, y); }
    UT_Rect GetVisibleRectangle(const UT_Rect& rect) const override;
    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int y, int width, int height) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnPauseMouseOperation(TL_VisualControl* capture) override;
    void FillMenu(TL_Menu& menu, int x, int y) override;

private:
    bool inside(int x, int y) const { return x >= 0 && x < GetWidth() && y >= 0 && y < GetHeight(); }
    bool inInnerArea(int x, int y) const;
    bool isOwnOperation(TL_VisualControl* capture) const;
    void startTimer();
    void stopTimer();

    int m_xOffset = 0;
    int m_yOffset = 0;
};

class TL_ScrollVisualControl : public TL_ReferenceVisualControl {
public:
    explicit TL_ScrollVisualControl(TL_VisualControl* parent = nullptr);

    // The content shown by the viewport.
    void SetReference(TL_VisualControl* content) override;
    // Once, before the window's native creation: the bars get their implementations.
    void SetBasicWindow(TL_BasicWindow* window) override;
    void SetPosition(int x, int y) override;
    void SetSize(int width, int height) override;
    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int y, int width, int height) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseWheel(int x, int y, int delta, int orientation, PL_Keyboard::Flags flags) override;
    void OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnPauseMouseOperation(TL_VisualControl* capture) override;
    using TL_ReferenceVisualControl::OnNotified;
    void OnNotified(TL_Notifier* notifier) override;

    // Not owned; placed at the bottom left, left of the horizontal bar.
    void SetLeftBottomControl(TL_VisualControl* control);
    void UpdateFromContentSize();
    void SetXScrollPosition(int position);
    void SetYScrollPosition(int position);
    int GetXScrollPosition() { return m_horizontal.GetScrollPosition(); }
    int GetYScrollPosition() { return m_vertical.GetScrollPosition(); }
    void SetXScrollIncrement(int increment) { m_horizontal.SetScrollIncrement(increment); }
    void SetYScrollIncrement(int increment) { m_vertical.SetScrollIncrement(increment); }
    void RefreshScrollablePortion() { m_viewport.Refresh(); }
    int GetPortionWidth() const { return m_viewport.GetWidth() + m_viewport.GetXPortionPosition(); }
    int GetPortionHeight() const { return m_viewport.GetHeight(); }
    bool IsInAutomaticScroll() const { return m_automaticScroll; }

    TL_PortionVisualControl& GetViewport() { return m_viewport; }
    TL_ScrollBar& GetHorizontalBar() { return m_horizontal; }
    TL_ScrollBar& GetVerticalBar() { return m_vertical; }

private:
    int barHeight() { return m_horizontal.GetOrientedWidth(); }
    int barWidth() { return m_vertical.GetOrientedWidth(); }

    TL_ScrollBar m_horizontal;
    TL_ScrollBar m_vertical;
    TL_PortionVisualControl m_viewport;
    TL_VisualControl* m_leftBottom = nullptr;
    bool m_automaticScroll = false;
};
