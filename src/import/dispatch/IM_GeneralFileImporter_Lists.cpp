// The file-list imports of the general importer: images, sounds, SWF and
// platform movies, captured frames, vector art, layered images, and the
// one-element-per-file run over vector art and layered images.

#include "import/dispatch/IM_GeneralFileImporter.h"

#include "bitmap/BM_Bitmap.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/base/UT_Progress.h"
#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/payloads/DD_DropMode.h"
#include "document/payloads/UT_ImportCommandMakers.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "import/dispatch/IM_ImportReasons.h"
#include "import/plugins/IM_BitmapFactoryImpl.h"
#include "import/plugins/IM_DrawingFactoryImpl.h"
#include "sheetcommands/DC_SoundCommands.h"
#include "sheetcommands/acquire/DC_ImportImageCommand.h"

#include <QFileInfo>

#include <memory>

namespace {

UT_String Tr(const char* text) { return UT_LoadString(UT_String(text), nullptr); }

// Every file-list import shows its progress the same way.
void SetUpProgress(UT_Progress* progress, const UT_String& caption, size_t files)
{
    // No progress window is a valid case here, as it is in AfterFile, Cancelled and BeforeFile, so
    // the imports can pass their pointer on without testing it.
    if (!progress)
        return;
    progress->setCaption(caption);
    // The upper end is the number of files, to match the single step AfterFile takes: four files
    // give the range 0 to 4. An empty list gives 0 to 0, and the loops then have nothing to run.
    progress->SetRange(0, static_cast<unsigned>(files), 1);
    progress->SetMsg(caption);
    progress->PeekAndPump();
    progress->Show();
}

void AfterFile(UT_Progress* progress)
{
    if (!progress)
        return;
    progress->NextStep();
    progress->PeekAndPump();
}

// The loops ask this between files, after AfterFile. Files imported before the cancel therefore
// stay in the scene, and their inverses stay with the caller's command.
bool Cancelled(const UT_Progress* progress) { return progress && progress->Cancelled(); }

// Names the file in the progress window before it is read.
void BeforeFile(UT_Progress* progress, const PL_FileSpec& file)
{
    if (!progress)
        return;
    progress->SetMsg(file.GetName(true));
    progress->Show();
}

// A file's inverse joins the caller's command; without one it is let go.
void KeepInverse(UT_ComplexCommand* command, UT_Command* inverse)
{
    // Ownership of the inverse ends here either way, so a caller must not touch the pointer
    // afterwards. Deleting it does not take the import back; it only means that this import cannot
    // be undone through it.
    if (command)
        command->AddCommand(inverse);
    else
        delete inverse;
}

UT_String CannotImport(const PL_FileSpec& file)
{
    // Both c_str() pointers belong to temporaries that live until the end of the full expression.
    // Splitting this line so that a pointer is kept in a variable would leave it dangling.
    return UT_FormatMessage(Tr("Cannot import file %S").c_str(), file.GetName(true).c_str());
}

// The same text with what is wrong with the file after a colon.
UT_String CannotImport(const PL_FileSpec& file, const UT_String& reason)
{
    return IM_ImportReasons::WithReason(CannotImport(file), reason);
}

UT_String ImageReason(const PL_FileSpec& file)
{
    // Asked only after an import has failed. An empty answer means that no particular problem was
    // recognised, so a general text stands in and the message still has something after its colon.
    const UT_String reason = IM_ImportReasons::ImageProblem(file);
    return reason.empty() ? Tr("the image could not be decoded") : reason;
}

// The image drops of the general importer: a new cell, written in front of
// what follows.
DD_DropMode ImageDropMode()
{
    DD_DropMode mode;
    mode.SetWriteMode(1);
    mode.SetReadMode(0);
    return mode;
}

// The file's length in 64 bits: a 32-bit length would wrap at 4 GiB and let
// a huge sound through the size question.
unsigned long long FileLength(const PL_FileSpec& file)
{
    // A file that does not exist counts as length 0. It passes the size question in
    // ImportSoundFile without a prompt and is then left to the import itself, whose failure is
    // reported with a reason.
    const QFileInfo info(file.GetFilePath().ToQString());
    return info.exists() ? static_cast<unsigned long long>(info.size()) : 0ull;
}

} // namespace

// Each file ends in one of three ways: refused as cut short, imported, or failed in the command.
// The last two are told apart by the inverse, which is null on failure. The result is true as soon
// as one file came in, so the caller has to look at the error texts even then.
bool IM_GeneralFileImporter::ImportImageFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& it,
                                             UT_ComplexCommand* command, bool notify, UT_Progress* progress,
                                             bool scaleToScene)
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    // A copy, so the caller's iterator keeps its position however many images are placed.
    AS_CellIterator at = it;
    SetUpProgress(progress, Tr("Import"), files.size());
    bool imported = false;
    for (const PL_FileSpec& file : files) {
        BeforeFile(progress, file);
        CDopeSheetObj* scene = at.GetDopeSheet();
        UT_Command* inverse = nullptr;
        // A cut image would come in as the part its decoder could read.
        const UT_String cut = IM_ImportReasons::ImageCutShort(file);
        if (!cut.empty()) {
            AddError(CannotImport(file, cut));
        } else if (project && scene) {
            // The command object lives only for this block. What remains of it is the inverse
            // returned by Execute, which is passed on below.
            DC_ImportImageCommand import(project, notify, at, file, ImageDropMode(), scene->GetDopeSheetId());
            inverse = import.Execute();
        }
        if (inverse) {
            // Only the first image sets the element's scale, before its own inverse.
            if (!imported && scaleToScene && command)
                command->AddCommand(ScaleBitmapLevelToSceneRes(at, project));
            KeepInverse(command, inverse);
            imported = true;
            // Moves on only after a success, so a failed file leaves no gap. Starting at frame 5
            // with a good, a bad and a good image, the two good ones land on frames 5 and 6.
            at.NextFrameUnbounded();
        } else if (cut.empty()) {
            // The test on cut keeps a file from being reported twice: a file cut short already has
            // its text from above and also arrives here without an inverse.
            AddError(CannotImport(file, ImageReason(file)));
        }
        AfterFile(progress);
        if (Cancelled(progress))
            break;
    }
    return imported;
}

// Unlike the file imports, this one takes no command from the caller and writes its undo step
// straight to the project's history. Since the result is true even on failure, the error text is
// the only sign that nothing was imported.
bool IM_GeneralFileImporter::ImportImageFromBuffer(const BM_Bitmap& bitmap, AS_CellIterator& it, bool notify,
                                                   UT_Progress* progress)
{
    if (progress) {
        progress->setCaption(Tr("Import"));
        progress->SetRange(0, 2, 1);
        progress->SetMsg(Tr("Import"));
        progress->Show();
    }
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = it.GetDopeSheet();
    UT_Command* inverse = nullptr;
    if (project && scene) {
        // A copy: the caller keeps and frees its own bitmap, the drawing owns this one.
        BM_Bitmap* copy = bitmap.Duplicate();
        if (copy) {
            // Only the write mode is set here. The read mode stays as DD_DropMode constructs it,
            // which differs from ImageDropMode, where both are set.
            DD_DropMode mode;
            mode.SetWriteMode(1);
            DC_ImportImageCommand import(project, notify, it, new BM_VZTBitmap(copy), mode, scene->GetDopeSheetId());
            inverse = import.Execute();
        }
    }
    // An inverse exists only when project was not null, so the pointer can be used here without
    // another test. With no undo manager the frame stays imported and its inverse is deleted.
    if (inverse && project->GetUndoRedoManager())
        project->GetUndoRedoManager()->AddUndo(inverse, Tr("Camera Capture Import"));
    else if (inverse)
        delete inverse;
    else
        AddError(UT_String("Camera Capture Import Failed"));
    if (progress)
        progress->NextStep();
    return true;
}

// The iterator is ignored: the movie goes to the project's current scene, not to a cell chosen by
// the caller. Without an installed maker or without a scene, each file takes the failure branch.
bool IM_GeneralFileImporter::ImportFlashFile(const std::vector<PL_FileSpec>& files, AS_CellIterator&,
                                             UT_ComplexCommand* command, bool, UT_Progress* progress)
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    UT_FlashImportCommandMaker* maker = UT_FlashImportCommandMaker::_instance;
    SetUpProgress(progress, Tr("Importing Flash Movie"), files.size());
    bool imported = false;
    for (const PL_FileSpec& file : files) {
        BeforeFile(progress, file);
        UT_Command* inverse = nullptr;
        if (maker && scene) {
            // Make may return nothing, which leaves the inverse null and counts as a failure. The
            // import command is destroyed at the end of this statement, so only its inverse
            // outlives it.
            if (std::unique_ptr<UT_FileImportCommand> import =
                    maker->Make(file, file.GetName(false), *scene, *project, progress, false))
                inverse = import->Execute();
        }
        if (inverse) {
            KeepInverse(command, inverse);
            imported = true;
        } else {
            // FlashProblem fills this flag along with its text, so it has to run before the
            // wording is chosen. The file is examined only after the import has failed; a good
            // movie does not pay for it.
            bool videoOnly = false;
            const UT_String reason = IM_ImportReasons::FlashProblem(file, videoOnly);
            // A movie of video alone is sound, only nothing in it is imported.
            if (videoOnly)
                AddError(CannotImport(file, reason));
            else
                AddError(IM_ImportReasons::WithReason(
                    UT_FormatMessage(Tr("The file %S is an invalid Flash file or it is protected").c_str(),
                                     file.GetName(true).c_str()),
                    reason));
        }
        AfterFile(progress);
        if (Cancelled(progress))
            break;
    }
    return imported;
}

// Works like the image import, with one frame forward per imported sound, but may stop to ask
// about a large file before the command runs.
bool IM_GeneralFileImporter::ImportSoundFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& it,
                                             UT_ComplexCommand* command, bool notify, UT_Progress* progress)
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    AS_CellIterator at = it;
    SetUpProgress(progress, Tr("Import"), files.size());
    bool imported = false;
    for (const PL_FileSpec& file : files) {
        if (progress)
            progress->Show();
        bool skip = false;
        // The limit itself still passes: a file of 30,000,000 bytes is imported without a
        // question, one of 30,000,001 bytes brings up the message box.
        if (FileLength(file) > kMaxSoundFileBytes) {
            // The progress window is taken away while the question is open. It comes back just
            // before the import or, when the file is skipped, at the start of the next turn of the
            // loop.
            if (progress)
                progress->Hide();
            const int answer = UT_MessageBox(
                UT_MessageHandler::MessageType(2), Tr("Import"),
                Tr("Maximum file size limit reached. Your sound file is too big and cannot be imported in Vorl "
                   "Zask Studio. We recommend that you cut your sound file into smaller segments. Do you want to "
                   "continue?"),
                Tr("Yes"), Tr("No"), UT_String());
            skip = answer == 0;
        }
        // A skipped file is no failure: it gets no error text and does not move the position, but
        // it still counts as a step of the progress.
        if (!skip) {
            if (progress) {
                progress->Show();
                progress->SetMsg(file.GetName(true));
            }
            CDopeSheetObj* scene = at.GetDopeSheet();
            UT_Command* inverse =
                project && scene ? DC_ImportSoundFile(project, notify, at, file, scene->GetDopeSheetId()) : nullptr;
            if (inverse) {
                KeepInverse(command, inverse);
                imported = true;
                at.NextFrameUnbounded();
            } else {
                AddError(CannotImport(file, IM_ImportReasons::SoundProblem(file)));
            }
        }
        AfterFile(progress);
        if (Cancelled(progress))
            break;
    }
    return imported;
}

// The scene is the project's current one, while the iterator is handed to the maker as the place
// of the import. This loop does not move it between files, unlike the loops for images and sounds.
// The first of the three flags is ignored.
bool IM_GeneralFileImporter::ImportMovieFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& it,
                                             UT_ComplexCommand* command, float alphaScale, UT_Progress* progress,
                                             bool, bool flag2, bool flag3)
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    UT_MovieClipImportCommandMaker* maker = UT_MovieClipImportCommandMaker::_instance;
    AS_CellIterator at = it;
    SetUpProgress(progress, Tr("Importing Movie"), files.size());
    bool imported = false;
    for (const PL_FileSpec& file : files) {
        BeforeFile(progress, file);
        UT_Command* inverse = nullptr;
        UT_String message;
        // A file that is empty or cut short is refused before the decoder
        // sees it: the decoder would take what it can and say nothing.
        const UT_String problem = IM_ImportReasons::MovieProblem(file);
        if (!problem.empty()) {
            AddError(CannotImport(file, problem));
        } else if (maker && scene) {
            if (std::unique_ptr<UT_FileImportCommand> import =
                    maker->Make(file, file.GetName(false), project->GetFrameRate(), alphaScale, *scene, *project,
                                progress, at, flag2, flag3)) {
                inverse = import->Execute();
                // Has to be read here, because the import command is gone after this block.
                message = import->GetMessageText();
            }
        }
        if (inverse) {
            KeepInverse(command, inverse);
            imported = true;
            // A successful import can carry a message too. It goes into the same list as the
            // errors, so a true result does not mean that the list is empty.
            if (!message.empty())
                AddError(message);
        } else if (problem.empty()) {
            // Reached when the file passed the check before decoding but the import gave no
            // inverse, or when there was no maker or no scene. The test on problem avoids a second
            // text for a file already refused.
            AddError(CannotImport(file, Tr("no pictures or sound could be read from it")));
        }
        AfterFile(progress);
        if (Cancelled(progress))
            break;
    }
    return imported;
}

bool IM_GeneralFileImporter::ImportIllustratorFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& it, bool,
                                                   bool keepLayers, UT_Progress* progress)
{
    SetUpProgress(progress, Tr("Import"), files.size());
    UT_String errors;
    const bool read =
        IM_DrawingFactoryImpl::ImportDrawingsFromList(it, files, CAnimationSetObj::s_pAS, errors, keepLayers, progress);
    // The error text and the result are independent: the run may return true and still have texts
    // to show, so they are added without looking at read.
    if (!errors.empty())
        AddError(errors);
    return read;
}

// ImportFiles sorts its complaints into three texts: general errors, files of an unsupported mode
// and files of an unsupported size. They are joined here into one entry of the error list. The
// files of unsupported mode also go back to the caller, who can import them in another way.
bool IM_GeneralFileImporter::ImportPhotoshopFile(const std::vector<PL_FileSpec>& files, const AS_CellIterator& it,
                                                 bool placement, bool keepLayers, UT_ComplexCommand* command,
                                                 std::vector<PL_FileSpec>& unsupportedModeFiles, bool scaleToScene,
                                                 UT_Progress* progress)
{
    SetUpProgress(progress, Tr("Import"), files.size());
    UT_String errors, modes, sizes;
    const int placed = IM_BitmapFactoryImpl::ImportFiles(
        it, files, CAnimationSetObj::s_pAS, command, errors, placement, keepLayers, unsupportedModeFiles, modes,
        sizes, scaleToScene, static_cast<unsigned long>(PR_Preferences::GetMaximumSingleBitmapSize()), progress);
    // Overwrites the count left by an element added earlier, even with 0.
    // AddAndInsertIllustratorFile therefore saves its count before this call and restores it
    // afterwards.
    SetNumberOfAddedLevels(placed);
    // Without keepLayers no layers were asked for, so their loss is not reported. The files are
    // still in unsupportedModeFiles for the caller.
    if (!unsupportedModeFiles.empty() && keepLayers) {
        // A file that is no layered image at all is not a mode question:
        // each such file is named with what it holds.
        UT_String notLayered;
        for (const PL_FileSpec& file : unsupportedModeFiles)
            if (const UT_String reason = IM_ImportReasons::LayeredImageProblem(file); !reason.empty())
                notLayered += file.GetName(true) + UT_String(": ") + reason + UT_String("\n");
        errors += Tr("This PSD mode is not supported. Original layers not preserved\n(Supported modes are 8 bit "
                     "RGB, Grayscale and Multichannel)\n") +
                  modes + notLayered;
    }
    if (!sizes.empty())
        errors += Tr("The following files are of unsupported size:\n") + sizes;
    if (!errors.empty())
        AddError(errors);
    // A single complaint makes the result false even if other files were placed: with two levels
    // placed and one file too large, the count is 2 and the result is false.
    return errors.empty();
}

// Each file runs through the same stages: check the extension, add an element if one is wanted,
// aim the iterator at its column, import the content, then either undo all of it or hand it on as
// one step. That step goes into the caller's command or, without one, onto the project's history.
bool IM_GeneralFileImporter::AddAndInsertIllustratorFile(int kind, const std::vector<PL_FileSpec>& files,
                                                         bool keepLayers, UT_ComplexCommand* command,
                                                         AS_CellIterator& it, bool placement, UT_Progress* progress,
                                                         bool clearErrors, bool, bool elementPerFile,
                                                         bool scaleToScene)
{
    // Re-parenting new elements under the element of the drop (the landed
    // drops ask for it with the flag left unnamed here) would change the
    // composition order outside any undoable command; the drops place new
    // elements through their target column instead, so the flag is ignored.
    if (clearErrors)
        ClearError();
    SetUpProgress(progress, Tr("Import Illustrator Files"), files.size());
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    UT_UndoRedoManager* undo = project ? project->GetUndoRedoManager() : nullptr;

    AS_CellIterator at = it;
    // Without a selection there is no column to place anything in, so the first visible one at the
    // current frame is selected. A negative index from the composition order, or no order at all,
    // falls back to column 0.
    if (at.IsEmptySelection()) {
        AS_SPCompositionOrder* order = at.GetCompositionOrder();
        const int first = order ? order->GetVisIdxFromIdx(AS_COVisIdx::AllGroup, 0) : 0;
        const AS_COVisIdx column(AS_COVisIdx::AllGroup, first < 0 ? 0 : first);
        at.SetCurrentPos(at.GetCurrentFrame(), column);
        at.SetSelection(at.GetCurrentFrame(), column, at.GetCurrentFrame(), column);
    }
    const int frame = at.GetCurrentFrame();

    // Puts the program's global cell iterator back on the starting frame, with the selection
    // reduced to its current position. The local iterator at is a separate object and is not
    // changed by this.
    auto backToStart = [&] {
        AS_GlobalCellIteratorObservable.SetCurrentFrame(frame);
        AS_GlobalCellIteratorObservable.SetSelectionToCurrentPos();
    };

    bool imported = false;
    for (const PL_FileSpec& file : files) {
        if (progress)
            progress->SetMsg(file.GetName(true));
        const UT_String extension = file.GetExtension();
        CDopeSheetObj* scene = at.GetDopeSheet();
        const bool known = (kind == kVectorArt || kind == kLayered) && scene;
        if (!IsFormatSupported(extension, kind) || !known) {
            if (!IsFormatSupported(extension, kind))
                AddError(CannotImport(file, UT_String(Tr("files named .%1 are not of this kind").ToQString().arg(
                                                extension.ToQString()))));
            backToStart();
            AfterFile(progress);
            if (Cancelled(progress))
                break;
            continue;
        }
        auto perFile = std::make_unique<UT_ComplexCommand>();
        // The file's name is cut before the scene is asked for a unique one:
        // "BackgroundForestNight" is passed on as "BackgroundForest", which is 16 characters.
        // Shorter names pass unchanged.
        const UT_String name = scene->UniqLevelName(file.GetDisplayName().substr(0, kElementNameLength));
        // Cleared for each file, so that the count read into created below belongs to this file
        // and not to the one before. It stays 0 when layered images are imported without an
        // element of their own.
        SetNumberOfAddedLevels(0);

        // Vector art records its drawings on the project's history: the
        // file gets a mark of its own, holding the new element first and
        // the drawings after, so that a failure takes back both, and undo
        // removes the drawings before their element. A mark already open is
        // set aside and put back around it.
        std::unique_ptr<UT_Command> outer;
        const bool vectorArt = kind == kVectorArt;
        if (vectorArt && undo) {
            // Has to be asked before the release. An open mark that holds nothing yet can come
            // back as null, and the empty command made below then remembers that a mark was open
            // and must be opened again.
            const bool wasOpen = undo->IsUndoMarkOpen();
            outer = undo->ReleaseUndoMark();
            if (wasOpen && !outer)
                outer = std::make_unique<UT_ComplexCommand>();
            undo->OpenUndoMark();
        }
        if (vectorArt) {
            AddVectorElement(1, name, 10, at, true, perFile.get(), placement);
            // The mark owns the element's inverse from here on and perFile is null. The later uses
            // of perFile are reached only by layered images, or by vector art when there is no
            // undo manager, where perFile was never released.
            if (undo)
                undo->AddUndo(perFile.release(), UT_String());
        } else if (elementPerFile) {
            AddBitmapElement(1, name, 10, at, true, perFile.get(), placement);
        }
        const int created = NumberOfAddedLevels();
        backToStart();
        if (elementPerFile || vectorArt) {
            // Aims at the column of the new element. With the current column at 3, the target is 4
            // without placement and 3 with it.
            AS_COVisIdx target = at.GetCurrentPos().m_visIdx;
            if (!placement)
                target.SetIndex(target.GetIndex() + 1);
            at.SetCurrentPos(frame, target);
            at.SetSelection(frame, target, frame, target);
        }

        std::vector<PL_FileSpec> unsupported;
        bool ok;
        if (kind == kLayered)
            ok = ImportPhotoshopFile({file}, at, placement, keepLayers, perFile.get(), unsupported, scaleToScene,
                                     progress);
        else
            ok = ImportIllustratorFile({file}, at, false, keepLayers, progress);
        // ImportPhotoshopFile may have set the count to 0 although the element was added above,
        // for instance when its only file has an unsupported mode. The saved count is then put
        // back.
        if (NumberOfAddedLevels() == 0 && created != 0)
            SetNumberOfAddedLevels(created);
        // Only the layered path fills this list. Such a file is tried again as a flat image, and
        // that result replaces the earlier one: the file can count as imported although the text
        // about its lost layers is already in the error list.
        if (!unsupported.empty()) {
            ok = ImportImageFile(unsupported, at, perFile.get(), true, progress, false);
            if (ok && scaleToScene)
                perFile->AddCommand(ScaleBitmapLevelToSceneRes(at, project));
            unsupported.clear();
        }

        std::unique_ptr<UT_Command> step;
        if (vectorArt && undo) {
            // Closes the file's own mark and takes all that was recorded in it. The outer mark is
            // opened again before the step is handed on, with its earlier content first, so that
            // an AddUndo further down adds to the caller's mark in the right order.
            step = undo->ReleaseUndoMark();
            if (outer) {
                undo->OpenUndoMark();
                undo->AddUndo(outer.release(), UT_String());
            }
        } else {
            step = std::move(perFile);
        }
        if (!ok) {
            // Takes back what was done for this file, its element included.
            if (step)
                delete step->Execute();
            continue;
        }
        // The cast is needed because a released mark is typed as a plain command. A complex
        // command with nothing in it is dropped here, so the history gets no undo step that does
        // nothing.
        const auto* complex = dynamic_cast<const UT_ComplexCommand*>(step.get());
        if (step && !(complex && complex->IsEmpty())) {
            if (command)
                command->AddCommand(step.release());
            else if (undo)
                undo->AddUndo(step.release(), Tr("Delete Element"));
        }
        imported = true;
        backToStart();
        AfterFile(progress);
        if (Cancelled(progress))
            break;
    }
    // Observers are told once after the whole run, not per file, and also when nothing was
    // imported, because backToStart may have moved the selection in either case.
    AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
    data.m_value = -1;
    AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
    return imported;
}
