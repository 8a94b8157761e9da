#pragma once
// The movie-export components: one per format code, each over this
// library's FFmpeg layer. A component is listed only when its encoder and
// muxer exist on this machine. It keeps its compression settings as an atom
// container ('enso', 'vide'/'sptl', 'tprl', 'wdth', 'hegt'), takes data
// sources for its tracks and writes the movie from them, reporting progress
// through a procedure that may stop it.
// Codes: 'MooV' .mov (qtrle 'rle ', mpeg4 'mp4v', PNG, Photo-JPEG), 'dvc!' .dv
// (NTSC 720x480 at 30000/1001 or PAL 720x576 at 25, 48 kHz), 'grex' numbered
// pictures through QImageWriter, 'VfW ' .avi (Cinepak), 'M4V ' .mp4 (mpeg4 or
// H.264, AAC). Settings containers are big-endian ('vide'/'sptl' 14 bytes,
// 'tprl' 12, 'vide'/'dvst' NTSC or PAL); damaged or out-of-range ones are refused.

#include "core/strings/UT_String.h"
#include "document/sound/QT_AtomContainer.h"
#include "export/movie/EX_MovieEncoder.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class MMX_TrackSource;

class EX_MovieExportComponent {
public:
    static constexpr uint32_t kQuickTimeMovie = EX_FourCC("MooV");
    static constexpr uint32_t kDVStream = EX_FourCC("dvc!");
    static constexpr uint32_t kImageSequence = EX_FourCC("grex");
    static constexpr uint32_t kAVI = EX_FourCC("VfW ");
    static constexpr uint32_t kMPEG4 = EX_FourCC("M4V ");
    static constexpr uint32_t kVideoMedia = EX_FourCC("vide");
    static constexpr uint32_t kSoundMedia = EX_FourCC("soun");
    // Atoms of the settings.
    static constexpr uint32_t kSoundEnabled = EX_FourCC("enso");
    static constexpr uint32_t kSpatial = EX_FourCC("sptl");
    static constexpr uint32_t kTemporal = EX_FourCC("tprl");
    static constexpr uint32_t kWidth = EX_FourCC("wdth");
    static constexpr uint32_t kHeight = EX_FourCC("hegt");
    static constexpr uint32_t kDVStandard = EX_FourCC("dvst"); // 'vide' child, 1 byte: 1 NTSC, 0 PAL
    // Component flags.
    static constexpr uint32_t kCanExportFromProcedures = 0x8000;
    static constexpr uint32_t kHasSettingsDialog = 0x20;
    static constexpr int kUserCancelled = -128;

    // One installed component as discovery sees it.
    struct Description {
        uint32_t subType = 0;
        uint32_t flags = 0;
        UT_String name;
        uint32_t extension = 0; // four characters, blank-padded ('mov ')
        // The media it takes, as the component's public resource: a
        // big-endian count, then 12-byte entries, media type at offset 8.
        std::string mediaTypes;
    };

    // Message 0 when the export opens, 1 with the fraction done; a non-zero
    // answer stops the export with that status.
    using ProgressProc = std::function<int(int message, double fractionDone)>;
    // The settings window: runs on the component with a sample picture;
    // returns 0 (or an error) and sets cancelled.
    using DialogProc = std::function<int(EX_MovieExportComponent& component, const QImage& sample, bool& cancelled)>;

    // The components this machine can run, in the order of the format table.
    static std::vector<Description> InstalledComponents();
    // Adds a component description seen by discovery (for other media kinds).
    static void RegisterExtraComponent(const Description& description);
    static void ClearExtraComponents();
    // Null when no component for the code is installed.
    static std::unique_ptr<EX_MovieExportComponent> Open(uint32_t format);
    static void InstallDialog(DialogProc dialog);
    // The public resource for a list of media types.
    static std::string MediaTypeResource(const std::vector<uint32_t>& types);

    explicit EX_MovieExportComponent(uint32_t format);
    ~EX_MovieExportComponent();

    uint32_t Format() const { return m_format; }
    uint32_t FileNameExtension() const;
    // The compressors offered for the format on this machine.
    std::vector<uint32_t> Codecs() const { return EX_MovieEncoder::Codecs(m_format); }

    QT_AtomContainer GetSettingsAsAtomContainer() const { return m_settings; }
    // 0 when taken; -50 and nothing changed when the bytes are damaged or
    // name values the component cannot write.
    int SetSettingsFromAtomContainer(const QT_AtomContainer& settings);
    // The settings' own defaults for the format.
    static QT_AtomContainer DefaultSettings(uint32_t format);
    static bool SettingsUsable(uint32_t format, const QT_AtomContainer& settings);

    // Adds a source for a 'vide' or 'soun' track at its time scale; the
    // source stays the caller's. 0, or -50 for an unknown media type.
    int AddDataSource(uint32_t mediaType, int timeScale, MMX_TrackSource* source);
    void SetProgressProc(ProgressProc progress) { m_progress = std::move(progress); }
    // Runs the installed settings window; -50 without one.
    int DoUserDialog(const QImage& sample, bool& cancelled);
    // Writes the file from the sources; 0 on success, else the failing
    // status (kUserCancelled when the progress procedure stopped it). The
    // target is replaced only when the whole file was written.
    int ExportToFile(const std::string& target);

private:
    uint32_t m_format;
    QT_AtomContainer m_settings;
    MMX_TrackSource* m_video = nullptr;
    MMX_TrackSource* m_audio = nullptr;
    int m_videoScale = 0;
    int m_audioScale = 0;
    long m_nextTrack = 1;
    ProgressProc m_progress;
};

// Big-endian helpers for the settings' atoms.
struct EX_SpatialSettings {
    uint32_t codecType = 0;
    uint32_t codec = 0;
    int16_t depth = 0;
    uint32_t spatialQuality = 0;
    static constexpr unsigned long kSize = 14;
    static bool Read(const QT_AtomContainer& c, EX_SpatialSettings& out);
    std::string Bytes() const;
};
struct EX_TemporalSettings {
    uint32_t temporalQuality = 0;
    int32_t frameRate = 0; // 16.16
    int32_t keyFrameRate = 0;
    static constexpr unsigned long kSize = 12;
    static bool Read(const QT_AtomContainer& c, EX_TemporalSettings& out);
    std::string Bytes() const;
};
bool EX_ReadFixedSize(const QT_AtomContainer& c, uint32_t atom, int32_t& value);
std::string EX_BigEndian32(uint32_t value);
