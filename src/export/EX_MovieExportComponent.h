#pragma once
// The movie-export component the movie exporter drives: the media library
// installs the maker when it loads (it renders the frames and writes the
// movie); without it no movie format is available.

#include <cstdint>
#include <functional>
#include <memory>

class AS_SceneExportIterator;
class PL_FileSpec;
class UT_Progress;
class VL_View;

class EX_MovieExportComponent {
public:
    // The compression settings the exporter settles before the export.
    struct Settings {
        uint32_t codecType = 0; // four-character code; 0 lets the component choose
        int depth = 24;         // 24 or 32 bits per pixel
        int frameRate = 24;     // frames per second
        int width = 0;
        int height = 0;
        bool soundEnabled = true;
    };

    // What a progress callback gets: 0 when the export opens, 1 with the
    // fraction done (0..1). A non-zero answer stops the export.
    using ProgressProc = std::function<int(int message, double fractionDone)>;

    virtual ~EX_MovieExportComponent() = default;

    // The media kinds the component takes.
    virtual bool TakesVideo() const = 0;
    virtual bool TakesSound() const = 0;
    virtual Settings GetSettings() const = 0;
    virtual void SetSettings(const Settings& settings) = 0;
    // The pictures: the export's frames rendered through view (may be null)
    // at width x height and depth, at a time scale of frame rate x 100.
    virtual void AddVideoSource(int width, int height, int depth, const AS_SceneExportIterator& range, VL_View* view,
                                int timeScale) = 0;
    // Writes the movie; 0 on success, else the failing status (-128 when the
    // progress callback stopped it).
    virtual int ExportToFile(const PL_FileSpec& file, const ProgressProc& progress) = 0;

    // The component for a four-character format code; null when none is
    // installed for it.
    static std::unique_ptr<EX_MovieExportComponent> Open(uint32_t format);
    using Maker = std::function<std::unique_ptr<EX_MovieExportComponent>(uint32_t format)>;
    static void Install(Maker maker);
};
