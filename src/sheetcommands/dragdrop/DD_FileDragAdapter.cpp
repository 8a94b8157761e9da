/*
 * Brings files dropped on the sheet into a scene, either items of an open library or paths from
 * outside, and hands back the command that undoes the drop. DropToDopsheetObject picks the route
 * by the descriptor's type; from there a drop goes on as a movie, a template, an image or the
 * filling of a single element, and the template routes end in DD_CellItrDragAdapter. Imports run
 * through shared instances that may not be installed, so these are checked for first. A null
 * result can mean a refused drop, a cancelled dialog or a change made without undo.
 * FileDropHandler at the end connects the adapter to the dispatcher.
 */
#include "sheetcommands/dragdrop/DD_FileDragAdapter.h"

#include "core/base/UT_Progress.h"
#include "core/commands/UT_Command.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/DC_DrawingSelection.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_SharedCellsBank.h"
#include "document/payloads/UT_ImportOptionDlg.h"
#include "document/payloads/UT_ImportProviderAbstract.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/templates/DD_DropTemplateNodeUtil.h"
#include "document/templates/TB_ItemFile.h"
#include "document/templates/TB_TemplateKinds.h"
#include "sheetcommands/DC_AbstractFileImporter.h"
#include "sheetcommands/DC_InsertFileCommand.h"
#include "sheetcommands/DC_LevelCommands.h"
#include "sheetcommands/DC_DrawingCommands.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "sheetcommands/cells/DC_ReplaceCellsCommands.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"
#include "sheetcommands/dragdrop/DD_DropPathGuard.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

const char* const kInsertionErrors = "Following errors occurred during insertion:";

// The options read from the import dialog (its defaults without one).
struct ImportOptions {
    float alphaScale = 100.0f;
    // Kept apart from the flag for layered drawings, because ImportLibraryImage picks one of the
    // two by the kind of file.
    bool layeredBitmaps = false;
    bool layeredDrawings = false;
    bool scaleImages = false;
};

// Runs the dialog for kinds; false when the user cancelled it.
bool RunOptions(UT_ImportOptionDlg* dialog, int kinds, ImportOptions& options)
{
    // Without a dialog the drop goes ahead on the defaults, so true does not mean that a user
    // confirmed anything.
    if (!dialog)
        return true;
    dialog->SetEnabled(kinds);
    if (!dialog->ExecOverriden())
        return false;
    // Read after the user has confirmed; a cancelled dialog leaves the caller's options untouched.
    options.alphaScale = dialog->GetAlphaScale();
    options.layeredBitmaps = dialog->GetPsdLayerPreserve();
    options.layeredDrawings = dialog->GetIllustratorLayerPreserve();
    options.scaleImages = dialog->GetIfImageScaled();
    return true;
}

// The refusal that CanDrop returns: a mode with nothing set on it.
DD_DropMode NoDrop() { return DD_DropMode(); }

UT_String Translate(const char* text) { return UT_String(QCoreApplication::translate("DD_FileDragAdapter", text)); }

// The three codes at the column, or empty when the column lies past the target.
std::string CodeAt(const std::string& target, const AS_COVisIdx& column, size_t& offset)
{
    // A target needs at least one full code of three characters. A negative index is caught here
    // because the cast to size_t below would turn it into a huge offset.
    if (target.size() <= 2 || column.GetIndex() < 0)
        return std::string();
    // Codes are packed without separators, three characters to a column: in "BMPMML" column 1
    // starts at offset 3 and reads "MML", while column 2 gives offset 6, which equals the size and
    // yields empty. The offset goes back to CanDrop, which compares longer payloads from the same
    // place.
    offset = static_cast<size_t>(column.GetIndex()) * 3;
    if (offset >= target.size())
        return std::string();
    return target.substr(offset, 3);
}

// The bitmaps a library item's list names, brought out of the template file
// it names as the cells adapter brings its own: only from a file inside the
// project, an open library or the private cache. An untrusted list is left
// unused (the guard has warned); the payload keeps it.
void BringBitmaps(DD_DragBmpList* bitmaps, CAnimationSetObj* project)
{
    // A list without a template path has nothing to be extracted from, so it is left before Screen
    // could warn about it.
    if (!bitmaps || bitmaps->GetTemplatePath().empty())
        return;
    if (!DD_DropPathGuard::Screen(*bitmaps, project))
        return;
    TB_VorlZaskTemplate::ExtractBitmapsFromTemplate(PL_FileSpec(bitmaps->GetTemplatePath()), *bitmaps);
}

// An import that throws halfway takes back what it had done before the
// error goes on to whoever started the drop.
class RollBackOnThrow {
public:
    // Stores how many exceptions are in flight now. Comparing counts later, rather than asking
    // whether any exception is active, keeps the guard right even when it is created while another
    // exception is already unwinding.
    explicit RollBackOnThrow(UT_ComplexCommand& done) : m_done(done), m_exceptions(std::uncaught_exceptions()) {}
    // Runs during unwinding, where an exception leaving the destructor would end the program,
    // hence the catch-all. The guard must be declared after the command it refers to, so that it
    // is destroyed first and still finds it.
    ~RollBackOnThrow()
    {
        // An equal count means a normal return. It is tested first, so m_done is not read once the
        // command has been released to the caller.
        if (std::uncaught_exceptions() == m_exceptions || m_done.IsEmpty())
            return;
        try {
            // Executing the collected inverses undoes the finished steps. The command that comes
            // back would redo them and is deleted at once.
            std::unique_ptr<UT_Command> redo(m_done.Execute());
        } catch (...) {
            // Nothing more can be taken back; the first error is the one reported.
        }
    }

private:
    UT_ComplexCommand& m_done;
    int m_exceptions;
};

// Looks the id up in the given project, or in the global animation set when the drop has none. A
// node that is not a template node fails the cast and comes back null, which DropLibraryItem takes
// as nothing to drop.
const TB_TemplateNode* FindNode(CAnimationSetObj* project, const UT_Id& id)
{
    CAnimationSetObj* libraries = project ? project : CAnimationSetObj::s_pAS;
    if (!libraries)
        return nullptr;
    return dynamic_cast<const TB_TemplateNode*>(static_cast<TB_Node*>(libraries->FindTemplateNode(id)));
}

// Does nothing without a project or a notification proxy, so callers need not test for either.
void NotifyLevelAdded(CAnimationSetObj* project, CDopeSheetObj& scene, AS_DopeSheetLevelObj* level)
{
    if (!project || !project->GetDopeSheetNotifProxy())
        return;
    project->GetDopeSheetNotifProxy()->NotifyLevelList(nullptr, AS_DopeSheetUpdateData::LevelsAdded, scene,
                                                       {level->GetLevelId()}, {level->GetCommonLevelId()});
}

} // namespace

// The three payload parts go to the base, and the routes fetch them again through its getters.
// Dialog and progress may both be null: the drop then uses the default options and DropMovie shows
// no progress.
DD_FileDragAdapter::DD_FileDragAdapter(DD_DragFile* file, DD_DragFileDescriptor* descriptor, DD_DragBmpList* bitmaps,
                                       UT_ImportOptionDlg* importOptions, UT_Progress* progress)
    : DD_DragObject(file, descriptor, bitmaps, kDefaultDataVersion), m_importOptions(importOptions),
      m_progress(progress)
{
}

// Outside files come without a bitmap list. The descriptor carries the paths, and its type is what
// sends the drop to DropExtFile.
DD_FileDragAdapter::DD_FileDragAdapter(DD_DragObjectDataList* data, DD_DragExternalFileDescriptor* descriptor,
                                       UT_ImportOptionDlg* importOptions, UT_Progress* progress)
    : DD_DragObject(data, descriptor, nullptr, 0), m_importOptions(importOptions), m_progress(progress)
{
}

DD_FileDragAdapter::~DD_FileDragAdapter() = default;

// Decides from the codes alone. The order of the tests matters: the media-link case comes first
// because it also accepts modes that are links, which are refused for everything after it.
DD_DropMode DD_FileDragAdapter::CanDrop(const DD_DropMode& mode, const std::string& payload,
                                        const std::string& target, const AS_COVisIdx& column)
{
    size_t offset = 0;
    const std::string code = CodeAt(target, column, offset);
    if (code.empty())
        return NoDrop();
    // Any single library file goes onto a media-link element as a link.
    if (code == "MML" && payload.size() == 3) {
        // Whatever mode was asked for becomes a pure link here, a copy or a move included. The
        // size test above limits this to a single item, one code being three characters.
        DD_DropMode link = mode;
        link.SetCopy(false);
        link.SetMove(false);
        link.SetLink(true);
        return link;
    }
    if (mode.IsLink())
        return NoDrop();
    // The one pair that is accepted although the codes differ.
    if (code == "BMP" && payload == "EFL")
        return mode;
    // A payload can span several columns, so its whole string has to match from this column on.
    // With target "MMLBMP" and column 1, payload "BMP" matches, but "BMPBMP" does not: compare
    // stops at the target's end and sets three characters against six.
    if (target.compare(offset, payload.size(), payload) == 0)
        return mode;
    return NoDrop();
}

// Sorts the paths into the caller's lists and returns the kinds the import dialog should enable.
// Layered bitmaps are tested first, so a format found in both sets counts as layered. A path of no
// accepted format lands in no list. Without an importer the lists stay as they were and the result
// is 0.
int DD_FileDragAdapter::SortOutsideFiles(const std::vector<UT_String>& paths, std::vector<PL_FileSpec>& layered,
                                         std::vector<PL_FileSpec>& images, std::vector<PL_FileSpec>* movies)
{
    DC_AbstractFileImporter* importer = DC_AbstractFileImporter::_instance;
    if (!importer)
        return 0;
    // Tells images from movies, since both land in the images list. A drop of movies alone
    // therefore returns 0, and DropExtFile asks for no options.
    bool anyImage = false;
    for (const UT_String& path : paths) {
        const PL_FileSpec file(path);
        const UT_String extension = file.GetExtension();
        if (importer->IsFormatInSet(extension, DC_AbstractFileImporter::kSetLayeredBitmaps)) {
            layered.push_back(file);
        } else if (importer->IsFormatInSet(extension, DC_AbstractFileImporter::kSetImages)) {
            images.push_back(file);
            anyImage = true;
        } else if (movies && importer->IsFormatSupported(extension, DC_AbstractFileImporter::kSwf)) {
            // An SWF movie makes its own elements: the insert-file command
            // hands it to the SWF import in its place among the images.
            images.push_back(file);
            // Listed a second time so that the caller can recognise a drop of movies alone; the
            // import itself takes them from images.
            movies->push_back(file);
        }
    }
    // Layered files enable the image options too, so one dialog serves a mixed drop.
    if (!layered.empty())
        return UT_ImportOptionDlg::kLayeredBitmap | UT_ImportOptionDlg::kImage;
    if (anyImage)
        return UT_ImportOptionDlg::kImage;
    return 0;
}

// The result also chooses the route in ImportLibraryImage: a layered flag leads to the layered
// import, anything else to the insert-file command. An unknown extension or a missing importer
// counts as a plain image.
int DD_FileDragAdapter::LibraryFileKinds(const UT_String& extension)
{
    DC_AbstractFileImporter* importer = DC_AbstractFileImporter::_instance;
    if (importer && importer->IsFormatInSet(extension, DC_AbstractFileImporter::kSetLayeredBitmaps))
        return UT_ImportOptionDlg::kLayeredBitmap | UT_ImportOptionDlg::kImage;
    if (importer && importer->IsFormatInSet(extension, DC_AbstractFileImporter::kSetDrawingImporters))
        return UT_ImportOptionDlg::kLayeredDrawing | UT_ImportOptionDlg::kImage;
    return UT_ImportOptionDlg::kImage;
}

// Turns the drop column into an iterator position and returns whether that column is really there.
// The after flag is both read by the caller later and possibly cleared here, so call this before
// passing it on.
bool DD_FileDragAdapter::TargetColumn(CDopeSheetObj& scene, AS_SPCompositionOrder& order, const AS_COVisIdx& column,
                                      int frame, bool& after, AS_CellIterator& target)
{
    const AS_COVisIdx::eVisGroup group = column.GetGroup();
    const int visible = order.GetVisibleSize(group);
    bool exists = column.GetIndex() >= 0 && column.GetIndex() < visible;
    int index = column.GetIndex();
    // A column outside the visible range falls back on the last one: with 4 visible columns,
    // column 7 becomes index 3, after is cleared and false is returned. The importers receive that
    // false together with the position.
    if (!exists) {
        index = visible - 1;
        after = false;
    }
    target.Initialize(&scene, &order);
    // In an empty group visible - 1 is -1. The iterator then has its scene and order but no
    // selection.
    if (index >= 0) {
        target.SetSelection(group, frame, index, frame, index);
        target.SetCurrentPos(frame, AS_COVisIdx(group, index));
    }
    return exists;
}

// The caller owns the returned command. Null does not prove that nothing changed: with undo off,
// an element may have been filled and null still comes back.
UT_Command* DD_FileDragAdapter::DropToDopsheetObject(CDopeSheetObj& scene, AS_SPCompositionOrder& order,
                                                     const DD_DropMode& mode, bool newElements,
                                                     const AS_COVisIdx& column, int frame, bool after,
                                                     CAnimationSetObj* project, bool undo)
{
    if (dynamic_cast<DD_DragExternalFileDescriptor*>(GetDragObjectDescriptor()))
        return DropExtFile(scene, order, mode, newElements, column, frame, after, project, undo);
    return DropLibraryItem(scene, order, mode, newElements, column, frame, after, project, undo);
}

UT_Command* DD_FileDragAdapter::DropLibraryItem(CDopeSheetObj& scene, AS_SPCompositionOrder& order,
                                                const DD_DropMode& mode, bool newElements, const AS_COVisIdx& column,
                                                int frame, bool after, CAnimationSetObj* project, bool undo)
{
    auto* file = dynamic_cast<DD_DragFile*>(GetDragDataObject());
    auto* descriptor = dynamic_cast<DD_DragFileDescriptor*>(GetDragObjectDescriptor());
    if (!file || !descriptor)
        return nullptr;
    DD_DropMode itemMode = mode;
    itemMode.SetDrawingMode(0);
    const TB_TemplateNode* node = FindNode(project, file->GetGuid());
    if (!node)
        return nullptr;
    // The mode carries the node's id and version into the drop, so they must be set before any
    // route below receives itemMode. It is a copy; the caller's mode stays as it was.
    itemMode.SetTemplateSource(node->GetId(), node->GetVersionId());

    // Movies and templates take their own routes just for new, unlinked elements. A linked drop,
    // or one into an existing column, goes to DropIntoElement, which may still send a template on
    // to DropTemplateSequence.
    if (!itemMode.IsLink() && newElements) {
        if (dynamic_cast<DD_DragMovieFileDescriptor*>(descriptor))
            return DropMovie(node, scene, project, undo);
        if (dynamic_cast<DD_DragTemplateFileDescriptor*>(descriptor))
            return DropTemplateSequence(node, scene, order, itemMode, true, column, frame, after, project, undo);
    }
    return DropIntoElement(node, scene, order, itemMode, newElements, column, frame, after, project, undo);
}

// Makes elements from a library movie in one of three ways: straight into the scene when there is
// no project or undo, from a memory buffer for type 0, or from a file on disk for the other types.
UT_Command* DD_FileDragAdapter::DropMovie(const TB_TemplateNode* node, CDopeSheetObj& scene,
                                          CAnimationSetObj* project, bool undo)
{
    ImportOptions options;
    if (m_importOptions) {
        m_importOptions->SetEnabled(UT_ImportOptionDlg::kMovie);
        if (!m_importOptions->ExecOverriden())
            return nullptr;
        options.alphaScale = m_importOptions->GetAlphaScale();
    }
    if (!project || !undo) {
        // Straight into the scene, nothing to undo (a media scene).
        UT_ImportOptionDlg::ImportPars pars;
        pars.m_value = options.alphaScale;
        DD_DropTemplateNodeUtil::DropMovieSequence(node, pars, scene);
        return nullptr;
    }
    // Both are tested before the progress window is shown, so a drop that cannot go on leaves none
    // behind.
    const auto* movie = dynamic_cast<const TB_MovieFileNode*>(node);
    UT_ImportProviderAbstract* provider = UT_ImportProviderAbstract::_instance;
    if (!movie || !provider)
        return nullptr;
    if (m_progress) {
        m_progress->setCaption(UT_LoadString(UT_String("Importing Movie"), nullptr));
        m_progress->Show();
    }
    if (movie->GetType() == 0) {
        // The cloned buffer is freed by this pointer. It has to outlive the import call below,
        // which receives the raw address along with the size.
        std::unique_ptr<unsigned char[]> bytes(movie->CloneFileBuffer());
        if (!bytes)
            return nullptr;
        return provider->ExecuteFlashImportCommand(bytes.get(), movie->GetSize(), movie->GetName(), scene, project,
                                                   m_progress);
    }
    // A copy of bytes held only in memory lives until the import has read it;
    // with neither, the stored path goes on so the importer names what is missing.
    std::unique_ptr<QTemporaryDir> copyFolder;
    PL_FileSpec source = TB_ItemFile(*movie, copyFolder);
    if (!source.IsValid() || source.GetFilePath().empty())
        source = movie->GetOrigFile();
    // The project can be used without a test here, because a drop without one has already returned
    // above.
    return provider->ExecuteMovieClipImportCmd(source, source.GetName(false), project->GetFrameRate(),
                                               options.alphaScale, scene, project, m_progress);
}

// Relies on its caller: DropIntoElement has checked that importer, project and undo are all
// present, so the importer is used untested and the undo arguments are fixed to true. Any new
// caller has to make the same checks.
UT_Command* DD_FileDragAdapter::ImportLibraryImage(const TB_TemplateNode* node, CDopeSheetObj& scene,
                                                   AS_SPCompositionOrder& order, const AS_COVisIdx& column, int frame,
                                                   bool after, CAnimationSetObj* project)
{
    DC_AbstractFileImporter* importer = DC_AbstractFileImporter::_instance;
    const int kinds = LibraryFileKinds(node->GetFileExtension());
    ImportOptions options;
    if (!RunOptions(m_importOptions, kinds, options))
        return nullptr;
    // QTemporaryDir deletes its folder when destroyed, so this must live until the function ends:
    // the imports below may read the source from it.
    std::unique_ptr<QTemporaryDir> copyFolder;
    const PL_FileSpec source = TB_ItemFile(*node, copyFolder);
    if (!source.IsValid() || source.GetFilePath().empty())
        return nullptr;
    std::vector<PL_FileSpec> files{source};
    AS_CellIterator target;
    // May clear after, so it has to run before either import is given that flag.
    const bool exists = TargetColumn(scene, order, column, frame, after, target);
    auto complex = std::make_unique<UT_ComplexCommand>();
    RollBackOnThrow guard(*complex);
    bool imported = false;
    // Both layered kinds share one call, and bitmaps selects the format set together with the
    // matching layer option. LibraryFileKinds sets at most one of the two flags.
    if (kinds & UT_ImportOptionDlg::kLayeredBitmap || kinds & UT_ImportOptionDlg::kLayeredDrawing) {
        const bool bitmaps = kinds & UT_ImportOptionDlg::kLayeredBitmap;
        imported = importer->AddAndInsertIllustratorFile(
            bitmaps ? DC_AbstractFileImporter::kSetLayeredBitmaps : DC_AbstractFileImporter::kSetDrawingImporters,
            files, bitmaps ? options.layeredBitmaps : options.layeredDrawings, complex.get(), target, exists,
            m_progress, true, after, true, options.scaleImages);
        importer->ShowError(UT_LoadString(UT_String(kInsertionErrors), nullptr));
    } else {
        DC_InsertFileCommand insert(project, true, target, scene.GetDopeSheetId(), files, exists, after,
                                    options.alphaScale, options.scaleImages, m_progress);
        // A null inverse counts as nothing inserted.
        if (UT_Command* inverse = insert.Execute()) {
            complex->AddCommand(inverse);
            imported = true;
        }
    }
    // Reached by both branches, so this import's errors do not stay behind on the shared importer.
    importer->ClearError();
    // Steps already recorded go back to the caller even when the import reported failure, so that
    // they can still be undone.
    if (!imported && complex->IsEmpty())
        return nullptr;
    return complex.release();
}

// Fills one element, either made for the drop or found at the column. New images and templates for
// ordinary elements leave for other routes. The rest follows a fixed order: keep what the undo
// needs, drop, then build the undo from what was actually filled.
UT_Command* DD_FileDragAdapter::DropIntoElement(const TB_TemplateNode* node, CDopeSheetObj& scene,
                                                AS_SPCompositionOrder& order, const DD_DropMode& mode,
                                                bool newElements, const AS_COVisIdx& column, int frame, bool after,
                                                CAnimationSetObj* project, bool undo)
{
    // DropLibraryItem has already made sure of this cast, so the pointer is dereferenced below
    // without a test.
    auto* descriptor = dynamic_cast<DD_DragFileDescriptor*>(GetDragObjectDescriptor());
    BringBitmaps(GetDragBmpList(), project);

    DC_AbstractFileImporter* importer = DC_AbstractFileImporter::_instance;
    // When the project, the undo or the importer is missing, a new image takes the general way
    // below through CreateNewLevel instead.
    if (newElements && !mode.IsLink() && project && undo && importer &&
        importer->IsFormatInSet(node->GetFileExtension(), DC_AbstractFileImporter::kSetImages))
        return ImportLibraryImage(node, scene, order, column, frame, after, project);

    AS_DopeSheetLevelObj* level = nullptr;
    if (newElements) {
        // From here on the scene holds the new level, which is why both the failed and the
        // throwing drop below delete it again.
        level = DD_DropTemplateNodeUtil::CreateNewLevel(node, scene, *descriptor, mode.IsLink());
        if (!level)
            return nullptr;
    } else {
        // A column without a valid level id, or an id the scene does not resolve, ends the drop
        // before the scene is changed.
        const DopeSheetLevelId id = order.GetVisibleLevelId(column);
        level = id.IsValid() ? scene.GetLevelPtr(id) : nullptr;
        if (!level)
            return nullptr;
        // Template cells for an ordinary element go through the cells adapter. Media-link elements
        // and linked drops stay here and are filled by DropTemplateToLevel.
        if (!dynamic_cast<AS_MediaLinkLevelObj*>(level) && dynamic_cast<DD_DragTemplateFileDescriptor*>(descriptor) &&
            !mode.IsLink())
            return DropTemplateSequence(node, scene, order, mode, false, column, frame, after, project, undo);
    }

    // Overwriting cells of an existing element: they are kept before the
    // drop (to the column's last cell, the drop's extent is known only
    // after it), so the undo puts them back rather than emptying them.
    std::unique_ptr<DC_ReplaceCellsCommand> replace;
    // Cells written past the column's last cell pad it: the undo trims it back.
    DC_CellCounts counts;
    if (!newElements && undo) {
        AS_CellIterator at(&scene, &order);
        at.SetSelection(column.GetGroup(), frame, column.GetIndex(), frame, column.GetIndex());
        at.SetCurrentPos(frame, column);
        counts = DC_TakeCellCounts(at);
    }
    if (!newElements && undo && !mode.IsLink() && mode.GetWriteMode() == DD_DropMode::kOverwrite) {
        AS_CellIterator kept(&scene, &order);
        // A drop at frame 5 on a level whose last frame is 12 keeps 5 to 12. At frame 20 it keeps
        // just 20, since max stops the range from ending before it starts.
        const int last = std::max(frame, static_cast<int>(level->LastFrame()));
        kept.SetSelection(column.GetGroup(), frame, column.GetIndex(), last, column.GetIndex());
        kept.SetCurrentPos(frame, column);
        DD_DropMode keptMode;
        mode.ReflectWrite(keptMode);
        keptMode.SetLink(false);
        keptMode.SetMove(false);
        keptMode.SetCopy(true);
        // Has to be made before DropTemplateToLevel writes over the cells. For links, other write
        // modes and new elements it stays null, and the undo is built further down instead.
        replace = std::make_unique<DC_ReplaceCellsCommand>(project, true, kept, keptMode, scene.GetDopeSheetId());
    }

    DD_SharedCellsBankList banks;
    // DropTemplateToLevel reports through this how many cells it filled, counted from frame; the
    // ranges below are worked out from it.
    unsigned filled = 0;
    bool dropped = false;
    try {
        dropped = DD_DropTemplateNodeUtil::DropTemplateToLevel(node, *descriptor, level, frame, mode, filled, banks);
    } catch (...) {
        // Whoever started the drop reports the error; the scene stays as it was.
        if (newElements)
            scene.DeleteLevel(level->GetLevelId(), true);
        throw;
    }
    // Two outcomes end here: a failed drop, which is reported, and a successful one that filled
    // nothing, which stays silent. Past this point filled is at least 1, and the range arithmetic
    // below depends on that.
    if (!dropped || filled == 0) {
        if (!dropped)
            UT_InfoMessage(UT_LoadString(UT_String("Cannot import template"), nullptr));
        // An element made for the drop goes again: no change is left
        // behind that nothing could undo.
        if (newElements)
            scene.DeleteLevel(level->GetLevelId(), true);
        return nullptr;
    }

    if (newElements) {
        // The level is put in its place once the fill has succeeded, and before the undo test, so
        // that a drop without undo lands at the same position.
        DD_DropTemplateNodeUtil::DropTemplateReorderLevel(level, order, column, after);
        if (!undo)
            return nullptr;
        NotifyLevelAdded(project, scene, level);
        // Removing the element is the whole undo, so the cells just filled need no command of
        // their own.
        return new DC_RemoveLevelCommand(project, true, scene.GetDopeSheetId(), {level->GetLevelId()});
    }
    if (!undo)
        return nullptr;
    AS_CellIterator filledCells(&scene, &order);
    // Both ends are inclusive: frame 5 with 3 filled cells selects 5 to 7.
    filledCells.SetSelection(column.GetGroup(), frame, column.GetIndex(), frame + static_cast<int>(filled) - 1,
                             column.GetIndex());
    if (project && project->GetDopeSheetNotifProxy())
        project->GetDopeSheetNotifProxy()->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged,
                                                        filledCells);
    DC_DrawingSelection drawings;
    // The banks were handed to the drop above. The drawings selected from them are taken away by
    // the undo along with the cells.
    banks.BuildDrawingSelection(scene.GetDopeSheetId(), drawings);
    if (replace) {
        // The kept range ended at the old last cell, but the drop may reach further: at frame 10,
        // with the last cell at 12 and 6 cells filled, the range has to go on to 15.
        replace->ExtendRangeTo(frame + static_cast<int>(filled) - 1);
        // Embedding the removal lets one undo both restore the old cells and take out the new
        // drawings.
        if (!drawings.IsEmpty())
            replace->SetEmbeddedCommand(
                new DC_RemoveDrawingCommand(project, drawings, true, filledCells, scene.GetDopeSheetId()));
        return replace.release();
    }
    DD_DropMode reverse;
    mode.Reverse(reverse);
    // The undo takes the cells out and its redo drops them back as cells: a
    // link action would keep that drop from the cells adapter.
    reverse.SetLink(false);
    reverse.SetMove(false);
    reverse.SetCopy(true);
    return DC_CreateRemoveCellsAndDrawingsCommand(project, true, filledCells, reverse, drawings,
                                                  scene.GetDopeSheetId(), counts);
}

// Collects the imports in one command: templates first, then layered bitmaps, then images with any
// movies among them. One part can fail while the others stand, and the result undoes whatever was
// recorded.
UT_Command* DD_FileDragAdapter::DropExtFile(CDopeSheetObj& scene, AS_SPCompositionOrder& order,
                                            const DD_DropMode& mode, bool newElements, const AS_COVisIdx& column,
                                            int frame, bool after, CAnimationSetObj* project, bool undo)
{
    auto* outside = dynamic_cast<DD_DragExternalFileDescriptor*>(GetDragObjectDescriptor());
    DC_AbstractFileImporter* importer = DC_AbstractFileImporter::_instance;
    if (!outside)
        return nullptr;
    auto complex = std::make_unique<UT_ComplexCommand>();
    if (!importer) {
        // Templates need no importer.
        if (!outside->m_templates.empty()) {
            RollBackOnThrow guard(*complex);
            DropOutsideTemplates(outside->m_templates, scene, order, mode, newElements, column, frame, after, project,
                                 undo, *complex);
        }
        // The files were taken as images, but nothing installed reads them
        // in: the user is told, not left with a drop that did nothing.
        if (!outside->m_paths.empty()) {
            // The refused paths are gathered line by line, so a drop of many files brings up a
            // single message.
            UT_String text;
            for (const UT_String& path : outside->m_paths)
                text += UT_FormatMessage(Translate("Cannot import file %S").c_str(), path.c_str()) + UT_String("\n");
            UT_WarningMessage(text + Translate("No importer is installed."));
        }
        // When templates and files came together, the undo for the templates still goes back here
        // although the files were refused.
        return complex->IsEmpty() ? nullptr : complex.release();
    }
    std::vector<PL_FileSpec> layered, images, movies;
    // SWF movies only become new elements; into an existing element they are left out.
    const int kinds = SortOutsideFiles(outside->m_paths, layered, images, newElements ? &movies : nullptr);
    // Looks at the sorted lists rather than the raw paths, so a path of no accepted format does
    // not stop a drop from counting as templates only.
    const bool templatesOnly = layered.empty() && images.empty() && !outside->m_templates.empty();

    // Movies alone have no options to ask for.
    const bool ask = kinds != 0 || movies.empty();
    ImportOptions options;
    // The tests are ordered so that the dialog opens last, once it is known to be needed.
    // Cancelling it leaves the scene untouched, since the templates have not been dropped yet
    // either.
    if (newElements && !templatesOnly && ask && !RunOptions(m_importOptions, kinds, options))
        return nullptr;

    RollBackOnThrow guard(*complex);
    bool imported = false;
    if (!outside->m_templates.empty()) {
        imported = DropOutsideTemplates(outside->m_templates, scene, order, mode, newElements, column, frame, after,
                                        project, undo, *complex);
        if (templatesOnly)
            return complex->IsEmpty() ? nullptr : complex.release();
    }

    AS_CellIterator target;
    // Worked out after the templates are in, because they come in as new elements and can change
    // the number of visible columns.
    const bool exists = TargetColumn(scene, order, column, frame, after, target);
    if (!layered.empty())
        imported = importer->AddAndInsertIllustratorFile(DC_AbstractFileImporter::kSetLayeredBitmaps, layered,
                                                         options.layeredBitmaps, complex.get(), target, exists,
                                                         m_progress, undo, after, newElements, options.scaleImages);
    if (images.empty()) {
        importer->ShowError(UT_LoadString(UT_String(kInsertionErrors), nullptr));
    } else if (newElements) {
        DC_InsertFileCommand insert(project, undo, target, scene.GetDopeSheetId(), images, exists, after,
                                    options.alphaScale, options.scaleImages, m_progress);
        if (UT_Command* inverse = insert.Execute()) {
            complex->AddCommand(inverse);
            imported = true;
        }
    } else {
        // The import stands to the left of the || so that it runs in any case; the other way
        // round, a successful layered import would skip the images.
        imported = importer->ImportImageFile(images, target, complex.get(), undo, m_progress, options.scaleImages) ||
                   imported;
    }
    importer->ClearError();
    // What an import did is kept undoable even when a later one failed.
    if (!imported && complex->IsEmpty())
        return nullptr;
    return complex.release();
}

// Treats each path on its own: a file that cannot be read is warned about and passed over, and the
// rest go on. True means that at least one undo command was added to done, not that each file came
// in.
bool DD_FileDragAdapter::DropOutsideTemplates(const std::vector<UT_String>& paths, CDopeSheetObj& scene,
                                              AS_SPCompositionOrder& order, const DD_DropMode& mode,
                                              bool newElements, const AS_COVisIdx& column, int frame, bool after,
                                              CAnimationSetObj* project, bool undo, UT_ComplexCommand& done)
{
    // Dropped into a column, the templates still come in as new elements:
    // right after it.
    const bool intoColumn = !newElements;
    bool dropped = false;
    for (const UT_String& path : paths) {
        const PL_FileSpec file(path);
        TB_VorlZaskTemplate templ(nullptr, file.GetName(true), file, false);
        std::unique_ptr<DD_DragLevelList> levels;
        std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
        std::unique_ptr<DD_DragBmpList> named;
        int version = 0;
        // A stored version of 0 leaves the lists null, which leads to the warning below.
        if (templ.GetStoredVersion() != 0)
            templ.GetDragLevelList(levels, descriptors, named, version);
        // A damaged bitmap section refuses the whole file: the levels would
        // come in without the pictures they show.
        std::vector<TB_EmbeddedBitmap> embedded;
        TB_TemplateBitmapReader* reader = TB_TemplateBitmapReader::GetInstance();
        // Without an installed reader the section goes unchecked and counts as readable. The
        // bitmaps read here serve as the test alone; the payload gets its own further down.
        const bool sectionReadable = !reader || reader->ReadEmbeddedBitmaps(file, embedded);
        if (!levels || !descriptors || !sectionReadable) {
            UT_WarningMessage(UT_FormatMessage(Translate("Cannot import file %S").c_str(), path.c_str()));
            continue;
        }
        // The bitmap sources the template's list names are some other
        // machine's files, or anyone's: never read. Its bitmaps come out of
        // its own section, unpacked into the extraction folder before the
        // levels are built, and the list names only those.
        auto bitmaps = std::make_unique<DD_DragBmpList>();
        // The named list is just the sign that the template has bitmaps. Its entries are not
        // copied into the list the payload receives.
        if (named)
            TB_VorlZaskTemplate::ExtractBitmapsFromTemplate(file, *bitmaps);
        // Ownership of the three lists passes on here, so the releases must come after the checks
        // that can skip the file.
        DD_CellItrDragAdapter payload(levels.release(), descriptors.release(), bitmaps.release());
        DD_DropMode templateMode = mode;
        templateMode.SetDrawingMode(0);
        // The payload is dropped as new elements in every case, so merging, and whatever write
        // mode came with a drop into a column, gives way to inserting.
        if (templateMode.GetWriteMode() == DD_DropMode::kMerge || intoColumn)
            templateMode.SetWriteMode(DD_DropMode::kInsert);
        if (UT_Command* inverse = payload.DropToDopsheetObject(scene, order, templateMode, true, column, frame,
                                                               after || intoColumn, project, false, undo)) {
            done.AddCommand(inverse);
            dropped = true;
        }
    }
    return dropped;
}

// Wraps the template's levels in a cells adapter, which makes the change and builds the undo. A
// node that is not a template gives null.
UT_Command* DD_FileDragAdapter::DropTemplateSequence(const TB_TemplateNode* node, CDopeSheetObj& scene,
                                                     AS_SPCompositionOrder& order, const DD_DropMode& mode,
                                                     bool newElements, const AS_COVisIdx& column, int frame,
                                                     bool after, CAnimationSetObj* project, bool undo)
{
    const auto* templ = dynamic_cast<const TB_VorlZaskTemplate*>(node);
    if (!templ)
        return nullptr;
    std::unique_ptr<DD_CellItrDragAdapter> payload;
    // No levels are read from the template on this branch: the payload comes from the global cell
    // iterator, and the template is named by the source that DropLibraryItem put into the mode.
    if (mode.GetWriteMode() == DD_DropMode::kMerge) {
        // Merging brings the template's art into the drawings the user selected.
        payload = std::make_unique<DD_CellItrDragAdapter>(AS_GlobalCellIteratorObservable,
                                                          DD_CellItrDragAdapter::s_dragMode);
        // The art goes into drawings that already exist, so a request for new elements is
        // overruled.
        newElements = false;
    } else {
        std::unique_ptr<DD_DragLevelList> levels;
        std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
        std::unique_ptr<DD_DragBmpList> bitmaps;
        int version = 0;
        templ->GetDragLevelList(levels, descriptors, bitmaps, version);
        // Levels and descriptors are required, while a missing bitmap list is accepted and passed
        // on as null.
        if (!levels || !descriptors)
            return nullptr;
        payload = std::make_unique<DD_CellItrDragAdapter>(levels.release(), descriptors.release(), bitmaps.release());
    }
    return payload->DropToDopsheetObject(scene, order, mode, newElements, column, frame, after, project, false, undo);
}

// For a caller that already holds the node. Nothing of this adapter's own payload is used, so
// neither its file nor its descriptor matters here.
UT_Command* DD_FileDragAdapter::DropTemplateNode(const TB_TemplateNode* node, CDopeSheetObj& scene,
                                                 AS_SPCompositionOrder& order, const DD_DropMode& mode,
                                                 bool newElements, const AS_COVisIdx& column, int frame, bool after,
                                                 CAnimationSetObj* project, bool undo, UT_Progress*)
{
    return DropTemplateSequence(node, scene, order, mode, newElements, column, frame, after, project, undo);
}

// ---- the dispatcher's file drops ----

namespace {

// Builds a short-lived adapter for each drop. The payload parts are borrowed from the dispatcher,
// so a GiveBack object takes them out of the adapter again before it is destroyed.
class FileDropHandler : public DD_FileDropHandler {
public:
    // Creating the object is what registers it; the handler it replaces is remembered for the
    // destructor.
    FileDropHandler() { m_previous = Install(this); }
    ~FileDropHandler() override
    {
        // The former handler is put back just when this one is still installed. Without the test,
        // a handler installed later would be pushed out.
        if (GetInstance() == this)
            Install(m_previous);
    }

    DD_DropMode CanDrop(const DD_DropMode& mode, const std::string& payloadInfo, const std::string& targetInfo,
                        const AS_COVisIdx& column) override
    {
        return DD_FileDragAdapter::CanDrop(mode, payloadInfo, targetInfo, column);
    }

    UT_Command* DropToDopsheetObject(const DD_FileDropParts& parts, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
                                     const DD_DropMode& mode, bool newElements, const AS_COVisIdx& column, int frame,
                                     bool after, CAnimationSetObj* project, bool undo) override
    {
        // Outside files take precedence: when they are present, the library parts are not looked
        // at.
        if (parts.m_outsideFiles) {
            // The outside paths travel in the descriptor; the data list is empty.
            DD_FileDragAdapter adapter(new DD_DragObjectDataList, parts.m_outsideFiles, parts.m_importOptions,
                                       parts.m_progress);
            // Declared after the adapter and so destroyed before it, also when the drop throws;
            // the descriptor is thus released in time and stays with its owner. The new data list
            // is not released and remains the adapter's.
            struct GiveBack {
                DD_FileDragAdapter& a;
                ~GiveBack() { a.ReleaseDragObjectDescriptor(); }
            } giveBack{adapter};
            return adapter.DropToDopsheetObject(scene, order, mode, newElements, column, frame, after, project, undo);
        }
        // The file and its descriptor are required. The bitmap list may be null, which
        // BringBitmaps allows for.
        if (!parts.m_file || !parts.m_fileDescriptor)
            return nullptr;
        // With neither dialog nor progress, library items dropped this way are imported with the
        // defaults of ImportOptions and the user is not asked.
        DD_FileDragAdapter adapter(parts.m_file, parts.m_fileDescriptor, parts.m_bitmaps, nullptr, nullptr);
        // All three parts are borrowed on this route, so all three are handed back, again before
        // the adapter goes.
        struct GiveBack {
            DD_FileDragAdapter& a;
            ~GiveBack()
            {
                a.ReleaseDragDataObject();
                a.ReleaseDragObjectDescriptor();
                a.ReleaseDragBmpList();
            }
        } giveBack{adapter};
        return adapter.DropToDopsheetObject(scene, order, mode, newElements, column, frame, after, project, undo);
    }

private:
    DD_FileDropHandler* m_previous = nullptr;
};

// Its construction during static initialisation installs the handler, so no other code has to call
// it; its destruction at exit puts the former one back.
const FileDropHandler g_fileDropHandler;

} // namespace
