#pragma once
// The sound track of a scene as playback and scrubbing see it: the data
// iterators that read a column of sound clips (one triggered frame by frame,
// one streamed), and the player that sounds one of them. The media framework
// makes them through the player manager (SE_SoundPlayerManagerAbstract::m_impl);
// without one nothing is made and nothing plays.

#include "document/sound/SE_SoundBuffer.h"

class AS_SoundCol;
class AS_SceneExportIterator;

// A data iterator over a column of sound clips.
class MMX_SoundTrackIteratorBase : public SE_SoundDataIteratorInterface {
public:
    ~MMX_SoundTrackIteratorBase() override;
    // Adds the clips of the column (their buffers stay owned by the scene).
    virtual void AddBuffers(const AS_SoundCol& column) = 0;
};

// Played from a frame each time a frame is triggered (interactive playback).
class MMX_FrameTrackDataIterator : public MMX_SoundTrackIteratorBase {
public:
    ~MMX_FrameTrackDataIterator() override;
    virtual void TriggerFrame(unsigned long frame) = 0;
};

// Streamed from its start; a player in frame mode reads one frame of it.
// Frames count at the iterator's frame rate; frame f starts at sample
// f x rate / frame rate (rounded down).
class MMX_SoundTrackDataIterator : public MMX_SoundTrackIteratorBase {
public:
    ~MMX_SoundTrackDataIterator() override;
    // No sound at or after frame n.
    virtual void SetStopFrame(long frame) { (void)frame; }
    virtual void SeekToFrame(long frame) { (void)frame; }
    // FillNextBuffer gives false where no sound plays; this finds the next
    // frame where one starts (false when none follows).
    virtual bool GetNextInterrestingFrame(long& frame) { (void)frame; return false; }
};

// A player on one data iterator, which it owns: deleting the player deletes
// the iterator.
class MMX_SoundPlayer {
public:
    MMX_SoundPlayer() = default;
    MMX_SoundPlayer(const MMX_SoundPlayer&) = delete;
    MMX_SoundPlayer& operator=(const MMX_SoundPlayer&) = delete;
    virtual ~MMX_SoundPlayer();
    virtual void Play() = 0;
    virtual void Stop() {}
    // Positions the sound at a time in seconds before Play.
    virtual void Seek(float seconds) { (void)seconds; }
    virtual bool IsPlaying() const { return false; }
    // Seconds heard, -1 when not playing.
    virtual float GetCurrentPlayTime() const { return -1.0f; }
    // A short loop from time (at most duration, 3 s) that follows DoScrubbing.
    virtual void StartScrubbing(float time, float duration) { (void)time; (void)duration; }
    virtual void DoScrubbing(float time) { (void)time; }
    virtual void StopScrubbing() {}
    virtual void StartFrameMode() = 0;
    virtual void StopFrameMode() = 0;
    // Plays the sound of one frame at a frame rate.
    virtual void DoFrameMode(int frame, float frameRate) = 0;

    // The player format every track player runs at.
    static constexpr unsigned long kSampleRate = 22050;
    static constexpr int kBits = 16;
    static constexpr int kChannels = 2;

    // A player of the installed manager on the iterator, which it takes in
    // every case: without a manager, or when the manager makes none, the
    // iterator is deleted and null comes back.
    static MMX_SoundPlayer* CreateSoundPlayer(SE_SoundDataIteratorInterface* iterator);
};

// The scene's sound column.
class MMX_SoundTrackExporter {
public:
    // The clips of the iterator's selected elements that overlap its frame
    // range, moved by shift frames, through the installed manager (nothing
    // without one).
    static void BuildSoundTrackForOneScene(AS_CellIterator& iterator, int shift, AS_SoundCol& column);
    // Clears sounds and fills it with the clips of every scene of the range,
    // each scene's clips moved to the scene's place in the range (frame 0 is
    // the first exported frame), through the installed manager (nothing
    // without one). On an exception sounds is cleared and the exception
    // passed on.
    static void DoExport(const AS_SceneExportIterator& range, AS_SoundCol& sounds);
};
