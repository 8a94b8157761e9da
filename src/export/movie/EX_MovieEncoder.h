#pragma once
// Encoding of movie files on FFmpeg's libraries, keyed by the movie-export
// format codes and the compressor codes of their settings. A file is always
// written under a temporary name in the target's folder and put in the
// target's place by Commit only; Abort (or the destructor) removes it, so a
// failed or cancelled export leaves an earlier target untouched.

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr uint32_t EX_FourCC(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}

class EX_MovieEncoder {
public:
    struct Parameters {
        uint32_t format = 0; // 'MooV', 'dvc!', 'VfW ', 'M4V ' ('grex' is written by EX_ImageSequenceWriter)
        uint32_t codec = 0;  // 'rle ', 'mp4v', 'png ', 'jpeg', 'cvid', 'avc1', 'dvc '
        int width = 0;
        int height = 0;
        int depth = 24;         // 32 keeps alpha where the codec can
        int rateNum = 24;       // frames per second as a fraction
        int rateDen = 1;
        int quality = 0x200;    // spatial quality 0 (least) .. 0x400 (lossless)
        int keyFrameRate = 0;   // 0: the encoder's own choice
        bool sound = false;     // a 16-bit stereo track fed at 44100 Hz
        int soundRate = 44100;  // the rate the file stores
    };

    EX_MovieEncoder();
    ~EX_MovieEncoder();
    EX_MovieEncoder(const EX_MovieEncoder&) = delete;
    EX_MovieEncoder& operator=(const EX_MovieEncoder&) = delete;

    // Whether this machine's libraries can write the format with the codec.
    static bool CanWrite(uint32_t format, uint32_t codec);
    // The codecs of a format this machine can write, the default first.
    static std::vector<uint32_t> Codecs(uint32_t format);

    // Creates the temporary file beside target and opens the encoders; throws
    // QT_Exception (-50 bad parameters, -5000 a folder that refuses the file,
    // 'nilp' a missing encoder).
    void Open(const std::string& target, const Parameters& parameters);
    // One picture, scaled to the movie's size when it differs.
    void AddPicture(const QImage& picture);
    // Sample frames at 44100 Hz, 16-bit stereo interleaved.
    void AddSound(const int16_t* samples, int frames);
    // Finishes the file and replaces the target with it.
    void Commit();
    // Drops the temporary file.
    void Abort();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// An image sequence: one picture file per frame, named after the target with
// a zero-padded number so that the names sort in frame order ("walk0001.png"
// for the target "walk.png"). The pictures are written into a temporary
// folder beside the target and moved out by Commit only.
class EX_ImageSequenceWriter {
public:
    EX_ImageSequenceWriter() = default;
    ~EX_ImageSequenceWriter();
    EX_ImageSequenceWriter(const EX_ImageSequenceWriter&) = delete;
    EX_ImageSequenceWriter& operator=(const EX_ImageSequenceWriter&) = delete;

    // codec: 'png ', 'jpeg', 'tiff', 'BMPf'; frames: how many will come
    // (decides the number's width, at least 4 digits).
    void Open(const std::string& target, uint32_t codec, int depth, int frames, int quality);
    void AddPicture(const QImage& picture);
    void Commit();
    void Abort();
    // The name of picture n (0-based) in the target's folder.
    static std::string PictureName(const std::string& target, uint32_t codec, int index, int frames);
    static const char* ImageFormat(uint32_t codec);

private:
    std::string m_target;
    std::string m_folder;
    uint32_t m_codec = 0;
    int m_depth = 24;
    int m_frames = 0;
    int m_quality = -1;
    int m_written = 0;
};
