/*
 * Runs a batch of outside files through the shared importer, one file at a time, and gathers a
 * single undo command as it goes. For an image or sound, Execute first makes an element, finds its
 * id by comparing the composition order before and after, and then imports into it; swf and movie
 * files go straight to their import call. The command's iterator and the global one are moved
 * along, so each file starts from where the previous one left them. Three command lists keep the
 * steps apart: creation and import for the current file, result for what stays.
 */
#include "sheetcommands/DC_InsertFileCommand.h"

#include "core/base/UT_Progress.h"
#include "core/commands/UT_Command.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "sheetcommands/DC_AbstractFileImporter.h"
#include "sheetcommands/DC_LevelCommands.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace {

constexpr size_t kNameLength = 16;

std::vector<DopeSheetLevelId> LevelIds(const AS_SPCompositionOrder& order)
{
    // Ids are copied rather than indices, because inserting an element shifts the indices behind
    // it while the ids still match.
    std::vector<DopeSheetLevelId> ids;
    for (int i = 0; i < order.GetSize(); ++i)
        ids.push_back(order.GetLevelId(i));
    return ids;
}

// The element in after that was not in before (the last such), or none.
DopeSheetLevelId NewLevel(const std::vector<DopeSheetLevelId>& before, const AS_SPCompositionOrder& order)
{
    // Stays a default, invalid id when the order holds nothing new; the caller takes that as "no
    // element made".
    DopeSheetLevelId found;
    for (const DopeSheetLevelId& id : LevelIds(order))
        if (std::find(before.begin(), before.end(), id) == before.end())
            found = id;
    return found;
}

bool IsHighSurrogate(unsigned short unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

} // namespace

// The file list is copied, so later changes to the caller's vector do not reach the command. The
// progress is kept as a plain pointer: it may be null, and otherwise must live until Execute has
// returned.
DC_InsertFileCommand::DC_InsertFileCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                                           const AS_DopeSheetId& scene, std::vector<PL_FileSpec>& files,
                                           bool insertInFront, bool parentToStart, float alphaScale,
                                           bool scaleImages, UT_Progress* progress)
    : DC_Command(project, notify, scene), m_files(files), m_iterator(iterator), m_progress(progress),
      m_alphaScale(alphaScale), m_scaleImages(scaleImages), m_insertInFront(insertInFront),
      m_parentToStart(parentToStart)
{
}

DC_InsertFileCommand::DC_InsertFileCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                                           const AS_DopeSheetId& scene, std::vector<PL_FileSpec>& files,
                                           float alphaScale, bool scaleImages, UT_Progress* progress)
    : DC_InsertFileCommand(project, notify, iterator, scene, files, true, false, alphaScale, scaleImages, progress)
{
}

void DC_InsertFileCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

UT_Command* DC_InsertFileCommand::GetReverseAddElementCommand(const DopeSheetLevelId& level)
{
    // The removal command gets notify on whatever this command's own flag says, so undoing an
    // insertion tells the observers even if the insertion was silent.
    if (!GetProject())
        return nullptr;
    return new DC_RemoveLevelCommand(GetProject(), true, GetSceneId(), {level});
}

UT_String DC_InsertFileCommand::ElementNameFor(const PL_FileSpec& file)
{
    static const UT_String refused("\\/:*?\"<>|");
    UT_String name = file.GetDisplayName();
    // Replacement is unit for unit, so the length stays the same: "a:b?.png" becomes "a_b_.png".
    // Units below 0x20 are control characters.
    for (unsigned short& unit : name)
        if (refused.find(unit) != UT_String::npos || unit < 0x20)
            unit = '_';
    // Fifteen letters followed by one emoji make 17 units. Unit 15 is then the first half of the
    // pair, so the cut moves from 16 to 15 and the emoji goes as a whole.
    if (name.size() > kNameLength) {
        size_t cut = kNameLength;
        // The cut goes before a pair it would split.
        if (IsHighSurrogate(name[cut - 1]))
            --cut;
        name = name.substr(0, cut);
    }
    return name;
}

UT_Command* DC_InsertFileCommand::Execute()
{
    DC_AbstractFileImporter* importer = DC_AbstractFileImporter::_instance;
    CDopeSheetObj* scene = GetScene();
    AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    // Checked before the progress is touched, so a command with nothing to do shows no window.
    if (!importer || !order || m_files.empty()) {
        SetChangedNothing(true);
        return nullptr;
    }
    const UT_String caption = UT_LoadString(UT_String("Insert Files"), nullptr);
    auto result = std::make_unique<UT_ComplexCommand>();
    if (m_progress) {
        m_progress->setCaption(caption);
        m_progress->SetRange(0, static_cast<unsigned>(m_files.size()), 1);
        m_progress->SetMsg(caption);
        m_progress->PeekAndPump();
        m_progress->Show();
    }
    // Without a selection the insertion aims at the first place of the whole order, at the current
    // frame.
    if (m_iterator.IsEmptySelection()) {
        m_iterator.SetCurrentPos(m_iterator.GetCurrentFrame(), AS_COVisIdx(AS_COVisIdx::AllGroup, 0));
        m_iterator.SetSelectionToCurrentPos();
    }
    // Taken before the loop, because makeElement moves the iterator onto each new element and the
    // starting one could not be read from it afterwards.
    const DopeSheetLevelId startLevel = m_iterator.GetCurrentLevelId();
    const int startIndex = order->GetIdxFromLevelId(startLevel);
    CDopeSheetObj* naming = GetProject()->GetCurrentDopeSheet() ? GetProject()->GetCurrentDopeSheet() : scene;

    bool inserted = false;
    std::vector<DopeSheetLevelId> ids;
    std::vector<AS_CommonLevelId> commons;
    for (size_t i = 0; i < m_files.size(); ++i) {
        const PL_FileSpec& file = m_files[i];
        auto creation = std::make_unique<UT_ComplexCommand>();
        auto import = std::make_unique<UT_ComplexCommand>();
        // The importers get the same progress object and may set a range of their own, so the
        // batch's range is kept here and put back after the file.
        unsigned lower = 0, upper = 0, step = 0;
        if (m_progress) {
            m_progress->SetMsg(file.GetDisplayName());
            lower = m_progress->GetLower();
            upper = m_progress->GetUpper();
            step = m_progress->GetStep();
        }
        // The name is made unique after the cut: two long file names that share their first 16
        // units would otherwise end up equal.
        const UT_String name = naming->UniqLevelName(ElementNameFor(file));
        const UT_String extension = file.GetExtension();
        // The importer takes a list; giving it one file at a time ties its success or failure to
        // one element.
        const std::vector<PL_FileSpec> one{file};
        const int frame = m_iterator.GetCurrentFrame();

        // An element for the file, the iterator on it; false when none was made.
        auto makeElement = [&](bool image) {
            // The importer only answers whether it worked, so the new element's id has to come
            // from comparing the order before and after.
            const std::vector<DopeSheetLevelId> before = LevelIds(*order);
            const bool made =
                image ? importer->AddBitmapElement(1, name, 10, m_iterator, false, creation.get(), m_insertInFront)
                      : importer->AddElement(1, name, AS_DopeSheetLevelType(AS_DopeSheetLevelType::kSound), false, 10,
                                             m_iterator, false, creation.get(), true);
            const DopeSheetLevelId level = made ? NewLevel(before, *order) : DopeSheetLevelId();
            if (!level.IsValid())
                return DopeSheetLevelId();
            // The import calls work at the iterator's cell, so it must stand on the new element,
            // at the frame the file started with, before they run.
            m_iterator.SetCurrentPos(frame, order->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, level));
            m_iterator.SetSelectionToCurrentPos();
            CopyToGlobalIterator(m_iterator);
            return level;
        };
        // A failed import takes its element away again.
        auto dropElement = [&] {
            // Executing the creation list undoes it. The command that comes back would make the
            // element again, so it is destroyed at once.
            std::unique_ptr<UT_Command> again(creation->Execute());
        };
        // For an image or sound only the element's removal goes into the undo step. The commands
        // in import are then dropped unexecuted, since removing the element takes its content
        // along.
        auto keepElement = [&](const DopeSheetLevelId& level) {
            result->AddCommand(GetReverseAddElementCommand(level));
            ids.push_back(level);
            if (AS_DopeSheetLevelObj* made = scene->GetLevelPtr(level))
                commons.push_back(made->GetCommonLevelId());
            inserted = true;
        };

        // An import that throws (a damaged file) takes back this file's
        // element and the files before it: the scene is left as it was for
        // whoever reports the error.
        struct TakeBack {
            UT_ComplexCommand& import;
            UT_ComplexCommand& creation;
            UT_ComplexCommand& done;
            // Comparing counts, not just asking whether an exception is in flight, keeps this
            // right when the command itself runs during the unwinding of another error.
            const int exceptions = std::uncaught_exceptions();
            ~TakeBack()
            {
                if (std::uncaught_exceptions() == exceptions)
                    return;
                try {
                    // Newest work first: the import is undone while its element still exists, then
                    // the element goes, then the earlier files. This object is declared after the
                    // lists it refers to, so it is destroyed before them.
                    for (UT_ComplexCommand* step : {&import, &creation, &done})
                        std::unique_ptr<UT_Command>(step->IsEmpty() ? nullptr : step->Execute());
                } catch (...) {
                    // The first error is the one reported.
                }
            }
        } takeBack{*import, *creation, *result};

        if (importer->IsFormatSupported(extension, DC_AbstractFileImporter::kImage)) {
            const DopeSheetLevelId level = makeElement(true);
            if (level.IsValid()) {
                if (importer->ImportImageFile(one, m_iterator, import.get(), false, m_progress, m_scaleImages)) {
                    keepElement(level);
                    const int start = m_parentToStart ? startIndex : -1;
                    // The parent's index is looked up again in each round, since changing a parent
                    // can move elements; startIndex stays the one from before the loop.
                    if (start >= 0)
                        for (int n = importer->NumberOfAddedLevels(); n > 0; --n)
                            order->ChangeParent(start, order->GetIdxFromLevelId(startLevel));
                } else {
                    dropElement();
                }
            }
        } else if (importer->IsFormatSupported(extension, DC_AbstractFileImporter::kSound)) {
            const DopeSheetLevelId level = makeElement(false);
            if (level.IsValid()) {
                if (importer->ImportSoundFile(one, m_iterator, import.get(), false, m_progress))
                    keepElement(level);
                else
                    dropElement();
            }
        } else if (importer->IsFormatSupported(extension, DC_AbstractFileImporter::kSwf) ||
                   importer->IsFormatSupported(extension, DC_AbstractFileImporter::kMovie)) {
            // An extension supported both as swf and as movie is imported as swf.
            const bool swf = importer->IsFormatSupported(extension, DC_AbstractFileImporter::kSwf);
            const bool done = swf ? importer->ImportFlashFile(one, m_iterator, import.get(), true, m_progress)
                                  : importer->ImportMovieFile(one, m_iterator, import.get(), m_alphaScale, m_progress,
                                                              true, true, true);
            if (done) {
                // Here the importer's own commands are the undo, so the list moves into result. No
                // id is recorded, so the notice at the end does not name these elements.
                result->AddCommand(import.release());
                inserted = true;
            }
        }
        // Any other kind is skipped without a message.

        m_iterator.SetSelectionToCurrentPos();
        CopyToGlobalIterator(m_iterator);
        if (m_progress) {
            m_progress->setCaption(caption);
            // Puts back the batch's range and caption before advancing, so the step counts files
            // and not the importer's units.
            m_progress->SetRange(lower, upper, step);
            m_progress->SetPos(static_cast<unsigned>(i));
            m_progress->NextStep();
            m_progress->PeekAndPump();
            // Cancelling ends the batch after the current file; what was inserted so far stays and
            // is undone as one step.
            if (m_progress->Cancelled())
                break;
        }
    }

    // Errors are shown even when nothing stayed: they say why.
    auto showErrors = [&] { importer->ShowError(UT_LoadString(UT_String("Following errors occurred during insertion:"), nullptr)); };
    if (!inserted) {
        showErrors();
        SetChangedNothing(true);
        return nullptr;
    }
    // One notice covers the whole batch, sent after the last import.
    if (AS_DopeSheetNotifProxy* proxy = Notifier(); proxy && !ids.empty())
        if (CDopeSheetObj* current = GetProject()->GetCurrentDopeSheet())
            proxy->NotifyLevelList(nullptr, AS_DopeSheetUpdateData::LevelsAdded, *current, ids, commons);
    showErrors();
    return result.release();
}
