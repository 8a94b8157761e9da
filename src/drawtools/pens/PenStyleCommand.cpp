/*
 * Carries out pen changes so that they can be undone. Each command first copies the state it is
 * about to change into an inverse command, then makes the change, tells those who listen, and
 * returns the inverse. Pen commands update both the list entry and the pen in force and notify the
 * global pen observers, while list commands insert or remove an entry and tell the panel. A null
 * result means that nothing was changed.
 */
#include "drawtools/pens/PenStyleCommand.h"

#include "drawtools/pens/CPenStyleEditorIntr.h"

namespace {

// The list's pen at index, or null when index names no entry.
CPenStyle* ListPen(CPenStyleList* list, int index)
{
    // The sign is tested before the cast, because -1 would turn into a huge unsigned index.
    return list && index >= 0 ? list->At(static_cast<unsigned>(index)) : nullptr;
}

// The sizes, smoothing and tip an edit hands over; the minimum follows the
// pressure switch of the pen handed over.
void TakeShape(CPenStyle& target, const CPenStyle& from)
{
    // Name and colour are not taken over here; edit sets the name itself, and only on the pen in
    // force.
    target.SetMaxSize(from.GetMaxSize());
    target.SetMinSize(from.GetEffectiveMinSize());
    target.SetSmoothing(from.GetSmoothing());
    target.SetShape(from.GetShape());
}

void Notify(int32_t kind, int32_t status)
{
    OB_PenStyleUpdateData data;
    data.kind = kind;
    data.value1 = status;
    GR_GlobalPenStyleObservable().UpdateAllObserver(nullptr, data);
}

} // namespace

PenStyleCommand::PenStyleCommand(const CPenStyle& style, CPenStyleList* list, enCommandPenType kind, int index,
                                 const AS_DopeSheetId& scene, Status status)
    : m_style(style), m_list(list), m_kind(kind), m_index(index), m_context(scene), m_status(status)
{
}

PenStyleCommand::~PenStyleCommand() = default;

UT_Command* PenStyleCommand::Execute()
{
    switch (m_kind) {
    case kRename:
        return rename();
    case kEdit:
        return edit();
    }
    return nullptr;
}

void PenStyleCommand::RestoreContext() { m_context.Restore(); }

UT_Command* PenStyleCommand::rename()
{
    CPenStyle* entry = ListPen(m_list, m_index);
    CPenStyle* current = GR_GlobalPenStyleObservable().m_penInForce;
    // The list entry comes first, then the pen in force, then the command's own style. The inverse
    // copies it before any name is set: renaming Ink to Fine yields an inverse that carries Ink.
    const CPenStyle* old = entry ? entry : current;
    UT_Command* inverse =
        new PenStyleCommand(old ? *old : m_style, m_list, kRename, m_index, m_context.GetSceneId(), 0);
    if (entry) {
        entry->SetName(m_style.GetName());
        m_list->SetModified();
    }
    // The pen in force takes the name too, whether or not index names an entry; with index -1 it
    // is the only one renamed.
    if (current)
        current->SetName(m_style.GetName());
    Notify(OB_PenStyleUpdateData::PenRenamed, m_status);
    return inverse;
}

UT_Command* PenStyleCommand::edit()
{
    CPenStyle* entry = ListPen(m_list, m_index);
    CPenStyle* current = GR_GlobalPenStyleObservable().m_penInForce;
    // Only -1 selects the pen in force. If the chosen pen is missing, the inverse falls back on
    // m_style.
    const CPenStyle* old = m_index == -1 ? current : entry;
    CPenStyle previous = old ? *old : m_style;
    // The name an edit changes is the pen in force's: the inverse gives that
    // back, so that undo and redo both restore it.
    if (current)
        previous.SetName(current->GetName());
    UT_Command* inverse = new PenStyleCommand(previous, m_list, kEdit, m_index, m_context.GetSceneId(), 0);
    if (entry) {
        TakeShape(*entry, m_style);
        m_list->SetModified();
    }
    if (current) {
        TakeShape(*current, m_style);
        current->SetName(m_style.GetName());
    }
    // Sent after both pens have changed, so observers read the new values.
    Notify(OB_PenStyleUpdateData::PenChosen, m_status);
    return inverse;
}

EditPenListCommand::EditPenListCommand(const CPenStyle& style, CPenStyleList* list, CPenStyleEditorIntr* editor,
                                       enCommandListType kind, int index, const AS_DopeSheetId& scene)
    : m_style(style), m_list(list), m_editor(editor), m_kind(kind), m_index(index), m_context(scene)
{
}

EditPenListCommand::~EditPenListCommand() = default;

UT_Command* EditPenListCommand::Execute()
{
    if (!m_list)
        return nullptr;
    switch (m_kind) {
    case kAdd:
        return add();
    case kRemove:
        return remove();
    }
    return nullptr;
}

void EditPenListCommand::RestoreContext() { m_context.Restore(); }

UT_Command* EditPenListCommand::add()
{
    const int size = static_cast<int>(m_list->Size());
    // -1 becomes the real end position, so the panel and the inverse get a usable index. In a list
    // of 3 pens, 0 to 3 are accepted and 4 is refused.
    const int index = m_index == -1 ? size : m_index;
    if (index < 0 || index > size)
        return nullptr;
    UT_Command* inverse = new EditPenListCommand(m_style, m_list, m_editor, kRemove, index, m_context.GetSceneId());
    m_list->AddPen(m_style, static_cast<unsigned>(index));
    if (m_editor)
        m_editor->OnAddCommandExecute(m_style, index);
    return inverse;
}

UT_Command* EditPenListCommand::remove()
{
    const auto found = m_list->Find(m_style);
    // A pen that is not in the list: nothing to remove, nothing to undo.
    if (found == m_list->End())
        return nullptr;
    // The place comes from the search, not from m_index. Removing B from A, B, C gives 1, and the
    // inverse adds B at 1 again.
    const int index = static_cast<int>(found - m_list->Begin());
    // A copy, because the entry leaves the list below while the inverse and the pen style manager
    // still need its values.
    const CPenStyle removed = **found;
    UT_Command* inverse = new EditPenListCommand(removed, m_list, m_editor, kAdd, index, m_context.GetSceneId());
    m_list->RemovePen(static_cast<unsigned>(index));
    if (m_editor)
        m_editor->OnDeleteCommandExecute(index);
    GR_GlobalPenStyleManager().styleWasDelete(removed);
    return inverse;
}
