#pragma once
// The sound strip of the sound element editor: a seconds ruler and a time
// pointer over the selected clip's whole sound, drawn by one
// SE_WaveViewWithSel: the played part filled in the element's colour, the
// extra loop passes in grey, the volume envelope with its handles, and the
// start and stop frame markers. Without a selected clip only the ruler shows.
// A press on the ruler near the pointer scrubs around the pointer time.

#include "media/editor/SE_PlaybackPointerDisplay.h"
#include "media/editor/SE_SoundBufferDragOperation.h"
#include "media/editor/SE_View.h"

#include <memory>

class MMX_SoundPlayer;
class SE_EnvelopeDesc;
class SE_Ruler;
class SE_SoundLevelDlgData;
class SE_WaveViewWithSel;

class SE_SingleWaveView : public SE_View {
public:
    static constexpr int kPointerGrab = 12;
    // Seconds of sound each scrub loop may play.
    static constexpr float kScrubSeconds = 2.0f;

    explicit SE_SingleWaveView(int stripHeight);
    ~SE_SingleWaveView() override;

    void OnCreateInit() override;
    // Null (no clip selected) hides the pointer and leaves only the ruler.
    void SetDisplayData(SE_SoundLevelDlgData* data);
    void UpdateDisplay();
    SE_SoundLevelDlgData* GetData() const { return m_data; }

    // -1 hides the pointer.
    void SetPlaybackPointer(float time, int scrollType);
    float GetPlaybackPointer() const { return m_pointerTime; }
    void ResetPlayBackPointer() { m_pointerTime = 0; }

    void StartScrubbing(float time);
    void StopScrubbing();
    void DoScrub(float time);
    bool IsScrubbing() const { return m_player != nullptr; }
    bool InPointerDrag() const { return m_pointerDrag; }

    SE_Ruler* GetRuler() const { return m_ruler; }
    SE_WaveViewWithSel* GetWaveView() const { return m_wave; }

    void MouseDown(int x, int y) override;
    void OnMouseUp(int x, int y) override;
    void OnPulse() override;
    void Draw(PL_DeviceContext& ctx, bool updateOnly) override;
    void ResizeImageBy(int dw, int dh) override;
    void ResizeViewBy(int dw, int dh) override;

private:
    int PointerX(float time) const;
    void FitRuler();
    bool InDrag() const;

    SE_Ruler* m_ruler = nullptr;
    SE_WaveViewWithSel* m_wave = nullptr;
    SE_SoundLevelDlgData* m_data = nullptr;
    float m_pointerTime = -1;
    SE_PlaybackPointerDisplay m_pointerDisplay{true};
    bool m_pointerDrag = false;
    int m_stripHeight;
    std::unique_ptr<MMX_SoundPlayer> m_player;
};

class SE_WaveViewWithSel : public SE_View {
public:
    SE_WaveViewWithSel();

    void SetDisplayData(SE_SoundLevelDlgData* data) { m_data = data; }
    void UpdateDisplaySize(int height);
    float GetSelectionStartTime() const;
    float GetSelectionStopTime() const;
    long GetSelectionStopFrame() const;
    bool GetSelectionEnvelope(SE_EnvelopeDesc& envelope) const;
    // Seconds the strip spans: the whole sound plus the extra passes of
    // the played part, rounded up to a tenth.
    float GetNbOfSecondWidth() const;
    void CalcSelRect(UT_Rect& onePass, UT_Rect& allPasses, float pps) const;

    void OnDraw(PL_DeviceContext& ctx) override;
    void OnMouseDown(int x, int y) override;
    void OnMouseUp(int x, int y) override;
    void OnPulse() override;
    bool OnAdjustCursor(int x, int y) override;
    bool InDrag() const { return m_drag != nullptr; }
    SE_SoundBufferDragOperation* GetDrag() const { return m_drag.get(); }

    // Closer than this (exclusive) on each axis tested is near.
    static constexpr int kNear = 8;
    // True when p1.x < x < p2.x and y lies near the line through p1 and p2.
    static bool DoLineHitDetection(int x, int y, const UT_Point& p1, const UT_Point& p2);

private:
    // Handle heights of the two channels' bands for a level.
    int UpperY(const UT_Rect& allPasses, float level) const;
    int LowerY(const UT_Rect& allPasses, float level) const;
    int StopFrameX(const UT_Rect& allPasses, float pps) const;
    std::unique_ptr<SE_SoundBufferDragOperation> ChooseDrag(int x, int y);

    bool HasSelection() const;
    void DrawWave(PL_DeviceContext& ctx, float pps, const UT_Rect& band);
    void DrawEnvelope(PL_DeviceContext& ctx, const UT_Rect& allPasses, float pps);
    void DrawStartFrame(PL_DeviceContext& ctx, int left);
    void DrawStopFrame(PL_DeviceContext& ctx, int left, float pps);

    SE_SoundLevelDlgData* m_data = nullptr;
    std::unique_ptr<SE_SoundBufferDragOperation> m_drag;
};
