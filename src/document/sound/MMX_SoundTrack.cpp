/*
 * Collects the sound clips of a range of scenes into one column and hands out players, both
 * through the installed player manager. The static functions of MMX_SoundTrackExporter and
 * MMX_SoundPlayer forward to that manager and cover the case where there is none. The manager's
 * DoExport walks the scenes in order and calls BuildSoundTrackForOneScene with a shift that places
 * each scene after the frames already exported.
 */
#include "document/sound/MMX_SoundTrack.h"

#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "document/sound/AS_SoundLevel.h"

#include <algorithm>

MMX_SoundTrackIteratorBase::~MMX_SoundTrackIteratorBase() = default;
MMX_FrameTrackDataIterator::~MMX_FrameTrackDataIterator() = default;
MMX_SoundTrackDataIterator::~MMX_SoundTrackDataIterator() = default;
MMX_SoundPlayer::~MMX_SoundPlayer() = default;

// A manager that throws or returns null must not delete the iterator itself, because it is deleted
// here in both cases. A null iterator yields null without asking the manager.
MMX_SoundPlayer* MMX_SoundPlayer::CreateSoundPlayer(SE_SoundDataIteratorInterface* iterator)
{
    SE_SoundPlayerManagerAbstract* manager = SE_SoundPlayerManagerAbstract::m_impl;
    MMX_SoundPlayer* player = nullptr;
    try {
        player = manager && iterator ? manager->CreateSoundPlayer(iterator) : nullptr;
    } catch (...) {
        delete iterator;
        throw;
    }
    if (!player)
        delete iterator;
    return player;
}

void MMX_SoundTrackExporter::BuildSoundTrackForOneScene(AS_CellIterator& iterator, int shift, AS_SoundCol& column)
{
    if (SE_SoundPlayerManagerAbstract* manager = SE_SoundPlayerManagerAbstract::m_impl)
        manager->BuildSoundTrackForOneScene(iterator, shift, column);
}

void MMX_SoundTrackExporter::DoExport(const AS_SceneExportIterator& range, AS_SoundCol& sounds)
{
    // Cleared before the manager is looked up, so old clips do not survive when there is none.
    sounds.clear();
    if (SE_SoundPlayerManagerAbstract* manager = SE_SoundPlayerManagerAbstract::m_impl)
        manager->DoExport(range, sounds);
}

// ---- the player manager's track services ----

void SE_SoundPlayerManagerAbstract::DoExport(const AS_SceneExportIterator& range, AS_SoundCol& sounds)
{
    sounds.clear();
    try {
        AS_SceneExportIterator walk(range);
        AS_CellIterator it;
        int done = 0; // exported frames of the scenes before this one
        while (walk.GetNextIterator(it)) {
            const std::vector<int> chosen = walk.GetExportRange(it);
            const int first = chosen.empty() ? it.GetTopFrame() : chosen.front();
            const int count = chosen.empty() ? it.GetBottomFrame() - it.GetTopFrame() + 1 : int(chosen.size());
            // The first exported frame lands on frame done. If 10 frames came before and this
            // scene exports from frame 5, the shift is 10 - 5 = 5, and a clip at frame 5 moves to
            // frame 10.
            BuildSoundTrackForOneScene(it, done - first, sounds);
            // A negative count must not pull the following scenes back over this one.
            done += std::max(count, 0);
        }
    } catch (...) {
        sounds.clear();
        throw;
    }
}

void SE_SoundPlayerManagerAbstract::BuildSoundTrackForOneScene(AS_CellIterator& iterator, int shift,
                                                               AS_SoundCol& column)
{
    if (iterator.IsEmptySelection())
        return;
    const int top = iterator.GetTopFrame();
    const int bottom = iterator.GetBottomFrame();
    AS_CellIterator walk(iterator);
    if (!walk.FirstLevel())
        return;
    // Gathered apart from column, which may already hold shifted clips of earlier scenes that must
    // not be shifted again.
    AS_SoundCol found;
    AS_SoundUtil::AS_CollectSound(walk, true, true, found, 0);
    for (AS_SoundColElem& clip : found) {
        // A clip sounds over frames offset + start up to (not including) offset + end.
        const int first = clip.m_frameOffset + clip.m_startFrame;
        // A clip whose end is not past its start still counts as one frame: offset 10, start 0 and
        // end 0 cover frame 10.
        const int end = clip.m_frameOffset + std::max(clip.m_endFrame, clip.m_startFrame + 1);
        // bottom is inclusive and end exclusive, hence the different comparisons.
        if (first > bottom || end <= top)
            continue;
        // Start and end count from the offset, so moving the offset moves the whole clip.
        clip.m_frameOffset += shift;
        column.push_back(clip);
    }
}

MMX_FrameTrackDataIterator* SE_SoundPlayerManagerAbstract::CreateFrameTrackDataIterator(unsigned long, int, int, int)
{
    return nullptr;
}

MMX_SoundTrackDataIterator* SE_SoundPlayerManagerAbstract::CreateSoundTrackDataIterator(bool, unsigned long, int, int,
                                                                                        int)
{
    return nullptr;
}

// The default makes no player and leaves the iterator alone; MMX_SoundPlayer::CreateSoundPlayer
// then deletes it.
MMX_SoundPlayer* SE_SoundPlayerManagerAbstract::CreateSoundPlayer(SE_SoundDataIteratorInterface*) { return nullptr; }
