#pragma once
// The movie exporter: writes a range of frames of the animation, with its
// sound, as a movie through the movie-export component of a format code
// ('MooV', 'dvc!', 'grex', 'VfW ', 'M4V '). It settles the component's
// settings (its own defaults, those stored at the last export under
// "ExportQuickTime", or the settings window), hands it a video source and,
// when the range has sounds, an audio source, and lets it write the file.
// After a successful export it writes the page beside the movie and hands
// the movie to the media library when asked to. The application's movie
// preview drives it through EX_PreviewExporterInterface with 'MooV'.

#include "app/commands/VZS_ExportInterfaces.h"
#include "core/platform/PL_FileSpecs.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "document/sound/AS_SoundLevel.h"
#include "export/EX_ExporterBase.h"
#include "export/EX_MovieExportComponent.h"
#include "export/movie/EX_MovieSources.h"

#include <memory>
#include <optional>

class EX_QuickTimeExporter : public EX_ExporterBase, public EX_PreviewExporterInterface {
public:
    static constexpr uint32_t kQuickTimeMovie = EX_MovieExportComponent::kQuickTimeMovie;
    static constexpr uint32_t kDVStream = EX_MovieExportComponent::kDVStream;
    static constexpr uint32_t kImageSequence = EX_MovieExportComponent::kImageSequence;
    static constexpr uint32_t kAVI = EX_MovieExportComponent::kAVI;
    static constexpr uint32_t kMPEG4 = EX_MovieExportComponent::kMPEG4;
    static constexpr uint32_t kCinepak = EX_FourCC("cvid");
    static constexpr uint32_t kAnimation = EX_FourCC("rle ");
    static constexpr uint32_t kMPEG4Video = EX_FourCC("mp4v");
    static constexpr uint32_t kPhotoJPEG = EX_FourCC("jpeg");
    static constexpr uint32_t kWRLE = EX_FourCC("WRLE");
    static constexpr uint32_t kPNG = EX_FourCC("png ");
    static constexpr long kNilPointer = 0x6E696C70; // 'nilp'

    EX_QuickTimeExporter() = default;
    ~EX_QuickTimeExporter() override;

    // ---- EX_ExporterBase ----
    void GetFormatsInfo(std::vector<FormatInfo>& formats) const override;
    int GetSpportedPostExportOperations() const override { return kMediaLibrary | kYouTube; }
    bool PrepareExport(unsigned long format, const PL_FileSpec& file, const AS_SceneExportIterator& range,
                       VL_DrawingView* view, Settings settings, UT_Dialog* settingsDialog,
                       int postExportOperations) override;
    // With a movie size imposed by the caller, no dialog and no post-export
    // operation.
    bool PrepareExport(unsigned long format, const PL_FileSpec& file, const AS_SceneExportIterator& range,
                       VL_DrawingView* view, Settings settings, int width, int height);
    bool DoExport(UT_Progress* progress, UT_String* report, const int& postExportOperations) override;
    using EX_ExporterBase::DoExport;

    // Lets the user change and store the component's settings without
    // exporting; the result of the settings step.
    bool configureExport(unsigned long format, const PL_FileSpec& file, const AS_SceneExportIterator& range,
                         VL_DrawingView* view, Settings settings, int postExportOperations);

    // ---- EX_PreviewExporterInterface: 'MooV', defaults, no post-export ----
    bool PrepareExport(uint32_t format, const PL_FileSpec& file, const AS_SceneExportIterator& iterator,
                       VL_View* view) override;
    bool DoExport(UT_Progress* progress, UT_String* report) override;

    // A movie size imposed by the caller (both non-zero), else the camera's.
    void SetOverrideSize(int width, int height)
    {
        m_overrideWidth = width;
        m_overrideHeight = height;
    }
    const EX_MovieExportComponent* Component() const { return m_component.get(); }
    const AS_SoundCol& Sounds() const { return m_sounds; }
    bool HasAudioSource() const { return m_audio != nullptr; }
    int VideoDepth() const { return m_videoDepth; }

    // The stored settings' key of a format: its four characters in reverse
    // order ("VooM" for 'MooV').
    static UT_String SettingsKey(uint32_t format);
    // A four-character code as an extension, trailing blanks removed.
    static UT_String ExtensionText(uint32_t code);

    // ---- settings helpers on an atom container ----
    static void TrySetFrameRate(QT_AtomContainer& c, int fps);
    static void TrySetVideoSize(QT_AtomContainer& c, int width, int height);
    static void TryGetVideoSize(const QT_AtomContainer& c, int& width, int& height);
    static int TryGetDepth(const QT_AtomContainer& c, int defaultDepth);
    static void TrySetDepth(QT_AtomContainer& c, int depth);
    static uint32_t TryGetCodecType(const QT_AtomContainer& c);
    // The graphics-image component's defaults: PNG, depth left to the codec.
    static void InitGraphicsExporter(EX_MovieExportComponent& component);
    // The same with another picture codec and spatial quality.
    static void InitGraphicsExporter(EX_MovieExportComponent& component, uint32_t codec, uint32_t quality);
    // The picture codec and quality the image sequence's defaults take
    // (PNG, lossless unless set).
    void SetGraphicsDefaults(uint32_t codec, uint32_t quality)
    {
        m_graphicsCodec = codec;
        m_graphicsQuality = quality;
    }

protected:
    void preparePlainExport(uint32_t format, const PL_FileSpec& file, const AS_SceneExportIterator& range,
                            VL_View* view, bool& hasVideo, bool& hasSound);
    bool configureExport(uint32_t format, Settings settings, bool hasVideo, bool hasSound);
    void SetDefaultSettings();
    void InitGraphicsExporter();
    void DisableSounds();
    // A silent range: notes the settled sound choice, then turns the
    // component's sound off for this export.
    void SilenceSettledSettings();
    bool LoadSettings(uint32_t format);
    void SaveSettings(uint32_t format);
    bool RunCustomizationDialog();
    QImage CreatePreviewImage() const;
    bool prepare(uint32_t format, const PL_FileSpec& file, const AS_SceneExportIterator& range, VL_View* view,
                 Settings settings, int postExportOperations);
    void DefaultSize(int& width, int& height) const;
    int ProjectFrameRate() const;

private:
    std::unique_ptr<EX_MovieExportComponent> m_component;
    PL_FileSpec m_target;
    AS_SceneExportIterator m_range;
    VL_View* m_view = nullptr;
    AS_SoundCol m_sounds;
    std::unique_ptr<MMX_TrackSource> m_video;
    std::unique_ptr<MMX_TrackSource> m_audio;
    uint32_t m_format = 0;
    int m_overrideWidth = 0;
    int m_overrideHeight = 0;
    int m_postExportOperations = 0;
    int m_videoDepth = 0;
    uint32_t m_graphicsCodec = kPNG;
    uint32_t m_graphicsQuality = 0x400;
    bool m_silent = false;
    std::optional<uint8_t> m_soundChoice; // the settled choice a silent range's export stores
};
