#pragma once
// The undoable changes the pen-style panel makes: renaming or editing one
// pen (PenStyleCommand), adding a pen to the project's pen list or removing
// one (EditPenListCommand). Each Execute does the change and returns the
// command that undoes it; the panel runs them through the undo manager.

#include "core/base/AS_DopeSheetId.h"
#include "core/commands/UT_Command.h"
#include "gui/commands/GUT_CommandContext.h"
#include "vector/graphics/CPenStyle.h"

#include <cstdint>

class CPenStyleEditorIntr;

class PenStyleCommand : public UT_Command {
public:
    enum enCommandPenType : int32_t { kRename = 0, kEdit = 1 };
    // Passed on to the pen observers as the update's first value; the
    // inverse always passes 0.
    using Status = int32_t;

    // index -1 names the pen in force, which is outside the list.
    PenStyleCommand(const CPenStyle& style, CPenStyleList* list, enCommandPenType kind, int index,
                    const AS_DopeSheetId& scene, Status status);
    ~PenStyleCommand() override;

    UT_Command* Execute() override;
    void RestoreContext() override;

    const CPenStyle& GetStyle() const { return m_style; }
    enCommandPenType GetKind() const { return m_kind; }
    int GetIndex() const { return m_index; }
    Status GetStatus() const { return m_status; }

private:
    UT_Command* rename();
    UT_Command* edit();

    CPenStyle m_style;
    CPenStyleList* m_list;
    enCommandPenType m_kind;
    int m_index;
    GUT_CommandContext m_context;
    Status m_status;
};

class EditPenListCommand : public UT_Command {
public:
    enum enCommandListType : int32_t { kAdd = 0, kRemove = 1 };

    // index -1 adds at the end; a remove finds its index from the style.
    EditPenListCommand(const CPenStyle& style, CPenStyleList* list, CPenStyleEditorIntr* editor,
                       enCommandListType kind, int index, const AS_DopeSheetId& scene);
    ~EditPenListCommand() override;

    UT_Command* Execute() override;
    void RestoreContext() override;

    const CPenStyle& GetStyle() const { return m_style; }
    enCommandListType GetKind() const { return m_kind; }
    int GetIndex() const { return m_index; }

private:
    UT_Command* add();
    UT_Command* remove();

    CPenStyle m_style;
    CPenStyleList* m_list;
    CPenStyleEditorIntr* m_editor;
    enCommandListType m_kind;
    int m_index;
    GUT_CommandContext m_context;
};
