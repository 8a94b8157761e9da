// The exposure-sheet clipboard as the scene views use it, installed when
// this library loads: copy puts the layers' cells at a frame on the
// clipboard, cut removes them as one undo step, paste drops the item at the
// cursor and records "Paste". A target that refuses the item is left to the
// scene views to report.
#include "core/commands/UT_UndoRedoManager.h"
#include "core/commands/UT_UndoStep.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/DB_MemFile.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "scenetools/clipboard/SP_ElementClipboardIntr.h"
#include "sheetcommands/clipboard/DC_ClipBoardInfo.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"

#include <QCoreApplication>

#include <memory>

namespace {

UT_String tr(const char* text) { return UT_String(QCoreApplication::translate("QObject", text)); }

class ElementClipboard : public SP_ElementClipboardIntr {
public:
    bool IsItemAvailable() override { return DC_ClipBoardInfo::IsClipboardDataAvailable(); }

    void Copy(CAnimationSetObj* project, CDopeSheetObj* scene, AS_SPCompositionOrder* order,
              const AS_COVisIdxCol& layers, int frame) override
    {
        if (!project || !scene || !order || layers.empty() || frame < 0)
            return;
        AS_CellIterator selection(scene, order);
        selection.SetSelection(layers, frame, frame);
        selection.SetCurrentPos(frame, layers.front());
        DC_CopyCommand copy(project, false, selection, DD_DropMode::GetClipBoardDefault(), scene->GetDopeSheetId());
        std::unique_ptr<UT_Command> none(copy.Execute());
    }

    void Cut(CAnimationSetObj* project, const AS_CellIterator& selection, const DD_DropMode& mode,
             const UT_String& label) override
    {
        CDopeSheetObj* scene = selection.GetDopeSheet();
        if (!project || !scene)
            return;
        DC_CutCommand cut(project, true, selection, mode, scene->GetDopeSheetId());
        project->GetUndoRedoManager()->ExecuteCommand(&cut, label);
    }

    bool Paste(CAnimationSetObj* project, AS_CellIterator& at, const DD_DropMode& mode) override
    {
        if (!project)
            return false;
        DB_MemFile file;
        if (!DC_ClipBoardInfo::GetClipboardData(file) || file.Size() == 0)
            return false;
        DD_DropMode copy = mode;
        copy.SetCopy(true);
        {
            // The whole item is read and checked before anything is dropped.
            DD_DropMode probe = copy;
            UT_String error;
            std::unique_ptr<DD_DragObject> checked(DC_ClipBoardInfo::ReadPayload(file, probe, true, error));
            if (!checked) {
                UT_ErrorMessage(tr("The clipboard holds data that could not be read; nothing was pasted.") +
                                UT_String("\n") + error);
                return false;
            }
            file.Reset();
        }
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        bool failed = false;
        unsigned levels = 0, frames = 0;
        // Colours the loaded drawings bring back join the paste's step.
        UT_UndoStep step(project->GetUndoRedoManager(), tr("Paste"));
        UT_Command* command = DD_DragUtilCmd::SafeLoadSelection(false, project, at, store, copy, false, true, true,
                                                                levels, frames, failed);
        if (failed || !command) {
            delete command;
            step.Abandon();
            return false;
        }
        project->GetUndoRedoManager()->AddUndo(command, tr("Paste"));
        return true;
    }
};

struct Installer {
    Installer() { previous = SP_ElementClipboardIntr::Install(&clipboard); }
    ~Installer()
    {
        if (SP_ElementClipboardIntr::Get() == &clipboard)
            SP_ElementClipboardIntr::Install(previous);
    }
    ElementClipboard clipboard;
    SP_ElementClipboardIntr* previous = nullptr;
};

const Installer g_installer;

} // namespace
