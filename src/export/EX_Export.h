#pragma once
// The export commands of the application, from the command to the written
// file: the full export with its dialog and the uploads after it, the
// vector PDF of the current drawing, the image snapshot and the print or PDF
// layout. They keep nothing between calls, tell the user every outcome and
// let no exception out. Non-modal dialogs are waited for in a nested event
// loop; a dialog closed any other way than by OK counts as cancelled.

#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CAnimationSetObj;
class EX_ExporterBase;
class EX_WebExporterInterface;
class QDialog;
class QWidget;
class VL_View;

class EX_Export {
public:
    static void DoUserExport(CAnimationSetObj* project, VL_View* view, PL_FileSpec& file, bool& launchPlayer,
                             UT_String& report, QWidget* parent, EX_WebExporterInterface*& uploader);
    static void DoPdfExport(CAnimationSetObj* project, VL_View* view, PL_FileSpec& file, bool& launchPlayer,
                            UT_String& report, QWidget* parent);
    static void DoPrinterExport(CAnimationSetObj* project, VL_View* view, UT_String& report, QWidget* parent);
    static void DoSnapshotExport(CAnimationSetObj* project, VL_View* view, PL_FileSpec& file, UT_String& report,
                                 QWidget* parent);
    // The image series: every frame of the project as numbered pictures
    // named after a file asked for; file receives it.
    static void DoJpgExport(CAnimationSetObj* project, VL_View* view, PL_FileSpec& file, QWidget* parent);
    // The exporter of the list that writes the series, once the file it is
    // named after is chosen into file; null when there is none or the user
    // cancels.
    static EX_ExporterBase* DoExportToJpg(const std::vector<EX_ExporterBase*>& exporters, PL_FileSpec& file,
                                          QWidget* parent);
    // Loads and binds the PDF library; a failure tells the user that vector
    // PDF export is unavailable.
    static bool openFrameWork();

    // The video-sharing upload's limits: at most 2^30 bytes and 600 seconds.
    static bool FitsVideoSharing(uint64_t bytes, int frames, int frameRate);
    // Waits in a nested event loop until the dialog is hidden; the result
    // then read, with "still open" (3) counted as cancelled (0).
    static int WaitForDialog(QDialog* dialog, const std::function<int()>& result);

    // The upload clients, installed by the upload library: a new client for
    // the movie (and its duration in seconds), owned by the caller.
    static std::function<EX_WebExporterInterface*(const PL_FileSpec& movie)> s_newYouTubeClient;
    static std::function<EX_WebExporterInterface*(const PL_FileSpec& movie, double seconds)> s_newFacebookClient;
    // The save question of the vector PDF: the chosen path, empty when
    // cancelled (the toolkit's save dialog unless a test replaces it).
    static std::function<QString(const QString& start)> s_askPdfFile;
    // The same for the image series' file.
    static std::function<QString(const QString& start)> s_askImageSeriesFile;
};
