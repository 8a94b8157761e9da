#pragma once
// An undo mark of the select tool's edits, closed with its label however the
// scope ends (marks do not nest: one edit, one mark).

#include "core/commands/UT_UndoRedoManager.h"
#include "core/strings/UT_String.h"

#include <utility>

class DT_UndoMarkScope {
public:
    DT_UndoMarkScope(UT_UndoRedoManager* undo, UT_String label) : m_undo(undo), m_label(std::move(label))
    {
        if (m_undo)
            m_undo->OpenUndoMark();
    }
    ~DT_UndoMarkScope()
    {
        if (m_undo)
            m_undo->CloseUndoMark(m_label);
    }
    DT_UndoMarkScope(const DT_UndoMarkScope&) = delete;
    DT_UndoMarkScope& operator=(const DT_UndoMarkScope&) = delete;

private:
    UT_UndoRedoManager* m_undo;
    UT_String m_label;
};
