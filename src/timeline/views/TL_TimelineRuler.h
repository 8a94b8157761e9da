#pragma once
// The strip over the tracks: the playback range bar at the back, the frame
// numbers and ticks, and the current-frame playhead in front. The ruler keeps
// frames and maps them to cells again whenever the zoom changes.
// Codes passed on: 0 range moved, 2 current frame moved, 9898/9899 playhead drag.

#include "timeline/toolkit/TL_Selectors.h"
#include "timeline/toolkit/TL_VisualControl.h"

class TL_IndexMapper;
class TL_TimelineMapper;

class TL_Ruler : public TL_GenericVisualControl {
public:
    explicit TL_Ruler(TL_VisualControl* parent = nullptr);

    void SetBasicWindow(TL_BasicWindow* window) override { TL_GenericVisualControl::SetBasicWindow(window); }
    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int y, int width, int height) override;

    void SetCellMapper(TL_IndexMapper* mapper) { m_mapper = mapper; }
    TL_IndexMapper* GetCellMapper() const { return m_mapper; }
    void SetCellWidth(int cw) { m_cellWidth = cw; }
    int GetCellWidth() const { return m_cellWidth; }

private:
    int m_cellWidth = 8;
    TL_IndexMapper* m_mapper = nullptr;
};

// Locked: the range follows the scene and shows no handles; free: two
// draggable handles that can never cross.
class TL_RangeBar : public TL_GenericVisualControl {
public:
    explicit TL_RangeBar(TL_VisualControl* parent = nullptr);

    void SetBasicWindow(TL_BasicWindow* window) override { TL_GenericVisualControl::SetBasicWindow(window); }
    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int y, int width, int height) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;

    void SetCellWidth(int cw) { m_cellWidth = cw; }
    int GetCellWidth() const { return m_cellWidth; }
    // Plain setters: no repaint, no notification.
    void SetMinCellIndex(int cell) { m_min = cell; }
    void SetMaxCellIndex(int cell) { m_max = cell; }
    int GetMinCellIndex() const { return m_min; }
    int GetMaxCellIndex() const { return m_max; }
    bool IsLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }
    void SetLastCell(int cell) { m_lastCell = cell; }
    int GetLastCell() const { return m_lastCell; }
    // Over the end handle (free bars only) or the start handle.
    bool TestIfOverSelector(int x, int y) const;
    // Held at the other end; repaint and code 0. A negative start is ignored.
    void SetStartRangePos(int cell);
    void SetEndRangePos(int cell);
    // Half width of a handle's zone: min(cell width / 2, 4).
    int HandleTolerance() const;

private:
    bool inEndZone(int x, int y) const;
    bool inStartZone(int x, int y) const;
    void dragTo(int x);

    int m_cellWidth = 8;
    int m_min = 0;
    int m_max = 0;
    int m_dragged = 0; // 0 start, 1 end
    bool m_locked = true;
    int m_lastCell = 0;
    // Pointer offset from the grabbed handle's own cell at the press, so that
    // a click on a handle that lands just past its edge does not move it.
    int m_grabOffset = 0;
};

class TL_TimelineRuler : public TL_GenericVisualControl, public TL_Listener {
public:
    TL_TimelineRuler();
    ~TL_TimelineRuler() override;

    void SetBasicWindow(TL_BasicWindow* window) override;
    void SetSize(int width, int height) override;
    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int y, int width, int height) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    using TL_Listener::OnNotified;
    void OnNotified(TL_Notifier* sender, int kind) override;

    void SetMapper(TL_TimelineMapper* mapper);
    int GetCellWidth() const { return m_ruler.GetCellWidth(); }
    // Resizes to cw times the width in cells and maps the stored frames again.
    void SetCellWidth(int cw);
    void SetCurrentFrame(int frame, bool refresh);
    int GetCurrentFrame() const { return m_currentFrame; }
    void SetStartFrameRange(int frame);
    void SetEndFrameRange(int frame);
    int GetStartFrameRange() const { return m_startFrame; }
    int GetEndFrameRange() const { return m_endFrame; }
    bool IsPlaybackRangeFree() const { return !m_rangeBar.IsLocked(); }
    void SetPlaybackRangeFree(bool free) { m_rangeBar.SetLocked(!free); }
    void SetLastFrame(int frame);
    int GetLastFrame() const { return m_lastFrame; }
    // Wide enough for the range's ends and the playhead.
    int GetMinimalWidth() const;

    TL_Ruler& GetRuler() { return m_ruler; }
    TL_RangeBar& GetRangeBar() { return m_rangeBar; }
    TL_CurrentFrameSelector& GetSelector() { return m_selector; }

private:
    int cellOf(int frame) const;
    int frameOf(int cell) const;

    TL_Ruler m_ruler;
    TL_CurrentFrameSelector m_selector;
    TL_RangeBar m_rangeBar;
    int m_widthInCells = 100;
    int m_currentFrame = 0;
    int m_startFrame = 0;
    int m_endFrame = 0;
    int m_lastFrame = 0;
};
