/*
 * Edits a sound element's cells on a private copy and swaps the result in as an undoable command.
 * EditProperties fills m_cells and m_streamed from the level and gives the dialog the address of
 * the cells. After OK, Execute puts them into the level and returns a command of the same class
 * that carries the previous state. The buffers belong to whoever holds the cells, so a hand-over
 * must empty m_cells. The level is looked up through m_iterator each time, which is why
 * RestoreContext ties the iterator to the scene again.
 */
#include "media/editor/MMX_EditSoundLevelCmd.h"

#include "core/base/UT_Progress.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/sound/SE_SoundBuffer.h"
#include "media/editor/SE_SoundElementEditorDlg.h"
#include "media/editor/SE_SoundLevelEditorDlgIntr.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>

MMX_EditSoundLevelCmd::MMX_EditSoundLevelCmd(CAnimationSetObj* project, const AS_CellIterator& iterator,
                                             const AS_DopeSheetId& scene)
    : m_project(project), m_iterator(iterator), m_context(scene)
{
}

MMX_EditSoundLevelCmd::MMX_EditSoundLevelCmd(CAnimationSetObj* project, const AS_CellIterator& iterator,
                                             const std::vector<AS_DopeSheetSoundCell>& cells, bool streamed,
                                             const AS_DopeSheetId& scene)
    : m_project(project), m_iterator(iterator), m_cells(cells), m_streamed(streamed), m_context(scene)
{
}

MMX_EditSoundLevelCmd::~MMX_EditSoundLevelCmd() { releaseCells(); }

void MMX_EditSoundLevelCmd::releaseCells()
{
    // The buffers must be deleted before the cells that point to them go. Clearing the list also
    // lets this run again, as it does when the destructor follows EditProperties, without deleting
    // a buffer twice.
    for (AS_DopeSheetSoundCell& cell : m_cells)
        delete cell.GetSoundBuffer();
    m_cells.clear();
}

AS_SoundLevel* MMX_EditSoundLevelCmd::soundLevel() const
{
    // Null when the iterator has no level or one of another type; EditProperties and Execute both
    // test for it before going on.
    return dynamic_cast<AS_SoundLevel*>(m_iterator.GetCurrentSoundLevelPtr());
}

bool MMX_EditSoundLevelCmd::sameAs(const AS_SoundLevel& level) const
{
    // Compares the cells pairwise in order, so the same sounds in another order count as a change.
    const std::vector<AS_DopeSheetSoundCell>& theirs = level.GetCells();
    // Equal sizes are needed before the loop, which uses one index for both lists. The streamed
    // flag is compared with the level's enabled flag, where Execute stores it.
    if (theirs.size() != m_cells.size() || level.IsEnabled() != m_streamed)
        return false;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const AS_DopeSheetSoundCell& a = m_cells[i];
        const AS_DopeSheetSoundCell& b = theirs[i];
        SE_SoundBufferDesc da, db;
        const bool placedA = a.GetProperties(&da), placedB = b.GetProperties(&db);
        // The sound data is compared by address: two separate objects with equal samples count as
        // different.
        if (placedA != placedB || !(da == db) || a.GetSoundData().get() != b.GetSoundData().get() ||
            a.GetSoundName() != b.GetSoundName() || a.GetMouths() != b.GetMouths() ||
            a.GetMouthNames() != b.GetMouthNames() || a.GetLipSyncValidFlag() != b.GetLipSyncValidFlag() ||
            a.InLipSyncMode() != b.InLipSyncMode())
            return false;
    }
    return true;
}

bool MMX_EditSoundLevelCmd::EditProperties(unsigned long barColour)
{
    // Sounds play from the scene; the editor plays its own copy.
    if (SE_SoundPlayerManagerAbstract::m_impl)
        SE_SoundPlayerManagerAbstract::m_impl->PlayerStopAll();
    AS_SoundLevel* level = soundLevel();
    if (!level)
        return false;
    // A repeated call starts again from the level, so the buffers of an earlier, unused copy are
    // freed first.
    releaseCells();
    level->GetSoundCellList(m_cells);
    m_streamed = level->IsEnabled();

    bool allShown = true;
    for (AS_DopeSheetSoundCell& cell : m_cells) {
        SE_SoundBufferIntrf* buffer = cell.GetSoundBuffer();
        if (!buffer)
            continue;
        try {
            buffer->ComputeFormat();
        } catch (const std::exception&) {
            // An undecodable sound is drawn as flat lines; the editor still opens.
        }
        // One buffer that cannot be displayed is enough to turn this false; cells without a buffer
        // were skipped and have no say.
        allShown = allShown && buffer->IsDisplayable();
    }
    if (!allShown) {
        UT_Progress* progress = getProgressWnd();
        if (progress) {
            progress->setCaption(UT_String(QCoreApplication::translate("MMX_EditSoundLevelCmd", "Progress")));
            // Three cells give the range 0 to 2. The test for an empty list keeps the unsigned
            // size from wrapping round at 0 - 1.
            progress->SetRange(0, m_cells.empty() ? 0 : static_cast<unsigned>(m_cells.size() - 1), 1);
            progress->Show();
        }
        for (AS_DopeSheetSoundCell& cell : m_cells) {
            SE_SoundBufferIntrf* buffer = cell.GetSoundBuffer();
            // Checked again per cell, so overviews that already exist are not computed a second
            // time.
            if (buffer && !buffer->IsDisplayable()) {
                try {
                    buffer->ComputeWaveForm(progress);
                } catch (const std::exception&) {
                    // Left without overview: flat lines.
                }
            }
        }
        if (progress)
            progress->Hide();
    }

    auto* dialog = dynamic_cast<SE_SoundLevelEditorDlgIntr*>(getDialog());
    if (!dialog)
        return false;
    dialog->SetPars(&m_cells, m_streamed, AS_SoundLevel::GetFrameRate(), barColour);
    // After Cancel the edited cells stay in this command until the next EditProperties or the
    // destructor frees them; the level still has its own.
    if (dialog->Exec() != 1)
        return false;
    // OK on an unchanged copy would record an undo step that does nothing.
    return !sameAs(*level);
}

UT_Command* MMX_EditSoundLevelCmd::Execute()
{
    AS_SoundLevel* level = soundLevel();
    if (!level) {
        SetChangedNothing(true);
        return nullptr;
    }
    std::vector<AS_DopeSheetSoundCell> before;
    // The old cells and flag must be taken before the two setters below, or the inverse would hold
    // the new state and undo would change nothing.
    level->GetSoundCellList(before);
    auto* inverse = new MMX_EditSoundLevelCmd(m_project, m_iterator, before, level->IsEnabled(), m_context.GetSceneId());
    level->SetSoundCellList(m_cells);
    level->SetEnabled(m_streamed);
    // The element owns the buffers now.
    m_cells.clear();
    // Without a project or a proxy the cells are still installed, but no timing change is
    // announced.
    if (m_project)
        if (AS_DopeSheetNotifProxy* proxy = m_project->GetDopeSheetNotifProxy())
            proxy->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, m_iterator);
    return inverse;
}

size_t MMX_EditSoundLevelCmd::GetSize() const
{
    // Counts the cells held now, so it drops to 0 once Execute has handed them over. A negative
    // cell size counts as 0; cast directly, -1 would become a huge number.
    size_t size = 0;
    for (const AS_DopeSheetSoundCell& cell : m_cells)
        size += static_cast<size_t>(std::max(cell.GetSize(), 0L));
    return size;
}

void MMX_EditSoundLevelCmd::RestoreContext()
{
    m_context.Restore();
    if (!m_project)
        return;
    // The scene is found again by its id and not by a kept pointer. If the id no longer leads to a
    // scene, the iterator stays as it was.
    if (CDopeSheetObj* scene = m_project->GetDopeSheet(m_context.GetSceneId()))
        m_iterator.InitializeOnlyCompOrder(scene, scene->GetSPCompositionOrder());
}

std::unique_ptr<SE_SoundLevelEditorDlg> MMX_SoundLevelEditing::CreateEditorDialog(QWidget* parent)
{
    return std::make_unique<SE_SoundElementEditorDlg>(parent);
}

std::unique_ptr<SE_EditSoundLevelCmd> MMX_SoundLevelEditing::CreateEditCommand(CAnimationSetObj* project,
                                                                             const AS_CellIterator& iterator,
                                                                             const AS_DopeSheetId& scene)
{
    // This constructor leaves the cell list empty, so EditProperties has to run before Execute.
    return std::make_unique<MMX_EditSoundLevelCmd>(project, iterator, scene);
}
