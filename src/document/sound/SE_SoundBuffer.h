#pragma once
// One use of a sound: a sound data with a buffer description. Every sound
// cell owns one buffer. Buffers are made by the factory the media framework
// registers (SE_SoundBufferFactoryAbstract::m_impl); the factory class keeps
// the list of every live buffer so that waveforms can be computed for all
// sounds at once and buffers can be found by sound name.
//
// Also here: the other entry points of the media framework that the
// document reaches (the sound player manager, the lip-sync converter).

#include "core/base/UT_SharedPtr.h"
#include "core/strings/UT_String.h"
#include "document/sound/SE_SoundBufferDesc.h"
#include "document/sound/SE_SoundData.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class AS_CellIterator;
class AS_DopeSheetSoundCell;
class AS_SoundCol;
class AS_SceneExportIterator;
class MMX_FrameTrackDataIterator;
class MMX_SoundPlayer;
class MMX_SoundTrackDataIterator;
class QWidget;
class SE_MediaSoundPlayerIntrf;
class SE_SoundConverterProgressIntrf;
class UT_Progress;

class SE_SoundBufferIntrf {
public:
    explicit SE_SoundBufferIntrf(const UT_SharedPtr<SE_SoundData>& data) : m_data(data) {}
    SE_SoundBufferIntrf(const SE_SoundBufferIntrf&) = delete;
    SE_SoundBufferIntrf& operator=(const SE_SoundBufferIntrf&) = delete;
    virtual ~SE_SoundBufferIntrf();

    virtual UT_SharedPtr<SE_SoundData> GetSoundData() const { return m_data; }
    // Empty without a sound data.
    virtual UT_String GetSoundName() const;
    virtual bool GetSoundFormat(SE_SoundData::SoundFormat& format) const;
    // Loads the overview file or samples the sound into a new overview.
    virtual void ComputeWaveForm(UT_Progress* progress) = 0;
    virtual void ComputeFormat() = 0;
    virtual bool IsDisplayable() const = 0;
    // Appends the overview pairs covering the sound times from..to (clipped
    // to the sound's duration); gives the duration covered and whether the
    // sound has two channels. False without overview or format.
    virtual bool GetWaveFormAmplitude(SE_WaveForm& pairs, double from, double to, double& duration,
                                      bool& stereo) = 0;
    // Memory estimate for the undo stack.
    virtual long GetSize() const = 0;

    // Copies and normalises: in time at least 0, a stop frame below the
    // start frame becomes start + 1, a loop count of 0 becomes 1.
    void SetProperties(const SE_SoundBufferDesc& desc);
    const SE_SoundBufferDesc& GetProperties() const { return m_desc; }

protected:
    SE_SoundBufferDesc m_desc;
    UT_SharedPtr<SE_SoundData> m_data;
};

// Reads a buffer's samples for playback and export (the media framework's).
// A decoding iterator tells the source's format before Begin; Begin sets the
// output format and goes to the start. Undecodable data throws QT_Exception
// or another standard exception. The bases read nothing.
//
// Frames are one sample of every channel, interleaved left first; 16-bit
// samples are signed in the machine's order, 8-bit ones unsigned (silence
// 128). Lengths and positions count frames of the output format.
class SE_SoundDataIteratorInterface {
public:
    virtual ~SE_SoundDataIteratorInterface();
    virtual bool Begin(unsigned long sampleRate, int bits, int channels);
    // Positions at an output frame (past the end: at the end). The base
    // does nothing.
    virtual void Seek(unsigned long frame) { (void)frame; }
    // Fills up to `frames` sample frames; `frames` becomes the number
    // written; false when none was written.
    virtual bool FillNextBuffer(void* out, unsigned long& frames);
    virtual int GetChannels() const { return 0; }
    virtual unsigned long GetSampleRate() const { return 0; }
    virtual int GetSampleSize() const { return 0; }
    virtual unsigned long GetSampleCount() const { return 0; }
    // Frames delivered since Begin, or the frame last sought to plus what
    // was delivered since.
    virtual unsigned long GetPosition() const { return 0; }

    // Seek(rate x seconds), in single precision, saturated to 0 ..
    // 2^32 - 1 (a negative or NaN time is 0).
    void Seek(float seconds);
    // The length in seconds at the output rate (0 without a rate).
    float GetPlayTime() const;
    // The saturating float-to-frame conversion every sound time uses.
    static unsigned long SecondsToFrame(float seconds, unsigned long rate);
};

class SE_SoundBufferFactoryAbstract {
public:
    virtual ~SE_SoundBufferFactoryAbstract();

    // A new registered buffer on the sound data with the description; null
    // for null sound data or when it cannot be made.
    virtual SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData> data, const SE_SoundBufferDesc& desc) = 0;
    // A buffer spanning the whole sound from frame 0 (null for null sound
    // data); throws std::runtime_error when the format cannot be read.
    virtual SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData> data, int frameRate) = 0;
    virtual SE_SoundBufferIntrf* Clone(SE_SoundBufferIntrf* buffer) = 0;
    virtual SE_SoundDataIteratorInterface* GetIterator(SE_SoundBufferIntrf* buffer) = 0;

    static void Register(SE_SoundBufferIntrf* buffer);
    // Removes every entry of the buffer.
    static void Unregister(SE_SoundBufferIntrf* buffer);
    static void ComputeAllWaveForm(UT_Progress* progress);
    // The first listed buffer of that sound name, else null.
    static SE_SoundBufferIntrf* GetSoundBuffer(const UT_String& name);
    // The distinct sound names of the listed buffers, ascending.
    static void GetSoundNameList(std::vector<UT_String>& names);

    // Set by the media framework (tests install a double); may be null until then.
    static SE_SoundBufferFactoryAbstract* m_impl;
    // Every live buffer (GUI thread only).
    static std::vector<SE_SoundBufferIntrf*> sSoundBufferList;
};

// The sound player as the document sees it.
class SE_SoundPlayerManagerAbstract {
public:
    virtual ~SE_SoundPlayerManagerAbstract();
    // True when the player plays files with this extension (without dot).
    virtual bool IsFormatSupported(const UT_String& extension) = 0;
    // Stops every sound player (sounds moved in time start again from
    // their new place); the media framework's players override it.
    virtual void PlayerStopAll() {}
    // Plays the buffer from startTime seconds in, up to the relative frame
    // end (-1: to the end of the sound), timed at frameRate.
    virtual void PlayerStart(SE_SoundBufferIntrf* buffer, long end, double frameRate, double startTime);
    virtual void PlayerStop(SE_SoundBufferIntrf* buffer);
    virtual bool PlayerIsPlaying(SE_SoundBufferIntrf* buffer);
    // A player of the media elements' sound from a copy of the cursor (the
    // caller owns it); null when media sound cannot be played.
    virtual SE_MediaSoundPlayerIntrf* CreateMediaSoundPlayer(const AS_CellIterator& cursor);
    // The progress window of a lip-sync analysis on that parent (the caller
    // owns it); null when the framework shows none.
    virtual SE_SoundConverterProgressIntrf* CreateLipSyncProgress(QWidget* parent);
    // The mouth mapping dialog: from the sound element's name and the
    // decorated names of the drawing elements, the chosen element's index
    // and one drawing name per mouth (A to G, then X). False when cancelled.
    virtual bool LipSyncMapping(QWidget* parent, const UT_String& soundName, const std::vector<UT_String>& elements,
                                int& chosen, std::vector<UT_String>& mapping);
    // The media framework's start-up test and its import filters (the
    // default extension and the file-dialog filter) for movies and sounds;
    // false until a framework is installed.
    virtual bool MediaInitialize() { return false; }
    virtual bool GetMovieImportFilter(UT_String& extension, UT_String& filter) { (void)extension; (void)filter; return false; }
    virtual bool GetSoundImportFilter(UT_String& extension, UT_String& filter) { (void)extension; (void)filter; return false; }
    // ---- a scene's sound track, for playback and scrubbing (MMX_SoundTrack.h) ----
    // The clips of the iterator's selected elements (enabled ones, media
    // links included) that overlap its frame range, moved by shift frames.
    virtual void BuildSoundTrackForOneScene(AS_CellIterator& iterator, int shift, AS_SoundCol& column);
    // New data iterators at a player format and frame rate; null when the
    // framework makes none.
    virtual MMX_FrameTrackDataIterator* CreateFrameTrackDataIterator(unsigned long sampleRate, int bits,
                                                                     int channels, int frameRate);
    virtual MMX_SoundTrackDataIterator* CreateSoundTrackDataIterator(bool flag, unsigned long sampleRate, int bits,
                                                                     int channels, int frameRate);
    // A player that owns the iterator from then on; null when none is made
    // (the iterator then stays the caller's).
    virtual MMX_SoundPlayer* CreateSoundPlayer(SE_SoundDataIteratorInterface* iterator);
    // The sounds of every scene of an export range, for a movie's sound
    // track: the collection is cleared, then each scene's clips are added,
    // moved so that frame 0 is the range's first exported frame. On an
    // exception the collection is cleared and the exception passed on.
    virtual void DoExport(const AS_SceneExportIterator& range, AS_SoundCol& sounds);

    // ---- import tables of the general file importer ----
    // Label -> extensions (without dot) of the sounds and of the movies the
    // framework imports; false (and nothing added) until one is installed.
    using ImportTable = std::map<std::string, std::set<std::string>>;
    virtual bool MFCObtainDefaultExtensionAndFilterForImport(ImportTable& table) { (void)table; return false; }
    virtual bool GetMovieDefaultExtensionAndFilterForImport(ImportTable& table) { (void)table; return false; }

    // ---- sound format errors ----
    // "The format of (%S) is invalid or unsupported." for the sound name; for
    // the platform code -43 (file not found) once per run the missing-file
    // text instead, and nothing for -43 afterwards.
    virtual void InvalidFormatError(const UT_String& name, long code);
    // Through the installed manager, or the base behaviour without one.
    static void ReportInvalidFormat(const UT_String& name, long code);
    // Lets the missing-file text show again (a new run, for tests).
    static void ResetMissingFileNotice();

    static SE_SoundPlayerManagerAbstract* m_impl;
};

// The sound of the media elements played along the frames.
class SE_MediaSoundPlayerIntrf {
public:
    virtual ~SE_MediaSoundPlayerIntrf();
    virtual void PlayMedia(double frameRate) = 0;
    virtual void Stop() = 0;
};

// Progress and cancellation of one lip-sync computation. The computation
// first says how many chunks of speech it expects, then for each chunk how
// many analysis frames it holds, and reports every frame decoded.
class SE_SoundConverterProgressIntrf {
public:
    virtual ~SE_SoundConverterProgressIntrf();
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // The number of chunks the whole run expects.
    virtual void SetBuffNumber(int chunks) = 0;
    // The analysis frames of the chunk about to be decoded; each call starts
    // a new chunk.
    virtual void SetMax(int frames) = 0;
    // The 1-based frame just decoded; false once the user has cancelled.
    virtual bool StepTo(int frame) = 0;
};

// Turns the speech of sound cells into one mouth code per frame (1..7 for
// A..G, 8 for X), written into the cells. The base computes nothing.
class SE_SoundConverter : public UT_ShareBase {
public:
    virtual void CoreLipSyncCompute(std::vector<AS_DopeSheetSoundCell*>& cells, double frameRate,
                                    SE_SoundConverterProgressIntrf* progress);
    virtual void CoreLipSyncCompute(AS_DopeSheetSoundCell* cell, double frameRate,
                                    SE_SoundConverterProgressIntrf* progress);
};

class SE_SoundConverterFactory {
public:
    virtual ~SE_SoundConverterFactory();
    // The base gives a converter that computes nothing.
    virtual UT_SharedPtr<SE_SoundConverter> Converter();
    // Registered by the lip-sync code; may be null until then.
    static SE_SoundConverterFactory* _instance;
};
