#pragma once

#include "core/commands/UT_UndoRedoManager.h"
#include "core/strings/UT_String.h"

#include <memory>
#include <utility>

// Gathers every inverse recorded while it lives into one undo step under its
// label, so side effects of an edit (colours a paste brings back) are undone
// with it. Inside a step already open it records into that one and closes
// nothing. A step that gathered nothing records nothing.
class UT_UndoStep {
public:
    UT_UndoStep(UT_UndoRedoManager* undo, UT_String label)
        : m_undo(undo && !undo->IsUndoMarkOpen() ? undo : nullptr)
        , m_label(std::move(label))
    {
        if (m_undo)
            m_undo->OpenUndoMark();
    }
    ~UT_UndoStep()
    {
        if (m_undo && m_undo->IsUndoMarkOpen())
            m_undo->CloseUndoMark(m_label);
    }
    // Runs back everything gathered so far and records nothing: an edit that
    // failed half way leaves the document as it found it.
    void Abandon()
    {
        if (m_undo && m_undo->IsUndoMarkOpen())
            if (std::unique_ptr<UT_Command> gathered = m_undo->ReleaseUndoMark())
                delete gathered->Execute();
        m_undo = nullptr;
    }
    UT_UndoStep(const UT_UndoStep&) = delete;
    UT_UndoStep& operator=(const UT_UndoStep&) = delete;

private:
    UT_UndoRedoManager* m_undo;
    UT_String m_label;
};
