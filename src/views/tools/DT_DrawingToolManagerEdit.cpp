// The Edit menu while the drawing view works: cut, copy, paste, delete,
// select all, deselect and smooth. The manager does not know what a
// selection is: it finds the tool that owns one (feature 8) and supports the
// command, lets it write its selection into a stream or read one back, and
// moves the stream to and from the system clipboard. The text tool's text
// goes through the text access as plain text.
#include "core/platform/PL_Clipboard.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "drawtools/text/DT_TextAccess.h"
#include "gui/commands/GUT_CmdUI.h"
#include "vector/drawing/GR_DrawingObj.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

#include <exception>

namespace {

// Carries out the edit commands on the drawing and sets the enabled state and label of their menu
// items. A command looks up its tool by feature when it is called, so a handler copes with finding
// none. Copying runs from the tool through a store into a memory file and on to the clipboard;
// pasting runs the same path backwards, and only a successful read marks the drawing modified.
// Cutting is a copy followed by a delete, in that order. Where the selection's tool does not take
// cut, copy or paste, the command falls through to the text access if the text tool is current.
UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("DT_DrawingToolManager", text)); }

// The palettes and scene the stream's colours are named in: those of the
// tool's render context.
void SetColourContext(CPersistentStore& store, const CDrawTool& tool)
{
    // A tool without graphics operations leaves the store's colour context as it was. The
    // const_cast only fits the palettes to the setter's parameter type.
    if (const CGraphicOps* ops = tool.GetCurrentGrOps())
        store.SetColorContext(const_cast<CM_PaletteList*>(ops->GetPalettes()), ops->GetSceneId());
}

// Callers may pass the result of GetDrawingObj() unchecked: the dynamic_cast yields null for a
// null object as well as for one that is not a drawing, and both are ignored.
void markDrawingModified(CPersistentObjBase* object)
{
    if (auto* drawing = dynamic_cast<GR_DrawingObj*>(object))
        drawing->UpdateModificationFlags();
}

bool ClipboardHas(const UT_String& format) { return PL_Clipboard::IsDataAvailable(format); }

} // namespace

// Pasting and the menu state look the clipboard entry up by this exact name. Copying does not
// write under it directly but under the name the tool returns from GetClipboardFormat().
UT_String DT_DrawingToolManager::StudioVectorFormat() { return UT_String("Vorl Zask Studio Vector"); }
UT_String DT_DrawingToolManager::TextFormat() { return UT_String("text/plain"); }

// ---------------------------------------------------------------- helpers

bool DT_DrawingToolManager::copySelection()
{
    // Returns true only when the selection is really on the clipboard, which cut() relies on
    // before it deletes anything.
    CDrawTool* tool = GetToolForFeature(CDrawTool::kOwnsSelection);
    if (!tool || !tool->IsSupportingFeature(CDrawTool::kClipboard) || !tool->SelectionExist())
        return false;
    const UT_String format = tool->GetClipboardFormat();
    DB_MemFile file;
    try {
        // The store lives only inside the try block, so it is destroyed before the file is reset
        // and handed to the clipboard. The colour context is set before the tool writes, since the
        // colours are named in it.
        CPersistentStore store(&file, true);
        SetColourContext(store, *tool);
        tool->SerializeToStore(store);
    } catch (const std::exception&) {
        // A selection that could not be written never reaches the clipboard.
        return false;
    }
    file.Reset();
    // Taken only when the clipboard now offers the entry.
    return PL_Clipboard::SetData(file, format) && PL_Clipboard::IsDataAvailable(format);
}

// Reads one clipboard entry into the tool and tells whether anything was added. A missing entry, a
// failed fetch and a refused stream all give false, and then the drawing is neither marked
// modified nor redrawn.
bool DT_DrawingToolManager::pasteFormat(CDrawTool& tool, const UT_String& format, int version)
{
    if (!ClipboardHas(format))
        return false;
    DB_MemFile file;
    if (!PL_Clipboard::GetData(file, format))
        return false;
    file.Reset();
    bool added = false;
    {
        CPersistentStore store(&file, true);
        // Zero means that no version is forced on the store. paste() passes 0 for the tool's own
        // format and 51 for the studio format, so only the second reaches SetFileVersion, and it
        // must do so before the tool starts reading.
        if (version)
            store.SetFileVersion(version);
        SetColourContext(store, tool);
        // Entries come from other programs: the tool reads a stream whole
        // before it changes anything and refuses damage by raising.
        try {
            added = tool.AddFromStore(store);
        } catch (const std::exception&) {
            added = false;
        }
    }
    // This runs after the inner block has ended, so the store is gone before the drawing is marked
    // and the view redrawn.
    if (added) {
        markDrawingModified(GetDrawingObj());
        InvalidateView();
    }
    return added;
}

bool DT_DrawingToolManager::IsClipboardDataAvailable() const
{
    const CDrawTool* tool = GetToolForFeature(CDrawTool::kOwnsSelection);
    // Either format is enough, matching the two attempts in paste(). Without a tool only the
    // studio format is looked for.
    return (tool && ClipboardHas(tool->GetClipboardFormat())) || ClipboardHas(StudioVectorFormat());
}

void DT_DrawingToolManager::DeleteSelection(const UT_String& label)
{
    // The tool is looked up by the delete feature, not by selection ownership, so it can be a
    // different one from the tool that copySelection() used.
    CDrawTool* tool = GetToolForFeature(CDrawTool::kDelete);
    if (!tool || !tool->SelectionExist() || IsLocked())
        return;
    tool->DeleteSelection(label);
    // When the deletion was done by a tool other than the current one, the current tool is reset,
    // as the objects it was working with may have gone.
    if (tool != m_currentTool)
        ResetCurrentTool();
    if (CPersistentObjBase* drawing = GetDrawingObj()) {
        markDrawingModified(drawing);
        InvalidateView();
    }
}

// ---------------------------------------------------------------- cut, copy, paste

void DT_DrawingToolManager::copy()
{
    CDrawTool* tool = GetToolForFeature(CDrawTool::kOwnsSelection);
    // Copying changes nothing in the drawing, so unlike cut() this does not ask IsLocked().
    if (tool && tool->IsSupportingFeature(CDrawTool::kClipboard) && tool->SelectionExist()) {
        copySelection();
        return;
    }
    if (m_currentId == kText && m_currentTool && m_currentTool->SelectionExist())
        if (auto* context = dynamic_cast<DT_VectorToolContext*>(GetCurrentToolContext()))
            if (DT_TextAccess* text = context->GetCurrentTextAccess())
                text->Copy();
}

void DT_DrawingToolManager::cut()
{
    CDrawTool* tool = GetToolForFeature(CDrawTool::kOwnsSelection);
    // The lock is part of this condition, so a locked drawing skips the object branch and goes on
    // to the text test below.
    if (tool && tool->IsSupportingFeature(CDrawTool::kClipboard) && tool->SelectionExist() && !IsLocked()) {
        // Nothing is lost: the selection goes only once the clipboard holds it.
        if (!copySelection())
            return;
        DeleteSelection(Tr("Cut Object"));
        // Only a vector tool context has a paste offset map; for another kind of context, or none,
        // the cast gives null and the step is skipped.
        if (auto* context = dynamic_cast<DT_VectorToolContext*>(GetToolContext(1)))
            context->ClearPasteOffsetMap();
        InvalidateView();
        return;
    }
    if (m_currentId == kText && m_currentTool && m_currentTool->SelectionExist()) {
        if (auto* context = dynamic_cast<DT_VectorToolContext*>(GetCurrentToolContext()))
            if (DT_TextAccess* text = context->GetCurrentTextAccess())
                text->Cut();
        InvalidateView();
    }
}

void DT_DrawingToolManager::paste()
{
    CDrawTool* tool = GetToolForFeature(CDrawTool::kOwnsSelection);
    if (tool && tool->IsSupportingFeature(CDrawTool::kClipboard) && !IsLocked()) {
        // The result is not used: the second attempt is made whether or not this one added
        // something, so a clipboard holding both entries can add from both.
        pasteFormat(*tool, tool->GetClipboardFormat(), 0);
        // Then, independently, the studio's own format, read as version 51.
        pasteFormat(*tool, StudioVectorFormat(), 51);
        return;
    }
    if (m_currentId == kText) {
        if (auto* context = dynamic_cast<DT_VectorToolContext*>(GetCurrentToolContext()))
            if (DT_TextAccess* text = context->GetCurrentTextAccess())
                text->Paste();
        markDrawingModified(GetDrawingObj());
        InvalidateView();
    }
}

void DT_DrawingToolManager::updateCut(GUT_CmdUI* cmd)
{
    const CDrawTool* tool = GetToolForFeature(CDrawTool::kOwnsSelection);
    const bool selection = tool && tool->SelectionExist();
    // Cutting is off while editing textures and during playback. The lock counts only for the
    // object branch, as in cut().
    const bool enabled =
        m_currentId != kEditTexture && !m_playback &&
        ((tool && tool->IsSupportingFeature(CDrawTool::kClipboard) && selection && !IsLocked()) ||
         (m_currentId == kText && selection));
    cmd->SetEnabled(enabled);
    cmd->SetText(Tr("Cu&t Drawing Object"));
}

void DT_DrawingToolManager::updateCopy(GUT_CmdUI* cmd)
{
    const CDrawTool* tool = GetToolForFeature(CDrawTool::kOwnsSelection);
    const bool selection = tool && tool->SelectionExist();
    const bool enabled = !m_playback && ((tool && tool->IsSupportingFeature(CDrawTool::kClipboard) && selection) ||
                                         (m_currentId == kText && selection));
    cmd->SetEnabled(enabled);
    // The texture wording appears only while the item is enabled; a greyed item reads "Copy
    // Drawing Object" even in the texture tool.
    cmd->SetText(enabled && m_currentId == kEditTexture ? Tr("&Copy Texture mapping") : Tr("&Copy Drawing Object"));
}

void DT_DrawingToolManager::updatePaste(GUT_CmdUI* cmd)
{
    bool enabled = false;
    // Each kind of tool has its own test. Text needs plain text, the texture tool needs an entry
    // in its own format, so a studio vector entry alone does not enable it, and the other tools
    // accept either drawing format.
    if (m_currentId == kText) {
        enabled = ClipboardHas(TextFormat());
    } else if (m_currentId == kEditTexture) {
        enabled = m_currentTool && ClipboardHas(m_currentTool->GetClipboardFormat());
    } else {
        const CDrawTool* tool = GetToolForFeature(CDrawTool::kOwnsSelection);
        enabled = tool && tool->IsSupportingFeature(CDrawTool::kClipboard) && !IsLocked() && IsClipboardDataAvailable();
    }
    cmd->SetEnabled(enabled);
    cmd->SetText(Tr("&Paste Drawing Object"));
}

// ---------------------------------------------------------------- delete, select, smooth

void DT_DrawingToolManager::OnClear()
{
    CDrawTool* tool = GetToolForFeature(CDrawTool::kDelete);
    // DeleteSelection() makes the same checks but returns nothing. They are repeated here so that
    // ClearSelection() is not run when nothing could be deleted.
    if (!tool || !tool->SelectionExist() || IsLocked())
        return;
    DeleteSelection(Tr("&Delete Object"));
    ClearSelection(false);
}

void DT_DrawingToolManager::OnUpdateClear(GUT_CmdUI* cmd)
{
    const CDrawTool* tool = GetToolForFeature(CDrawTool::kDelete);
    // The context stays null when there is no tool, which lets the condition below test everything
    // in one expression.
    const DT_ToolContext* context = tool ? tool->GetCurrentToolContext() : nullptr;
    const bool enabled = tool && tool->SelectionExist() && context && context->GetDrawingObj() && !m_playback;
    cmd->SetEnabled(enabled);
    cmd->SetText(enabled ? Tr("&Delete Drawing Object") : Tr("&Delete"));
}

void DT_DrawingToolManager::selectAll()
{
    if (!m_view)
        return;
    if (GetDrawingObj()) {
        // The selection is initialised before the tool is looked up, so the lookup sees the state
        // that InitSelection() leaves. The view is redrawn even if no tool is found, because that
        // step has already run.
        InitSelection();
        if (CDrawTool* tool = GetToolForFeature(CDrawTool::kOwnsSelection)) {
            ResetOverridedToolIfNeeded();
            tool->SelectAll();
        }
        InvalidateView();
    }
}

void DT_DrawingToolManager::updateSelectAll(GUT_CmdUI* cmd)
{
    const CDrawTool* tool = GetToolForFeature(CDrawTool::kOwnsSelection);
    const DT_ToolContext* context = tool ? tool->GetCurrentToolContext() : nullptr;
    cmd->SetEnabled(context && context->GetDrawingObj());
}

void DT_DrawingToolManager::deselect()
{
    CDrawTool* tool = GetToolForFeature(CDrawTool::kOwnsSelection);
    if (!tool)
        return;
    // Emptying comes second so that it has the last word over anything RestoreSelection() puts
    // back.
    RestoreSelection();
    tool->SetEmptySelection();
    InvalidateView();
}

void DT_DrawingToolManager::updateDeselect(GUT_CmdUI* cmd) { cmd->SetEnabled(!IsSelectionEmpty()); }

void DT_DrawingToolManager::OnCommandSmoothSelection()
{
    CDrawTool* tool = GetToolForFeature(CDrawTool::kOwnsSelection);
    // The menu item also asks for an existing selection; the command itself leaves an empty one to
    // the tool.
    if (tool && tool->IsSupportingFeature(CDrawTool::kSmooth) && !IsLocked())
        tool->SmoothSelection();
}

void DT_DrawingToolManager::OnUpdateCommandSmoothSelection(GUT_CmdUI* cmd)
{
    const CDrawTool* tool = GetToolForFeature(CDrawTool::kOwnsSelection);
    cmd->SetEnabled(tool && tool->SelectionExist() && tool->IsSupportingFeature(CDrawTool::kSmooth) && !IsLocked());
}
