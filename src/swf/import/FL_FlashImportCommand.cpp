/*
 * Turns a Flash movie into levels of a scene and hands back the command that takes them out again.
 * FL_FlashImportCommand::Execute has FL_FlashImport read the movie, stops at an unreadable or
 * protected one, then lets BuildLevels fill the scene frame by frame through drawing, sound and
 * palette helpers that work on the same movie. The level, palette and colour lists filled there
 * are what FL_UndoImport builds its removal commands from. While the levels are built,
 * FLImport_MessageHandler gathers messages and shows them as one warning at the end. Reading and
 * building share one progress scale of 1000 steps, 800 and 200.
 */
#include "swf/import/FL_FlashImportCommand.h"

#include "core/base/UT_Progress.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CUI_PaletteCommands.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/DC_DrawingSelection.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "sheetcommands/DC_DrawingCommands.h"
#include "sheetcommands/DC_LevelCommands.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "swf/flaMovie.h"
#include "swf/import/FL_FlashImportPalette.h"
#include "swf/import/FL_ImportLevelDrawing.h"
#include "swf/import/FL_ImportLevelSound.h"
#include "swf/import/FL_ImportPeg.h"
#include "core/geometry/VS_Matrix.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <thread>

namespace {
// The English text is itself the lookup key within the FL_FlashImport context, and Qt gives it
// back unchanged when no translation is found. Rewording a text therefore loses its translation
// until the catalogues follow.
UT_String tr(const char* text) { return UT_String(QCoreApplication::translate("FL_FlashImport", text)); }

// Lines of the unsupported-feature codes the import names; the others say nothing.
const char* unsupportedLine(int code)
{
    // Codes 6 to 8, negative codes and those above 27 have no line and give null, which
    // BuildLevels skips. The texts are passed through tr there, so they are translation keys as
    // well.
    switch (code) {
    case 0: return "\t-Font(s) and related tags (SWF tags DefineText2, DefineEditText)";
    case 1: return "\t-Shape morphing (SWF tag DefineMorphShape)";
    case 2: return "\t-Action tag (SWF tag DoAction)";
    case 3: return "\t-Button(s) and related tags (SWF tags DefineButton, DefineButtonSound, DefineButtonCxform, DefineButton2)";
    case 4: return "\t-Clipping Layer (bit PlaceFlagHasClipDepth in tag PlaceObject2)";
    case 5: return "\t-Lossless bitmap (SWF tag DefineBitsLossless2, DefineBitsLossless)";
    case 9: return "\t-(SWF tag ExportAssets)";
    case 10: return "\t-(SWF tag ImportAssets)";
    case 11: return "\t-(SWF tag EnableDebugger)";
    case 12: return "\t-(SWF tag DoInitAction)";
    case 13: return "\t-(SWF tag DefineVideoStream)";
    case 14: return "\t-(SWF tag VideoFrame)";
    case 15: return "\t-(SWF tag EnableDebugger2)";
    case 16: return "\t-(SWF tag ScriptLimits)";
    case 17: return "\t-(SWF tag SetTabIndex)";
    case 18: return "\t-(SWF tag FileAttributes)";
    case 19: return "\t-(SWF tag PlaceObject3)";
    case 20: return "\t-(SWF tag ImportAssets2)";
    case 21: return "\t-(SWF tag DefineFontAlignZones)";
    case 22: return "\t-(SWF tag CMSTextSettings)";
    case 23: return "\t-(SWF tag DefineFont3)";
    case 24: return "\t-(SWF tag MetaData)";
    case 25: return "\t-(SWF tag DefineScalingGrid)";
    case 26: return "\t-(SWF tag DefineShape4)";
    case 27: return "\t-(SWF tag DefineMorphShape2)";
    default: return nullptr;
    }
}

// Reading fills the first 800 of the 1000 steps; a cancelled progress stops it.
class ProgressAdapter : public flaMovie::Progress {
public:
    // The progress is not owned and may be null; reading then runs without reports and cannot be
    // cancelled.
    explicit ProgressAdapter(UT_Progress* progress) : m_progress(progress) {}
    bool Step(float fraction) override
    {
        if (!m_progress)
            return true;
        const float pos = fraction * 800.0f;
        // A fraction of 0.5 gives step 400. The test and the min keep the float within 0 to 1000
        // before the cast, since converting a negative or too large float to unsigned is
        // undefined; a NaN fails the test and gives 0.
        m_progress->SetPos(pos > 0.0f ? unsigned(std::min(pos, 1000.0f)) : 0u);
        m_progress->PeekAndPump();
        // Once set, the flag stays set, so ReadMovie can still see the cancel after the reader has
        // returned.
        if (m_progress->Cancelled())
            m_cancelled = true;
        return !m_cancelled;
    }
    bool Cancelled() const { return m_cancelled; }

private:
    UT_Progress* m_progress;
    bool m_cancelled = false;
};
} // namespace

// ---- FL_FlashUtil ----

bool FL_FlashUtil::IsFormatSupported(const UT_String& extension) { return extension == UT_String("swf"); }

// Answers true for any file that cannot be imported: one with another extension, one that fails to
// read, and one the movie itself marks as protected. The whole movie is read to find out, without
// progress, so the call costs as much as the reading step of an import.
bool FL_FlashUtil::isProtected(const PL_FileSpec& file)
{
    if (!IsFormatSupported(file.GetExtension()))
        return true;
    flaMovie movie;
    if (!movie.ReadMovieFromFile(file, nullptr))
        return true;
    return movie.IsProtected();
}

bool FL_FlashUtil::GetFlashFilter(std::map<std::string, std::set<std::string>>& filters)
{
    // Entries the caller already had in the map are dropped.
    filters.clear();
    filters["Flash"].insert("swf");
    return true;
}

// ---- FLImport_MessageHandler ----

FLImport_MessageHandler::~FLImport_MessageHandler()
{
    // The messages are shown on destruction, so the lifetime of the handler decides when the user
    // sees them. With nothing gathered, no warning appears.
    UT_String text;
    if (GetMessages(text))
        UT_WarningMessage(text);
}

int FLImport_MessageHandler::HandleMessage(MessageType, const UT_String&, const UT_String& text,
                                           const UT_String& button1, const UT_String&, const UT_String&)
{
    // A message that names a first button is not gathered and gets 0; the others are kept and get
    // 1.
    if (!button1.empty())
        return 0;
    // A text that comes again, say once per frame, is kept once, in the place of its first
    // arrival.
    if (std::find(m_messages.begin(), m_messages.end(), text) == m_messages.end())
        m_messages.push_back(text);
    return 1;
}

// Appends to the text passed in, one line per message. The result tells whether that text is
// non-empty afterwards, so pass an empty one to learn whether there were messages.
bool FLImport_MessageHandler::GetMessages(UT_String& out) const
{
    for (const UT_String& text : m_messages) {
        out += text;
        out += static_cast<unsigned short>(u'\n');
    }
    return !out.empty();
}

// ---- FL_FlashImport ----

FL_FlashImport::FL_FlashImport(const UT_String& name, CDopeSheetObj& scene, UT_Progress* progress)
    : m_name(name), m_scene(scene), m_progress(progress)
{
    // Strips a trailing swf extension in any letter case: "clip.SWF" becomes "clip", while
    // "clip.v2" stays whole. A dot in first place does not count, so ".swf" is kept rather than
    // leaving an empty name.
    const size_t dot = m_name.rfind(static_cast<unsigned short>(u'.'));
    if (dot != UT_String::npos && dot != 0) {
        const UT_String extension = m_name.substr(dot + 1);
        if (QString::fromUtf8(extension.utf8().c_str()).compare("swf", Qt::CaseInsensitive) == 0)
            m_name.resize(dot);
    }
}

// Height limits the scale for wide movies, width for narrow ones. Above 4/3, or when the aspect is
// NaN, the full 5000 is used; below, the scale shrinks in proportion, so an aspect of 1 gives 1 *
// 0.75 * 5000 = 3750. Both branches meet at 5000 for exactly 4/3, so there is no jump.
float FL_FlashImport::ImportScale(double aspect)
{
    constexpr double kField = 5000.0;
    if (std::isnan(aspect) || aspect > 4.0 / 3.0)
        return float(kField);
    return float(aspect * 0.75 * kField);
}

// The caller owns the returned movie. Non-null data selects the buffer and the file is then
// ignored; otherwise the file is read. Null means that reading failed or was cancelled.
flaMovie* FL_FlashImport::ReadMovie(const PL_FileSpec& file, const char* data, unsigned length)
{
    if (m_progress) {
        m_progress->SetRange(0, 1000, 1);
        m_progress->PeekAndPump();
    }
    auto movie = std::make_unique<flaMovie>();
    ProgressAdapter adapter(m_progress);
    // The buffer reader takes a signed length, so anything above INT32_MAX is refused before the
    // cast could turn it negative.
    const bool read = data ? length <= unsigned(INT32_MAX) &&
                                 movie->ReadMovieFromBuffer(reinterpret_cast<const unsigned char*>(data), int(length), &adapter)
                           : movie->ReadMovieFromFile(file, &adapter);
    // The cancel flag is tested as well as the result, so a movie cancelled on its last step is
    // dropped even if the reader reports success.
    if (!read || adapter.Cancelled())
        return nullptr;
    return movie.release();
}

bool FL_FlashImport::IsProtected(const flaMovie& movie) { return movie.IsProtected(); }

// The first source that has a value wins: the member when it is not negative, then the environment
// variable, then the core count.
unsigned FL_FlashImport::DecodeThreads() const
{
    if (m_decodeThreads >= 0)
        return unsigned(m_decodeThreads);
    // Set in the environment to time or check the import on fewer threads.
    bool set = false;
    // An unset variable or one that is not a number leaves the flag false, and a negative value is
    // passed over too; both fall through to the core count. 0 is accepted, and 100 is cut to 64.
    const int wanted = qEnvironmentVariableIntValue("VZ_SWF_DECODE_THREADS", &set);
    if (set && wanted >= 0)
        return unsigned(std::min(wanted, 64));
    // Decoding is a fraction of making the drawings: two threads keep ahead
    // of the calling thread, and a single core gains nothing from any.
    const unsigned cores = std::thread::hardware_concurrency();
    // One core gives 0 threads, two give 1, eight give 2. hardware_concurrency may return 0 when
    // the count is unknown, which also gives 0 here, so the subtraction cannot wrap.
    return cores > 1 ? std::min(cores - 1, 2u) : 0u;
}

// Always returns true: unsupported features and a shortage of pegs are told through the message
// alone. The movie, the palette and the matrix must stay alive while the frames are imported, and
// the locals are declared in that order of need.
bool FL_FlashImport::BuildLevels(flaMovie& movie, std::vector<DopeSheetLevelId>& levels,
                                 std::vector<CM_ColorId_t>& newPalettes, std::vector<CM_ColorId_t>& addedColours,
                                 UT_String& message)
{
    movie.buildBloatedFonts();
    // Shapes are decoded one at a time as their frames are imported, and
    // dropped once drawn: decoding the whole dictionary first only held every
    // shape's edges in memory at once.
    FL_FlashImportPalette palette(movie, *m_scene.GetPalList(), m_name, m_scene.GetDopeSheetId());
    const float scale = ImportScale(movie.GetAspect());
    VS_Matrix geometry;
    geometry.IdentityMatrix();
    // Flash's y axis points down, hence the negative y scale, which turns the picture the right
    // way up in the scene.
    geometry.Scale(scale, -scale, 1.0f);
    const VS_Matrix placement = geometry;

    FL_ImportLevelDrawing drawing(m_scene, m_name, movie, palette, geometry);
    FL_ImportLevelSound sound(m_scene, m_name, movie);
    // A negative frame count becomes 0. The loop is then skipped, and with it the division by
    // count for the progress.
    const unsigned count = unsigned(std::max(0, movie.GetFrameCount()));
    // A few shapes ahead only: each decoded shape holds its edges until drawn.
    const unsigned threads = DecodeThreads();
    // Up to four shapes per thread: two threads allow 8 ahead, and no threads allow 0.
    drawing.DecodeAhead(m_drawings, threads, 4 * size_t(threads));
    for (unsigned i = 0; i < count; ++i) {
        const flaFrame* frame = movie.GetFrame(int(i));
        // Each frame gets a fresh compactor, which is compacted after that frame's drawing and
        // sound work is finished.
        FL_ValueCompactor compactor;
        drawing.ImportFrame(*frame, i, count, compactor, placement, m_drawings);
        // The sound importer also gets the frame before, and null for the first one, which has
        // none.
        sound.ImportFrame(*frame, i ? movie.GetFrame(int(i) - 1) : nullptr, i);
        compactor.Compact();
        if (m_progress) {
            // Frames fill the last 200 steps on top of the 800 for reading: frame 50 of 100 gives
            // 100 + 800 = 900, and the last frame gives 998.
            m_progress->SetPos(unsigned(int(float(i) / float(count) * 200.0f) + 800));
            m_progress->PeekAndPump();
        }
    }
    drawing.StopDecodeAhead();
    // The result is kept until the message is put together, because a failure here does not stop
    // the import.
    const bool pegsMade = drawing.UpdatePegs();
    drawing.UpdateColourTransforms();
    palette.FinalizeImport(newPalettes, addedColours);
    drawing.GetCreatedLevels(levels);
    sound.GetCreatedLevels(levels);

    // Starts with a line break of its own, which leaves a blank line after the feature list when
    // both are reported.
    const UT_String pegText = tr("\nLimit exceeded: could not create all pegs required to import this movie "
                                 "correctly. The movie will be imported only partially");
    const flaUnsupported& unsupported = movie.GetUnsupported();
    message.clear();
    if (unsupported.GetUnsupportedElementCount()) {
        message += tr("The following features in the swf file are not supported:");
        message += static_cast<unsigned short>(u'\n');
        // Codes without a line are left out, so codes 0 and 7 give the heading and the font line.
        for (auto it = unsupported.GetUnsupportedElementBegin(); it != unsupported.GetUnsupportedElementEnd(); ++it)
            if (const char* line = unsupportedLine(*it)) {
                message += tr(line);
                message += static_cast<unsigned short>(u'\n');
            }
        if (!pegsMade)
            message += pegText;
    } else if (!pegsMade) {
        message = pegText;
    }
    return true;
}

bool FL_FlashImport::ImportFromBuffer(const char* data, unsigned length)
{
    std::unique_ptr<flaMovie> movie(ReadMovie(PL_FileSpec(), data, length));
    if (!movie || IsProtected(*movie))
        return false;
    // The lists and the message are filled and then dropped: this way in gives no undo command,
    // sends no notification and leaves showing messages to the caller.
    std::vector<DopeSheetLevelId> levels;
    std::vector<CM_ColorId_t> newPalettes, addedColours;
    UT_String message;
    BuildLevels(*movie, levels, newPalettes, addedColours, message);
    return true;
}

// ---- FL_UndoImport ----

FL_UndoImport::FL_UndoImport(CAnimationSetObj* project, const AS_DopeSheetId& scene,
                             const std::vector<DopeSheetLevelId>& levels, bool removeElements,
                             AS_CellIterator& iterator, CM_PaletteList& palettes,
                             const std::vector<CM_ColorId_t>& newPalettes,
                             const std::vector<CM_ColorId_t>& addedColours)
    : m_inner(nullptr), m_context(scene)
{
    DD_DropMode mode;
    mode.SetWriteMode(DD_DropMode::kInsert);
    mode.SetReadMode(DD_DropMode::kRemove);
    // New palettes or colours have to go together with the elements, so the removals are joined
    // into one composite and undone as a single step. Without them, a level removal can stand
    // alone.
    if (!newPalettes.empty() || !addedColours.empty()) {
        auto* all = new UT_ComplexCommand;
        for (const CM_ColorId_t& id : newPalettes)
            all->AddCommand(new CUI_RemovePaletteCommand(&palettes, id, false, scene));
        for (const CM_ColorId_t& colour : addedColours) {
            CM_Palette* palette = nullptr;
            int index = -1;
            // The lookup happens now, while the command is being built, and not when it runs. A
            // colour no palette holds is skipped.
            if (palettes.WhereIsColor(colour, palette, index) && palette)
                all->AddCommand(new CUI_RemoveColorCommand(&palettes, palette->GetPaletteId(), colour, scene, true));
        }
        if (removeElements) {
            all->AddCommand(new DC_RemoveLevelCommand(project, true, scene, levels));
        } else {
            DC_DrawingSelection selection;
            selection.BuildSelectionFromIterator(iterator, true);
            all->AddCommand(DC_CreateRemoveCellsAndDrawingsCommand(project, true, iterator, mode, selection, scene));
        }
        m_inner = all;
    } else if (removeElements) {
        m_inner = new DC_RemoveLevelCommand(project, true, scene, levels);
    } else {
        auto* all = new UT_ComplexCommand;
        all->AddCommand(new DC_RemoveCellsCommand(project, true, iterator, mode, scene, -1));
        DC_DrawingSelection selection;
        // The selection must be built while the iterator still covers the whole range. The
        // SetSelection below narrows it to its top left cell, and since the iterator is the
        // caller's, it comes back narrowed.
        selection.BuildSelectionFromIterator(iterator, true);
        const CSelection first = iterator.GetTopLeft();
        iterator.SetSelection(first.m_frame, first.m_visIdx, first.m_frame, first.m_visIdx);
        all->AddCommand(new DC_RemoveDrawingCommand(project, selection, true, iterator, scene));
        m_inner = all;
    }
}

FL_UndoImport::FL_UndoImport(UT_Command* inner, const GUT_CommandContext& context) : m_inner(inner), m_context(context)
{
}

// Both constructors leave this object as owner of the inner command, including one handed in from
// outside.
FL_UndoImport::~FL_UndoImport() { delete m_inner; }

// Runs the inner command and wraps the opposite it returns in a new object with the same context.
// Undo thus yields the redo, whose own Execute yields an undo again.
UT_Command* FL_UndoImport::Execute()
{
    UT_Command* opposite = m_inner ? m_inner->Execute() : nullptr;
    if (!opposite) {
        // Nothing to take back in the other direction: say so rather than
        // putting an empty step in the history.
        SetChangedNothing(m_inner ? m_inner->ChangedNothing() : true);
        return nullptr;
    }
    return new FL_UndoImport(opposite, m_context);
}

size_t FL_UndoImport::GetSize() const { return m_inner ? m_inner->GetSize() : 0; }

void FL_UndoImport::RestoreContext() { m_context.Restore(); }

// ---- FL_FlashImportCommand ----

FL_FlashImportCommand::FL_FlashImportCommand(const PL_FileSpec& file, const UT_String& name, CDopeSheetObj& scene,
                                             CAnimationSetObj& project, UT_Progress& progress, bool report)
    : m_name(name), m_progress(&progress), m_project(&project), m_scene(&scene), m_file(file), m_report(report)
{
}

FL_FlashImportCommand::FL_FlashImportCommand(const PL_FileSpec& file, const UT_String& name, CDopeSheetObj& scene,
                                             CAnimationSetObj& project, UT_Progress* progress, bool report)
    : m_name(name), m_progress(progress), m_project(&project), m_scene(&scene), m_file(file), m_report(report)
{
}

FL_FlashImportCommand::FL_FlashImportCommand(const char* data, int length, const UT_String& name,
                                             CDopeSheetObj& scene, CAnimationSetObj& project, UT_Progress& progress)
    : m_name(name), m_progress(&progress), m_project(&project), m_scene(&scene), m_data(data),
      m_length(std::max(0, length)), m_report(true)
{
}

FL_FlashImportCommand::~FL_FlashImportCommand() = default;

// Returns the command that undoes the import, or null when the movie could not be read, is
// protected, or produced no levels.
UT_Command* FL_FlashImportCommand::Execute()
{
    FL_FlashImport import(m_name, *m_scene, m_progress);
    std::unique_ptr<flaMovie> movie(import.ReadMovie(m_file, m_data, unsigned(m_length)));
    if (!movie) {
        if (m_report)
            UT_ErrorMessage(tr("Invalid flash movie."));
        return nullptr;
    }
    if (FL_FlashImport::IsProtected(*movie)) {
        if (m_report)
            UT_ErrorMessage(tr("Protected Flash movies cannot be imported."));
        return nullptr;
    }
    UT_Command* inverse = nullptr;
    {
        // Must be declared before the setter: locals are destroyed in reverse order, so the setter
        // goes first.
        FLImport_MessageHandler collector;
        UT_MsgHandlerSetter setter(&collector);
        std::vector<DopeSheetLevelId> levels;
        std::vector<CM_ColorId_t> newPalettes, addedColours;
        UT_String message;
        import.BuildLevels(*movie, levels, newPalettes, addedColours, message);
        // Without levels there is nothing to announce or undo; the message is not shown and the
        // result stays null.
        if (!levels.empty()) {
            std::vector<AS_CommonLevelId> commons;
            DC_Level::DC_BuildCommonLevelIds(*m_scene, levels, commons);
            if (AS_DopeSheetNotifProxy* proxy = m_project->GetDopeSheetNotifProxy())
                proxy->NotifyLevelList(nullptr, AS_DopeSheetUpdateData::LevelsAdded, *m_scene, levels, commons);
            if (!message.empty())
                UT_WarningMessage(message);
            AS_CellIterator iterator(AS_GlobalCellIteratorObservable);
            // With removal of whole levels asked for, the undo goes by the level list, and the
            // iterator is passed along without being read.
            inverse = new FL_UndoImport(m_project, m_scene->GetDopeSheetId(), levels, true, iterator,
                                        *m_scene->GetPalList(), newPalettes, addedColours);
        }
        // The setter restores the handler before the collector shows its warning.
    }
    return inverse;
}
