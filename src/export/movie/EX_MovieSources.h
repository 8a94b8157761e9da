#pragma once
// What a movie export reads its pictures and its sound from. A data source
// answers property requests (its duration) and data requests (one picture,
// or up to 256 sample frames) for its track, by time in the track's own
// time scale. The maker of the sources is installable: the media library
// puts its own in _instance; until then the library's rendering sources
// (frames through the frame renderer, sounds through the media gateway's
// mixer, silence without one) serve.

#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

class AS_SceneExportIterator;
class AS_SoundCol;
class EX_MovieExportComponent;
class VL_View;

// One request to a data source, and its answer.
struct MovieExportGetDataParams {
    int64_t requestedTime = 0; // in the track's time scale
    // Answered by the source:
    int64_t actualTime = 0;        // start of the sample that covers requestedTime
    int64_t durationPerSample = 0; // length of one sample
    int sampleCount = 0;           // pictures: 1; sound: sample frames
    QImage picture;                // a video track's picture
    std::vector<int16_t> samples;  // a sound track's frames: 44100 Hz, 16-bit stereo, interleaved
};

// The view exported frames are seen through: the camera's (scene planning,
// or when asked), else the given view, else a default drawing view. owns
// tells whether the caller deletes it.
VL_View* EX_ExportView(bool camera, VL_View* given, bool& owns);

class MMX_TrackSource {
public:
    // Property types.
    static constexpr unsigned long kDuration = 0x64757261;  // 'dura', int64_t in the time scale
    static constexpr unsigned long kTimeScale = 0x7363616C; // 'scal', int
    static constexpr unsigned long kWidth = 0x77647468;     // 'wdth', int (pictures)
    static constexpr unsigned long kHeight = 0x68656774;    // 'hegt', int (pictures)
    // Statuses.
    static constexpr int kNoError = 0;
    static constexpr int kEndOfData = -39;
    static constexpr int kBadParameter = -50;
    static constexpr int kNoMemory = -108;
    static constexpr int kUnknownProperty = -2010;

    virtual ~MMX_TrackSource();
    virtual int GetProperty(unsigned long type, void* value) const = 0;
    virtual int GetData(MovieExportGetDataParams* params) = 0;

    long m_trackId = 0; // set when the source is added to a component
    // The component the source was added to (not owned): its settings
    // answer the properties the source does not know itself.
    const EX_MovieExportComponent* m_component = nullptr;
};

class EX_MovieSourceFactory {
public:
    static EX_MovieSourceFactory* _instance; // the installed maker; the built-in one when null
    static EX_MovieSourceFactory& Get();

    virtual ~EX_MovieSourceFactory();
    // Pictures of the range at width x height, 24 or 32 bits, time scale
    // frame rate x 100 (frame n at n x 100, duration frames x 100 - 1).
    virtual std::unique_ptr<MMX_TrackSource> CreateVideoSource(int width, int height, int depth,
                                                               const AS_SceneExportIterator& range, VL_View* view);
    // The sounds mixed at 44100 Hz, 16 bits, stereo; duration
    // (lastFrame + 1) x 44100 / frameRate at time scale 44100.
    virtual std::unique_ptr<MMX_TrackSource> CreateAudioSource(const AS_SoundCol& sounds, int lastFrame,
                                                               int frameRate);
    // The first frame of the project's current scene through a camera view,
    // 32 bits; a null image when it cannot be made.
    virtual QImage GetSampleImage(const AS_SceneExportIterator& range, int width, int height);
};
