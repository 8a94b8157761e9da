#pragma once
// The exporter every file export implements. The export commands know an
// exporter only through this interface: they ask it for the formats it
// writes, let it prepare an export of a range of frames to a file, then let
// it write the file under a progress window:
//   GetFormatsInfo (optional) -> PrepareExport -> DoExport -> delete.
// A false PrepareExport ends the export without a message from the caller;
// DoExport is true only when the file was written.

#include "core/strings/UT_String.h"

#include <cstdint>
#include <vector>

class AS_SceneExportIterator;
class PL_FileSpec;
class UT_Dialog;
class UT_Progress;
class VL_DrawingView;

class EX_ExporterBase {
public:
    // One format an exporter writes.
    struct FormatInfo {
        // Handed back to PrepareExport; a movie component's four-character
        // code for platform movie formats.
        unsigned long formatId = 0;
        // Shown in the export dialog's format list, which finds a format
        // again by this name: unique among the exporters of a list.
        UT_String name;
        UT_String extension; // without the dot
        bool listed = false;
        bool customizable = false; // has a settings dialog of its own
        bool launchable = false;   // a player can open the written file
    };

    // Where PrepareExport takes the exporter's own settings from.
    enum Settings : int {
        kDefaultSettings = 0,    // the built-in defaults
        kStoredSettings = 1,     // those stored at the last export
        kCustomizationDialog = 2 // the settings dialog, pre-set with the stored ones
    };

    // Post-export operations, a bit set carried from the export dialog.
    enum PostExportOperation : int { kMediaLibrary = 1, kYouTube = 2, kFacebook = 4 };

    // The video-sharing upload's limits: bytes and seconds.
    static constexpr int YouTubeMovieSize = 1073741824;
    static constexpr int YouTubeMovieDuration = 600;

    EX_ExporterBase() = default;
    EX_ExporterBase(const EX_ExporterBase&) = delete;
    EX_ExporterBase& operator=(const EX_ExporterBase&) = delete;
    virtual ~EX_ExporterBase();

    virtual bool ExportWillOverwriteExistingFiles() const { return true; }
    // Appends one entry per format written.
    virtual void GetFormatsInfo(std::vector<FormatInfo>& formats) const = 0;
    virtual int GetSpportedPostExportOperations() const = 0;
    // Copies the file, the range and the view pointer and settles the
    // settings; settingsDialog is consulted for kCustomizationDialog only.
    virtual bool PrepareExport(unsigned long format, const PL_FileSpec& file, const AS_SceneExportIterator& range,
                               VL_DrawingView* view, Settings settings, UT_Dialog* settingsDialog,
                               int postExportOperations) = 0;
    // report may be null; an exporter may append a text for the user to it.
    virtual bool DoExport(UT_Progress* progress, UT_String* report, const int& postExportOperations) = 0;
    // Kept for the interface's shape: no exporter writes this way.
    virtual bool DoExport(UT_Progress*, UT_String*, const int&, UT_String, UT_String) { return false; }
    // Lets an exporter refuse a name a file dialog proposes.
    virtual bool CanUseFileNameFor(unsigned long format, const UT_String& path);
};
