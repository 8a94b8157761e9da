#pragma once
// SWF quick playback: an exported SWF movie is shown in the user's web
// browser. The movie and a fresh copy of the "swfPlayer" resource folder go
// into the playback folder, "QuickPlayback" in the product's private
// temporary folder (per user, 0700, owner checked), and the caller opens the
// returned player page. No player trust file is written: it would mark the
// content of a writable folder as trusted.

#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"

class QWidget;

class MMX_SwfPlaybackDlg {
public:
    // The playback folder, ending with "/", made private on the way; empty
    // when it cannot be (no temporary folder, or a link or foreign folder in
    // its place).
    static UT_String GetPlaybackFolder();
    // The preview movie, "movie.swf" in the playback folder. On first use in
    // a run an existing file of that name is deleted; later calls return the
    // same file.
    static const PL_FileSpec& GetPreviewFileSpec();
    // Rebuilds the player folder, copies the movie beside it as "movie.swf"
    // (unless it is the preview file itself) and returns the player page's
    // path; empty when the player resources are missing or the folder cannot
    // be used. The size report and parent play no part.
    static UT_String DoPlayback(const PL_FileSpec& movie, const UT_String* sizeReport, QWidget* parent);

    // Forgets the preview file (tests: a new "run").
    static void ResetPreviewFileSpec();

private:
    static PL_FileSpec s_previewFileSpec;
};
