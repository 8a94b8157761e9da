/*
 * Exports a range of scenes as one SWF movie. PrepareExport settles the settings and remembers
 * file, range and view; DoExport then runs Export, which walks the range twice, first to prepare
 * the scenes and then to write them, and closes the movie with EndExport. PrepareExport must
 * therefore come first: without a range that has a project, Export returns false. The settings
 * pass between the preferences, the dialog and the SWF writer through the members.
 */
#include "export/movie/EX_FlashExporter.h"

#include "core/base/UT_Progress.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/colour/CM_PaletteList.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "export/dialogs/EX_FlashSettingsDialogIntrf.h"
#include "export/movie/EX_HTMLExport.h"
#include "render/VL_View.h"
#include "swf/export/FL_FlashExport.h"
#include "swf/export/FL_SizeReporter.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// The user's stored choices are found under these strings, so a changed key falls back to the
// default.
const UT_String kGroup("Export");
const UT_String kJpegQualityKey("FlashJpegQuality");
const UT_String kProtectKey("FlashProtectMovie");
const UT_String kClipKey("FlashClip");
const UT_String kPaletteKey("FlashPalette");
const UT_String kCompressionKey("FlashCompression");
const UT_String kPreloaderKey("IncludePreloader");
// Read directly in Export and on when nothing is stored, unlike the flags read through LoadFlag,
// which start off.
const UT_String kExportHTMLKey("exportHTML");

// A flag that was not stored reads as off; a stored value other than 0 counts as on.
bool LoadFlag(const UT_String& key) { return PR_Preferences::LoadUserPref(kGroup, key, 0) != 0; }
void StoreFlag(const UT_String& key, bool on) { PR_Preferences::StoreUserPref(kGroup, key, on ? 1 : 0); }

// The report's name column is 32 characters wide, indentation included.
constexpr size_t kNameColumn = 32;
// The byte counts line up as if each digit were two spaces wide.
constexpr size_t kCountColumn = 10;

} // namespace

EX_FlashExporter::~EX_FlashExporter() = default;

// Appends its entry and leaves what other exporters put in the list.
void EX_FlashExporter::GetFormatsInfo(std::vector<FormatInfo>& formats) const
{
    FormatInfo info;
    info.formatId = 0;
    info.name = UT_LoadString(UT_String("Flash Movie"), "Localizable");
    info.extension = UT_String("swf");
    info.listed = true;
    info.customizable = true;
    info.launchable = true;
    formats.push_back(info);
}

// Must agree with the initial values of the members in the class.
void EX_FlashExporter::SetDefaults()
{
    m_jpegQuality = kDefaultJpegQuality;
    m_protectMovie = false;
    m_clip = false;
    m_palette = false;
    m_compression = false;
    m_includePreloader = false;
}

void EX_FlashExporter::LoadSettings()
{
    // The preference could hold a number outside the range: 150 loads as 100, -5 as 0.
    m_jpegQuality = std::clamp(PR_Preferences::LoadUserPref(kGroup, kJpegQualityKey, kDefaultJpegQuality), 0, 100);
    m_protectMovie = LoadFlag(kProtectKey);
    m_clip = LoadFlag(kClipKey);
    m_palette = LoadFlag(kPaletteKey);
    m_compression = LoadFlag(kCompressionKey);
    m_includePreloader = LoadFlag(kPreloaderKey);
}

void EX_FlashExporter::SaveSettings() const
{
    PR_Preferences::StoreUserPref(kGroup, kJpegQualityKey, m_jpegQuality);
    StoreFlag(kProtectKey, m_protectMovie);
    StoreFlag(kClipKey, m_clip);
    StoreFlag(kPaletteKey, m_palette);
    StoreFlag(kCompressionKey, m_compression);
    StoreFlag(kPreloaderKey, m_includePreloader);
}

// The members change after the dialog was accepted and not before, so a cancelled dialog leaves
// them as they were. Saving is left to the caller.
bool EX_FlashExporter::RunCustomizationDialog(UT_Dialog* dialog)
{
    // A null dialog also ends here, as the cast of a null pointer gives null.
    auto* settings = dynamic_cast<EX_FlashSettingsDialogIntrf*>(dialog);
    if (!settings)
        return false;
    settings->SetJpegQuality(m_jpegQuality);
    settings->SetProtectMovie(m_protectMovie);
    settings->SetExportClip(m_clip);
    settings->SetExportPalette(m_palette);
    settings->SetKompress(m_compression);
    settings->SetIncludePreloader(m_includePreloader);
    if (settings->Exec() != 1)
        return false;
    m_jpegQuality = std::clamp(settings->GetJpegQuality(), 0, 100);
    m_protectMovie = settings->GetProtectMovie();
    m_clip = settings->GetExportClip();
    m_palette = settings->GetExportPalette();
    m_compression = settings->GetKompress();
    m_includePreloader = settings->GetIncludePreloader();
    return true;
}

bool EX_FlashExporter::PrepareExport(unsigned long, const PL_FileSpec& file, const AS_SceneExportIterator& range,
                                     VL_DrawingView* view, Settings settings, UT_Dialog* settingsDialog, int)
{
    // Loaded before the choice is made, so that the dialog opens with the stored values; the
    // default settings then overwrite them in memory.
    LoadSettings();
    switch (settings) {
    case kDefaultSettings:
        SetDefaults();
        break;
    case kCustomizationDialog:
        // Returning here leaves file, range and view from an earlier call in place, so the caller
        // must not go on to DoExport after false.
        if (!RunCustomizationDialog(settingsDialog))
            return false;
        SaveSettings();
        break;
    case kStoredSettings:
    default:
        break;
    }
    m_file = file;
    m_range = range;
    // A plain pointer, not owned: the view must live until DoExport has returned.
    m_view = view;
    return true;
}

bool EX_FlashExporter::PrepareExport(uint32_t format, const PL_FileSpec& file, const AS_SceneExportIterator& iterator,
                                     VL_View* view)
{
    // A view that is no VL_DrawingView reaches the exporter as null.
    return PrepareExport(format, file, iterator, dynamic_cast<VL_DrawingView*>(view), kDefaultSettings, nullptr, 0);
}

bool EX_FlashExporter::DoExport(UT_Progress* progress, UT_String* report)
{
    const int none = 0;
    return DoExport(progress, report, none);
}

// Each line is the indented name, a tab, padding and the byte count. Sorting changes a reporter,
// hence the copy of the const one.
UT_String EX_FlashExporter::BuildSizeReport(const FL_SizeReporter& reporter)
{
    FL_SizeReporter sorted(reporter);
    UT_String text = sorted.GetHeader();
    text += UT_LoadString(UT_String("\r\nDetailed size report:    (bytes)\r\n"), "Localizable");
    sorted.SortItems();
    for (auto item = sorted.BeginItems(); item != sorted.EndItems(); ++item) {
        const int level = sorted.GetItemLevel(item);
        UT_String line;
        // Level 1 is not indented; level 3 gets two steps, 8 spaces, which use up a quarter of the
        // name column.
        for (int i = 1; i < level; ++i)
            line += UT_String("    ");
        line += item->GetName();
        if (line.size() > kNameColumn) {
            // The cut counts the indentation too, and the dots come on top: a name of 40
            // characters at level 1 ends as 32 characters and "...".
            line.erase(kNameColumn);
            line += UT_String("...");
        }
        line += UT_String("\t");
        // Whole bytes, rounded down: 1001 bits show as 125. The line feed is part of the string
        // and so counts in its width.
        const UT_String count = UT_FormatMessage("%d\n", int(item->GetBitCount() / 8));
        // "125\n" has 4 characters, so 6 pairs of spaces go before it; "12345\n" has 6 and gets 4
        // pairs.
        for (size_t width = count.size(); width < kCountColumn; ++width)
            line += UT_String("  ");
        line += count;
        text += line;
    }
    return text;
}

bool EX_FlashExporter::DoExport(UT_Progress* progress, UT_String* report, const int& postExportOperations)
{
    // Nothing thrown while the passes run may reach the event loop: the
    // export then simply did not happen.
    try {
        return Export(progress, report, postExportOperations);
    } catch (const std::exception&) {
        return false;
    }
}

bool EX_FlashExporter::Export(UT_Progress* progress, UT_String* report, const int&)
{
    // The range leads to the project; a default-made range, as before PrepareExport, has to stop
    // here.
    CAnimationSetObj* project = m_range.GetAnimationSet();
    if (!project)
        return false;
    const bool scenePlanning = m_range.InScenePlanning();
    const CM_PaletteList* palettes =
        m_range.ExportFullAnimation() ? project->GetMainPaletteList() : project->GetCurrentPaletteList();
    std::unique_ptr<CM_PaletteList> noPalettes;
    if (!palettes)
        palettes = project->GetMainPaletteList();
    if (!palettes) {
        noPalettes = std::make_unique<CM_PaletteList>(false);
        palettes = noPalettes.get();
    }
    const CDopeSheetObj* scene = project->GetCurrentDopeSheet();
    const AS_DopeSheetId sceneId = scene ? scene->GetDopeSheetId() : AS_DopeSheetId();

    FL_FlashExport swf(scenePlanning, unsigned(project->GetFrameRate()), unsigned(project->GetCameraWidth()),
                       unsigned(project->GetCameraHeight()), m_protectMovie, m_clip, m_palette, unsigned(m_jpegQuality),
                       m_compression, m_includePreloader, *palettes, sceneId, m_view, progress);
    const int frames = m_range.GetTotalNbOfFrames();
    if (m_includePreloader)
        swf.ExportPreloader();

    // Progress may be null, which counts as not cancelled.
    auto cancelled = [progress] { return progress && progress->Cancelled(); };

    // Preparing pass: scales, masks and media runs of every scene.
    AS_SceneExportIterator preparing(m_range);
    AS_CellIterator cell;
    // The whole range is prepared before BeginExport, because the export pass relies on what this
    // pass collected.
    while (preparing.GetNextIterator(cell)) {
        if (cancelled())
            return false;
        swf.PrepareScene(cell);
    }
    // Catches a cancel that came during the last scene, after the loop's own test.
    if (cancelled())
        return false;
    swf.BeginExport(frames);

    // Export pass, over a copy so that the exporter may run again.
    AS_SceneExportIterator exporting(m_range);
    while (exporting.GetNextIterator(cell)) {
        if (cancelled())
            return false;
        // A scene that stops part-way (a picture the codec refuses, no memory
        // left) would give a movie cut short: nothing is written and the
        // file that was there stays.
        if (!swf.ExportScene(cell)) {
            // A cancel can also make ExportScene fail; the user asked for that, so no warning is
            // shown.
            if (!cancelled())
                UT_WarningMessage(UT_LoadString(
                    UT_String("Unable to generate full movie: a frame could not be exported. No file was written."),
                    "Localizable"));
            return false;
        }
    }
    if (cancelled())
        return false;

    // A movie that was not written whole is no export: the driver has told
    // the user why.
    if (!swf.EndExport(m_file))
        return false;

    // Done after the movie is complete, so a failed or cancelled export leaves no new page. The
    // page's result is ignored: the movie counts as exported without it.
    if (PR_Preferences::LoadUserPref(kGroup, kExportHTMLKey, 1) != 0) {
        EX_HTMLExport page;
        page.DoExport(m_file);
    }

    // Compression is asked of the writer rather than taken from m_compression, so the report goes
    // by what was really written.
    ReportOutcome(swf.GetWarnings(), swf.GetCompression(), swf.GetSizeReporter(), report);
    return true;
}

void EX_FlashExporter::ReportOutcome(const std::vector<UT_String>& warnings, bool compressed,
                                     const FL_SizeReporter& sizes, UT_String* report)
{
    if (!warnings.empty()) {
        UT_String text;
        for (const UT_String& warning : warnings)
            text += warning + UT_String("\n");
        // One message for the whole list, so that many warnings do not mean many windows to close.
        UT_WarningMessage(text);
    }
    if (report && warnings.empty() && !compressed)
        *report += BuildSizeReport(sizes);
}
