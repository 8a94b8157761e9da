/*
 * Moves commands between an undo and a redo list: running one yields the command for the opposite
 * list. New inverses enter through AddUndo, which gathers them in the open mark or passes them to
 * AddUndoToList, where the limits apply and the redo list is emptied. The saved state is kept as
 * an undo count, so dropping old entries has to shift the markers too. One listener serves all
 * managers, and a living ChangeHold delays it.
 */
#include "core/commands/UT_UndoRedoManager.h"

#include <algorithm>
#include <utility>

namespace {
std::function<void()>& Listener()
{
    static std::function<void()> listener;
    return listener;
}
} // namespace

void UT_UndoRedoManager::SetChangeListener(std::function<void()> listener) { Listener() = std::move(listener); }

namespace {
// Shared by all managers. Two nested holds with three changes inside them give one listener call,
// when the last hold ends.
int s_holds = 0;
bool s_heldChange = false;
} // namespace

void UT_UndoRedoManager::changed() const
{
    if (s_holds > 0) {
        s_heldChange = true;
        return;
    }
    if (const std::function<void()>& listener = Listener())
        listener();
}

UT_UndoRedoManager::ChangeHold::ChangeHold() { ++s_holds; }

UT_UndoRedoManager::ChangeHold::~ChangeHold()
{
    if (--s_holds > 0 || !s_heldChange)
        return;
    s_heldChange = false;
    if (const std::function<void()>& listener = Listener())
        listener();
}

UT_UndoRedoManager::~UT_UndoRedoManager()
{
    delete m_mark;
    m_redo.clear();
    m_undo.clear();
}

bool UT_UndoRedoManager::ExecuteCommand(UT_Command* command, const UT_String& label)
{
    if (!command)
        return false;
    command->SetChangedNothing(false);
    UT_Command* inverse = command->Execute();
    if (inverse) {
        AddUndo(inverse, label);
        return true;
    }
    if (!command->ChangedNothing()) {
        // Changed the document and cannot be undone: older steps no longer apply.
        ClearUndoList();
        m_redo.clear();
        changed();
    }
    return false;
}

void UT_UndoRedoManager::AddUndo(UT_Command* command, const UT_String& label)
{
    if (!command)
        return;
    // Gathering into a mark leaves both lists as they are; the redo list is emptied once
    // CloseUndoMark passes a filled group on.
    if (m_mark)
        m_mark->AddCommand(command);
    else
        AddUndoToList(command, label);
}

void UT_UndoRedoManager::AddUndo(std::unique_ptr<UT_Command> command, const UT_String& label)
{
    AddUndo(command.release(), label);
}

void UT_UndoRedoManager::AddUndoToList(UT_Command* command, const UT_String& label)
{
    if (!command)
        return;
    Entry entry(SmPtr<UT_Command>(command), label);
    const size_t size = command->GetSize();
    m_totalSize += size;

    bool clipped = false;
    // Tested before the new entry joins: with the default limit, 1001 entries lose 200 and the
    // push makes 802.
    if (m_undo.size() > m_maxEntries && m_maxEntries / 5 != 0) {
        ClipUndo(m_maxEntries / 5);
        clipped = true;
    }
    // The new entry is not in the list yet, so it cannot be clipped itself. If it and 13 older
    // ones hold 1,500,000 bytes each, the total is 21,000,000 and the oldest three go: the third
    // takes sum to 4,500,000, past 4,000,000.
    if (m_totalSize > m_maxBytes) {
        const size_t limit = m_maxBytes / 5;
        size_t count = 0;
        size_t sum = 0;
        for (const Entry& e : m_undo) {
            ++count;
            sum += e.first->GetSize();
            if (sum > limit)
                break;
        }
        ClipUndo(count);
        clipped = true;
    }
    if (clipped)
        m_totalSize += size; // the recomputed total left the new entry out

    // A marker above the count names a state reachable only through the redo list, emptied below.
    // Saved at 5, undone to 3, then two new commands: the count is 5 again with other content, so
    // the marker must be -1 by then.
    const int64_t count = static_cast<int64_t>(m_undo.size());
    if (m_documentMarker > count)
        m_documentMarker = -1;
    if (m_templatesMarker > count)
        m_templatesMarker = -1;

    m_undo.push_back(std::move(entry));
    m_redo.clear();
    changed();
}

void UT_UndoRedoManager::OpenUndoMark()
{
    delete m_mark;
    m_mark = new UT_ComplexCommand();
}

void UT_UndoRedoManager::CloseUndoMark(const UT_String& label, UT_Command* update)
{
    std::unique_ptr<UT_Command> updateOwner(update);
    std::unique_ptr<UT_ComplexCommand> mark(m_mark);
    m_mark = nullptr;
    if (!mark || mark->IsEmpty())
        return; // nothing recorded; the update command goes with the mark
    if (updateOwner)
        mark->SetUpdateCommand(updateOwner.release());
    AddUndoToList(mark.release(), label);
}

void UT_UndoRedoManager::CancelUndoMark()
{
    delete m_mark;
    m_mark = nullptr;
}

std::unique_ptr<UT_Command> UT_UndoRedoManager::ReleaseUndoMark()
{
    std::unique_ptr<UT_Command> mark(m_mark);
    m_mark = nullptr;
    return mark;
}

bool UT_UndoRedoManager::step(std::vector<Entry>& from, std::vector<Entry>& to)
{
    if (from.empty())
        return false;
    // The entry leaves its list before it runs, and the result goes straight to the other list
    // under the same label; going through AddUndoToList would empty the redo list during a redo.
    Entry entry = std::move(from.back());
    from.pop_back();
    UT_Command* command = entry.first.get();
    command->RestoreContext();
    command->SetChangedNothing(false);
    struct Replaying {
        int& depth;
        explicit Replaying(int& d) : depth(d) { ++depth; }
        ~Replaying() { --depth; }
    };
    std::unique_ptr<UT_Command> result;
    {
        const Replaying replaying(m_replaying);
        result.reset(command->Execute());
    }
    if (result) {
        to.emplace_back(SmPtr<UT_Command>(result.release()), entry.second);
    } else if (!command->ChangedNothing()) {
        to.clear();
        ClipUndo(0);
    }
    changed();
    return true; // entry (and its command) released here
}

bool UT_UndoRedoManager::Undo() { return step(m_undo, m_redo); }

bool UT_UndoRedoManager::Redo() { return step(m_redo, m_undo); }

UT_String UT_UndoRedoManager::GetUndoLabel() const { return m_undo.empty() ? UT_String() : m_undo.back().second; }

UT_String UT_UndoRedoManager::GetRedoLabel() const { return m_redo.empty() ? UT_String() : m_redo.back().second; }

void UT_UndoRedoManager::lowerMarker(int32_t& marker, size_t n)
{
    // A negative marker never equals a count; keep it at -1 rather than let
    // repeated clips run it towards overflow.
    const int64_t lowered = static_cast<int64_t>(marker) - static_cast<int64_t>(std::min<size_t>(n, INT32_MAX));
    // With 200 entries dropped, marker 900 becomes 700, 200 becomes 0 (saved state at the list's
    // bottom) and 150 becomes -1, its state being out of reach.
    marker = lowered < 0 ? -1 : static_cast<int32_t>(lowered);
}

void UT_UndoRedoManager::ClipUndo(size_t n)
{
    n = std::min(n, m_undo.size());
    m_undo.erase(m_undo.begin(), m_undo.begin() + static_cast<std::ptrdiff_t>(n));
    m_totalSize = 0;
    for (const Entry& e : m_undo)
        m_totalSize += e.first->GetSize();
    lowerMarker(m_documentMarker, n);
    lowerMarker(m_templatesMarker, n);
    changed();
}

void UT_UndoRedoManager::ClearUndoList()
{
    ClipUndo(m_undo.size());
    // The clip alone is not enough: a marker equal to the count would drop to 0 and match the
    // empty list, which would then read as saved.
    m_documentMarker = -1;
    m_templatesMarker = -1;
}

void UT_UndoRedoManager::ClearAll()
{
    ClearUndoList();
    m_redo.clear();
    changed();
}

void UT_UndoRedoManager::SetAnimationSetUnmodifiedMarker()
{
    m_documentMarker = static_cast<int32_t>(m_undo.size());
    changed();
}

void UT_UndoRedoManager::SetGlobalTemplatesUnmodifiedMarker()
{
    m_templatesMarker = static_cast<int32_t>(m_undo.size());
    changed();
}

bool UT_UndoRedoManager::IsModified(bool templatesOnly) const
{
    const int64_t count = static_cast<int64_t>(m_undo.size());
    // Tested first because a difference here counts for both questions. With count 4, templates
    // marker 4 and document marker 2, the result is false for templatesOnly and true otherwise.
    if (count != m_templatesMarker)
        return true;
    if (templatesOnly)
        return false;
    return count != m_documentMarker;
}
