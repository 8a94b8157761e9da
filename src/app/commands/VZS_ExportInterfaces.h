#pragma once
// What the application's preview, export and playback commands ask of the
// export and media libraries above the shell. Those libraries implement
// these interfaces and install their makers in VZS_ComponentFactory
// (exporters, playbackDialogs); the shell sees no more than this.

#include <cstdint>

class AS_SceneExportIterator;
class PL_FileSpec;
class UT_Progress;
class UT_String;
class VL_View;

// Only handed along: the exporters a full export offers and its dialog.
class EX_ExporterBase;
class EX_ExportDialogInterface;

// A preview exporter: the movie exporter or the SWF exporter.
class EX_PreviewExporterInterface {
public:
    // The movie format's four-character code ('MooV').
    static constexpr uint32_t kMovieFormat = 0x4D6F6F56;

    virtual ~EX_PreviewExporterInterface() = default;
    // format: kMovieFormat for the movie exporter, 0 for the SWF exporter;
    // view may be null. False when the export cannot start (the exporter
    // reported why).
    virtual bool PrepareExport(uint32_t format, const PL_FileSpec& file, const AS_SceneExportIterator& iterator,
                               VL_View* view) = 0;
    // Renders into the prepared file; report (may be null) receives a size
    // or frame report. True on success.
    virtual bool DoExport(UT_Progress* progress, UT_String* report) = 0;
};

// The upload client a full export leaves behind when a web target was
// chosen; the application owns it until the next full export.
class EX_WebExporterInterface {
public:
    virtual ~EX_WebExporterInterface() = default;
};
