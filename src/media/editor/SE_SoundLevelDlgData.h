#pragma once
// The sound element editor's working copy. The edit command hands the editor
// a copy of the element's sound cells; every change the editor makes goes
// through this object, which keeps the clips in their placement rules (in
// start order, never overlapping, played part inside the sound), keeps the
// editor's view state (selection, zoom, playback range, scrubbing) and tells
// the views what changed through its observer channel. It never owns the
// cells; it owns only the playback collection it builds for the editor.
//
// Notifications carry one flags word (SE_UpdateData) and go to every
// observer. A change to a value equal to the current one notifies nothing;
// volume changes notify nothing at all.

#include "core/geometry/UT_Rect.h"
#include "core/geometry/UT_Size.h"
#include "core/strings/UT_String.h"
#include "document/project/OB_Observable.h"
#include "document/sound/AS_DopeSheetSoundCell.h"
#include "document/sound/SE_SoundBufferDesc.h"
#include "document/sound/SE_SoundData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class AS_SoundCol;
class PL_DeviceContext;
class QWidget;
class SE_SoundBufferIntrf;

// What changed in the edit data: a flags word.
class SE_UpdateData {
public:
    enum : uint32_t {
        eSelection = 1,
        ePlayedPart = 2, // start or stop time in the sound
        eSoundAdded = 4,
        eSoundRemoved = 5, // added | selection: the list and maybe the selection changed
        eClipFrames = 8,   // start or stop frame, or a move of clips
        eLooping = 16,
        eEnvelope = 32,
        eZoom = 64,
        ePlaybackRange = 128,
    };

    explicit SE_UpdateData(uint32_t flags = 0) : m_flags(flags) {}
    uint32_t GetFlags() const { return m_flags; }
    bool Has(uint32_t flag) const { return (m_flags & flag) != 0; }

    uint32_t m_flags;
};

// An observer of the edit data (the editor's views and dialog).
class SE_DataObserverInterface {
public:
    virtual void OnUpdateSoundData(SE_UpdateData const& data) = 0;

protected:
    ~SE_DataObserverInterface() = default;
};

class SE_SoundLevelDlgData
    : public OB_Observable<SE_DataObserverInterface, SE_UpdateData const, &SE_DataObserverInterface::OnUpdateSoundData> {
public:
    SE_SoundLevelDlgData();
    SE_SoundLevelDlgData(const SE_SoundLevelDlgData&) = delete;
    SE_SoundLevelDlgData& operator=(const SE_SoundLevelDlgData&) = delete;
    ~SE_SoundLevelDlgData() override;

    // ---- set-up and view state ----
    // The cells (ordered by start frame) and the streamed flag stay the
    // caller's. No notification.
    void SetPars(std::vector<AS_DopeSheetSoundCell>* cells, bool& streamed, long frameRate, unsigned long colour);
    long GetFrameRate() const { return m_frameRate; }
    unsigned long GetVorlZaskSoundColor() const { return m_colour; }
    int GetSelection() const { return m_selection; }
    int GetNbOfBuffer() const;
    bool ScrubbingEnabled() const { return m_scrubbing; }
    void SetScrubbing(bool on) { m_scrubbing = on; }
    // Through the caller's flag; false before SetPars.
    bool Streamed() const;
    void SetStreamed(bool on);

    // Notifies 1 when it changes.
    void SetSelection(int index);
    // Limited to 0..1; notifies 64 when it changes.
    void SetZoomFactor(float zoom);
    float GetZoomFactor() const { return m_zoom; }
    // 948 x zoom + 12.
    float GetPixelPerSecond() const;
    float GetPixelPerFrame() const;

    // Playback range markers, 1-based frame numbers: start = max(1, a),
    // end = max(a + 1, b); notifies 128 when either changes.
    void SetRange(float a, float b);
    void GetRange(float& start, float& end) const;
    void GetPlaybackRangeSelection(int& start, int& end) const;

    // ---- clip queries (an index out of range throws std::out_of_range) ----
    long GetStartFrame(int i) const;
    long GetStopFrame(int i) const;
    float GetStartTime(int i) const;
    float GetStopTime(int i) const;
    float GetVolume(int i) const;
    long GetLooping(int i) const;
    // True when the envelope has at least one point.
    bool GetEnvelope(int i, SE_EnvelopeDesc& envelope) const;
    SE_SoundBufferIntrf* GetSoundBuffer(int i) const;
    bool GetSoundFormat(int i, SE_SoundData::SoundFormat& format) const;
    void GetFileName(int i, UT_String& name) const;
    // Start of clip 0 and stop of the last clip; 0 without clips.
    long GetFirstStartFrame() const;
    long GetLastStopFrame() const;
    // Stores a whole description; no notification.
    void SetSoundDesc(int i, const SE_SoundBufferDesc& desc);

    // ---- clip changes ----
    // The start frame clip i may take: not below 0 nor below the previous
    // clip's stop frame, and below its own stop frame.
    long ClipStartFrame(int i, long frame) const;
    // Moves the markers with the start frame; notifies 8 (and 128 for the markers).
    void SetStartFrame(int i, long frame);
    // The stop frame clip i may take: not past the next clip's start frame,
    // and after its own start frame.
    long ClipStopFrame(int i, long frame) const;
    void SetStopFrame(int i, long frame);
    // Played part of the sound (seconds); notify 2.
    float ClipStartTime(int i, float t) const;
    void SetStartTime(int i, float t);
    float ClipStopTime(int i, float t) const;
    void SetStopTime(int i, float t);
    // Moves the played part as a whole, shifted back inside the sound.
    void SetStartTimeStopTime(int i, float start, float stop);
    // Ignored for i < 0; limited to 0..10; no notification.
    void SetVolume(int i, float volume);
    // Notifies 32 when the points change.
    void SetEnvelope(int i, const SE_EnvelopeDesc& envelope);
    // Notifies 16; may lengthen the clip up to the next clip.
    void SetLooping(int i, long count);

    // ---- clip list ----
    // frame >= 0 and no clip covers it.
    bool InsertIsOK(long frame) const;
    // Asks for a sound file and places it at frame; notifies 4.
    void ImportSoundBuffer(long frame, QWidget* parent);
    // Destroys the clip's buffer and removes it; notifies 5.
    void EraseSoundBuffer(int i);
    // Clip index -> new start frame; the whole move is refused (nothing
    // changes) when clips would overlap or share a start frame. Notifies 8.
    void MoveSounds(const std::map<int, long>& moves);
    // One collection element per clip, rebuilt; owned by the edit data.
    AS_SoundCol* InitLevelPlayBack();

    // ---- lip-sync ----
    bool LipSyncExistAtFrame(long frame) const;
    bool GetLipSyncInfo(long frame, UT_String& name, int& code) const;
    void SetLipSyncInfo(long frame, int code);
    void ComputeLipSync(int i, QWidget* parent);

    // ---- drawing ----
    // Draws the part [startTime, endTime] of clip i's sound (a negative end
    // time: to the end) into the rectangle at origin, from its left edge,
    // in the colour (0x00BBGGRR). split draws a mono sound as two channels.
    void DrawWave(int i, PL_DeviceContext& dc, float pixelsPerSecond, const UT_Point& origin, const UT_Size& size,
                  float startTime, float endTime, unsigned long colour, bool split) const;
    // The polyline of the values [begin, end) of one channel: from x, step
    // pixels per value, up to right; each pixel column is drawn as the range
    // of the values falling into it. Positive values lie below the centre.
    static void DrawWave(PL_DeviceContext& dc, SE_WaveForm::const_iterator begin, SE_WaveForm::const_iterator end,
                         long right, double x, double step, double scale, long centre, bool left);

private:
    AS_DopeSheetSoundCell& cell(int i) const;
    SE_SoundBufferDesc desc(int i) const;
    float duration(int i) const;
    void notify(uint32_t flags);
    // Markers on old (or strictly between old and new) go to new + 1.
    static void moveMarker(float& marker, long oldFrame, long newFrame);
    // Moves one edge of clip i (its start or stop frame) to a frame already
    // clipped, the range's markers with it.
    void moveClipEdge(int i, uint32_t SE_SoundBufferDesc::*edge, long newFrame);
    void insertCell(long frame, SE_SoundBufferIntrf* buffer);

    std::vector<AS_DopeSheetSoundCell>* m_cells = nullptr;
    std::unique_ptr<AS_SoundCol> m_playback;
    bool* m_streamed = nullptr;
    unsigned long m_colour = 0;
    long m_frameRate = 12;
    float m_zoom = 1.0f;
    int m_selection = -1;
    float m_rangeStart = 0.0f;
    float m_rangeEnd = 0.0f;
    bool m_scrubbing = false;
};
