#pragma once
// The level strip of the sound element editor: a frame ruler with the
// playback range and a playback pointer over the whole sound element, and one
// clip view per clip, drawn from x = (start + 1) x pixels per frame. A press
// on the ruler near the pointer scrubs: the pointer follows the cursor at
// each pulse and every new frame plays that frame's slice of the element.

#include "media/editor/SE_PlaybackPointerDisplay.h"
#include "media/editor/SE_SoundLevelDragOperation.h"
#include "media/editor/SE_SoundLevelDlgData.h"
#include "media/editor/SE_View.h"

#include <memory>

class MMX_SoundPlayer;
class SE_Ruler;
class SE_SoundLevelEditorDlg;

// How a pointer that moves scrolls its strip.
enum PointerScrollType {
    // The pointer keeps its place in the strip; the image scrolls under it.
    ePointerKeepsPlace = 0,
    // Scrolled only when it leaves the visible part: back to the left edge,
    // or to the right edge when it left to the right.
    ePointerToNearEdge = 1,
    // As 1, but a pointer that left to the right comes back at the left edge.
    ePointerToLeftEdge = 2,
};

// Told each time the level strip's pointer moves to another frame (the
// editor dialog shows the frame).
class SE_FramePointerListener {
public:
    virtual void SetFramePointer(int frame) = 0;

protected:
    ~SE_FramePointerListener() = default;
};

// Scrolls a strip for a pointer moving from oldX to x (image coordinates);
// true when it scrolled.
bool SE_ScrollForPointer(SE_View& strip, int oldX, int x, int scrollType);

class SE_SoundLevelView : public SE_View, public SE_DataObserverInterface {
public:
    static constexpr int kRulerGap = 23;
    // A press this close (exclusive) to the pointer starts a pointer drag.
    static constexpr int kPointerGrab = 12;

    SE_SoundLevelView(SE_SoundLevelDlgData* data, int stripHeight);
    ~SE_SoundLevelView() override;

    virtual void OnUpdateSoundData(SE_UpdateData const& data) override;
    virtual void SetController(SE_SoundLevelEditorDlg* controller) { m_controller = controller; }

    void OnCreateInit() override;
    void ReInitDisplay();
    void UpdateDisplay();
    void ExtendPlaybackRange();

    void SetPlaybackPointer(int frame, int scrollType);
    int GetPlaybackPointer() const { return m_pointer; }
    void SetSelection(int index);
    bool BufferIsSelected(int index) const;
    void GetStartAndStopFrame(int index, long& start, long& stop) const;
    void GetStartAndStopTime(int index, float& start, float& stop) const;
    long GetLooping(int index) const;
    long GetFrameRate() const;
    float GetPixelPerFrame() const;
    unsigned long GetVorlZaskSoundColor() const;
    void DrawWave(int index, PL_DeviceContext& ctx, float pps, const UT_Point& origin, const UT_Size& size,
                  float from, float to) const;
    SE_SoundLevelDlgData* GetData() const { return m_data; }
    SE_Ruler* GetRuler() const { return m_ruler; }
    int GetClipHeight() const { return m_clipHeight; }

    // Drags of a clip's start frame, stop frame or the whole clip.
    enum drag_type { eDragStartFrame = 0, eDragStopFrame = 1, eDragClip = 2 };
    // x in the strip's image coordinates; the frame cell under it is the
    // press frame.
    void StartDrag(int type, int index, int x);
    void StopDrag();
    virtual bool InDrag() const { return m_drag != nullptr; }
    SE_SoundLevelDragOperation* GetDrag() const { return m_drag.get(); }

    void StartScrubbing();
    void StopScrubbing();
    void DoScrub(int frame);
    bool IsScrubbing() const { return m_player != nullptr; }
    bool InPointerDrag() const { return m_pointerDrag; }

    void MouseDown(int x, int y) override;
    void OnMouseUp(int x, int y) override;
    void OnPulse() override;
    void Draw(PL_DeviceContext& ctx, bool updateOnly) override;
    void ResizeImageBy(int dw, int dh) override;

private:
    int PointerX(int frame) const;

    SE_Ruler* m_ruler = nullptr;
    SE_SoundLevelDlgData* m_data;
    SE_SoundLevelEditorDlg* m_controller = nullptr;
    int m_pointer = 1;
    SE_PlaybackPointerDisplay m_pointerDisplay{true};
    bool m_pointerDrag = false;
    int m_stripHeight;
    int m_clipHeight = 0;
    std::unique_ptr<MMX_SoundPlayer> m_player;
    bool m_observing = false;
    std::unique_ptr<SE_SoundLevelDragOperation> m_drag;
    int m_grabOffset = 0; // pixels from the press frame's left edge to the press
};

// One clip of the level strip; its id is the clip index plus one.
class SE_WaveViewForSoundLevel : public SE_View {
public:
    explicit SE_WaveViewForSoundLevel(int height);

    void SetDisplayData(int index);
    void UpdateDisplay();
    int GetIndex() const { return m_id - 1; }

    void OnDraw(PL_DeviceContext& ctx) override;
    void OnMouseDown(int x, int y) override;
    void OnMouseUp(int x, int y) override;
    bool OnAdjustCursor(int x, int y) override;

    // Presses this close to an edge drag that edge.
    static constexpr int kEdge = 8;

private:
    SE_SoundLevelView* Level() const;

    int m_clipHeight;
};
