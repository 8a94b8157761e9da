/*
 * Counts the runs of each media, then turns a media with several runs into one sprite that is
 * built once and placed many times. The counting pass must be complete before
 * CanBeExportedAsSprite is asked, as its answer depends on the totals. The first
 * ExportLevelAsSprite for a media calls BuildSprite, which borrows the driver, swaps its state for
 * the media's, renders frame by frame and puts the state back. Later calls find the stored result
 * and only place it.
 */
#include "swf/export/FL_ExportMedia.h"

#include "document/drawings/AS_CellIterator.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/media/AS_MediaObj.h"
#include "render/VL_View.h"
#include "render/scene/AS_DopeSheetRenderData.h"
#include "swf/export/FL_ExportDrawing.h"
#include "swf/export/FL_FlashExport.h"
#include "swf/export/FL_Info.h"
#include "swf/export/FL_SizeReporter.h"
#include "swf/flaSprite.h"

#include <memory>
#include <utility>

FL_ExportMedia::FL_ExportMedia(FL_FlashExport& driver, FL_SizeReporter& sizeReporter)
    : m_driver(driver), m_sizeReporter(sizeReporter)
{
}

// Meant to be called for successive frames, since a run is counted at its first frame only. One
// sequence on frames 0 to 4 and another of the same media on 10 to 14 give 1 at frame 0, no change
// on 1 to 4, and 2 at frame 10, where the previous frame holds a different sequence or none.
void FL_ExportMedia::AddToSeenMediaLinkLevels(AS_MediaLinkLevelObj* level, unsigned frame)
{
    if (!level)
        return;
    AS_MediaSequence* sequence = level->GetMediaSequenceUnderSeq(int(frame), 1);
    if (!sequence || !sequence->GetMediaObj())
        return;
    AS_MediaSequence* previous = frame > 0 ? level->GetMediaSequenceUnderSeq(int(frame) - 1, 1) : nullptr;
    // The first sighting counts as 1 even in the middle of a run; the sequence comparison matters
    // only for a media already in the map.
    const auto [it, inserted] = m_seen.emplace(sequence->GetMediaObj(), 1);
    if (!inserted && sequence != previous)
        ++it->second;
}

bool FL_ExportMedia::CanBeExportedAsSprite(AS_MediaLinkLevelObj* level, unsigned frame) const
{
    AS_MediaSequence* sequence = level ? level->GetMediaSequenceUnderSeq(int(frame), 1) : nullptr;
    const AS_MediaObj* media = sequence ? sequence->GetMediaObj() : nullptr;
    // A media still being built is refused whatever its count, which stops BuildSprite from
    // entering itself for the same media.
    if (!media || m_building.count(media))
        return false;
    const auto it = m_seen.find(media);
    return it != m_seen.end() && it->second > 1;
}

int FL_ExportMedia::GetSeenCount(const AS_MediaObj* media) const
{
    const auto it = m_seen.find(media);
    return it == m_seen.end() ? 0 : it->second;
}

// Null covers both a media never built and one whose build gave no sprite, as the map stores that
// null too.
const flaSprite* FL_ExportMedia::FindSprite(const AS_MediaObj* media) const
{
    const auto it = m_sprites.find(media);
    return it == m_sprites.end() ? nullptr : it->second;
}

// The sequence must have a media object, as it is used without a test; ExportLevelAsSprite checks
// it first. From the insertion into m_building on, every path reaches the restoring code at the
// end, so a new early return in between would leave the driver in the media's context.
flaSprite* FL_ExportMedia::BuildSprite(AS_MediaSequence& sequence, unsigned costCode)
{
    AS_MediaObj* media = sequence.GetMediaObj();
    CM_PaletteList* palettes = media->GetPaletteList();
    if (!palettes)
        return nullptr;
    m_building.insert(media);

    // The media's context for the whole sprite; the driver's comes back after.
    FL_ExportDrawing& drawings = m_driver.GetDrawingExporter();
    const CM_PaletteList* savedPalettes = drawings.GetPalette();
    const AS_DopeSheetId savedScene = drawings.GetDopeSheetId();
    drawings.SetColorContext(*palettes, media->GetDopeSheetId());
    // The saved state lives in locals, so a sprite built inside another one hands back the state
    // of the sprite around it.
    std::unique_ptr<AS_DopeSheetRenderData> savedData = std::exchange(m_driver.RenderData(),
                                                                      std::make_unique<AS_DopeSheetRenderData>());
    const bool savedPlanning = std::exchange(m_driver.ScenePlanning(), false);
    // Levels inside the sprite are placed in the media's own field, never
    // through the camera (the sprite's placement goes through it) nor through
    // a drawing view, whose zoom would shrink the media against the same
    // media flattened into the main timeline.
    std::unique_ptr<VL_DrawingView> savedView = std::exchange(m_driver.DrawingView(), nullptr);

    flaMovie& movie = m_driver.Movie();
    const unsigned item = m_sizeReporter.AddItem(sequence.GetName(), costCode);
    // The character id is taken before the frames are rendered, although the sprite joins the
    // movie only at the end.
    auto* sprite = new flaSprite(movie.GetNewCharacterId(), &movie);
    sprite->SetCostCode(item);
    m_sizeReporter.SetCostCodeOverride(item);

    // A negative length counts as 0 and gives a sprite without frames.
    const int length = std::max(0, media->GetLength());
    sprite->CreateFrames(length);
    // The sprite's levels are the media scene's own.
    FL_Info root;
    root.home = media->GetDopeSheetId();
    for (int i = 0; i < length; ++i) {
        flaFrame* spriteFrame = sprite->GetFrame(i);
        spriteFrame->SetCostCode(item);
        AS_DopeSheetRenderData data;
        data.SetPaletteList(palettes);
        data.SetSceneId(media->GetDopeSheetId());
        AS_DopeSheetCompositor compositor;
        compositor.m_includeSounds = true;
        AS_CellIterator it;
        // Without an iterator, or when the guard refuses entry, the data stays uncomposed and the
        // frame is still passed on to rendering.
        if (media->GetCellIterator(it)) {
            // A media reaching itself through its links is cut off here too.
            AS_MediaNestingGuard guard(media);
            if (guard.Entered()) {
                compositor.Compose(&data, it.GetCompositionOrder(), i, DopeSheetLevelId(-1), nullptr, false, false,
                                   false, false, VL_ViewType::CameraView);
                compositor.FlattenAndClipMediaList(&data);
            }
        }
        FL_Info::LevelList list;
        m_driver.AddLevels(list, data, unsigned(i), false, root, nullptr);
        // Depths start again at 1 in each sprite frame, independent of the depth the sprite itself
        // gets in the movie.
        unsigned depth = 1;
        // A failure ends the loop, not the function: the remaining frames stay as created, and the
        // context is still restored below.
        if (!m_driver.RenderLevels(*spriteFrame, unsigned(i), list, depth, item))
            break;
    }

    m_sizeReporter.ClearCostCodeOverride();
    m_driver.RenderData() = std::move(savedData);
    m_driver.ScenePlanning() = savedPlanning;
    m_driver.DrawingView() = std::move(savedView);
    if (savedPalettes)
        drawings.SetColorContext(*savedPalettes, savedScene);
    m_building.erase(media);
    // Added after its frames are rendered, so characters that rendering adds to the movie come
    // before the sprite that uses them.
    movie.AddNewCharacter(sprite);
    return sprite;
}

void FL_ExportMedia::ExportLevelAsSprite(flaFrame& movieFrame, unsigned frame, const FL_Info& entry, unsigned depth,
                                         AS_MediaLinkLevelObj* level, unsigned costCode, const flaMatrix& matrix)
{
    AS_MediaSequence* sequence = level ? level->GetMediaSequenceUnderSeq(int(frame), 1) : nullptr;
    AS_MediaObj* media = sequence ? sequence->GetMediaObj() : nullptr;
    if (!media)
        return;
    auto it = m_sprites.find(media);
    // The build result is stored even when null, so a media without palettes is not tried again on
    // each frame. The cost code counts only for this first build; later placements leave the
    // sprite's item as it is.
    if (it == m_sprites.end())
        it = m_sprites.emplace(media, BuildSprite(*sequence, costCode)).first;
    // No palettes, no sprite: nothing is placed rather than a missing character.
    if (it->second)
        PlaceSpriteInFrame(it->second, movieFrame, depth, frame, matrix, *sequence, entry);
}

void PlaceSpriteInFrame(flaSprite* sprite, flaFrame& movieFrame, unsigned depth, unsigned frame,
                        const flaMatrix& matrix, const AS_MediaSequence& sequence, const FL_Info& entry)
{
    if (!sprite)
        return;
    // The media frame becomes the placement's ratio. When the sequence cannot convert the frame,
    // the value is set back to 0, the media's first frame, whatever the call left in it.
    int mediaFrame = 0;
    if (!sequence.ConvertLevelIndexToLinkIndex(int(frame), mediaFrame))
        mediaFrame = 0;
    flaCharacterInfo info(sprite, int(depth), matrix, mediaFrame);
    info.SetColorTransform(entry.GetFlaColorTransform());
    movieFrame.PlaceNewCharacterInFrame(info);
}
