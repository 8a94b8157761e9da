#pragma once
// Media links as sprites: a media shown in more than one run (stretches of
// frames with one media sequence) becomes one sprite whose frames are the
// media's frames, written once and placed again in every run, its ratio the
// media frame shown. A media shown in a single run is flattened into the
// main timeline by the driver instead.
//
// The sprite's frames are rendered through the driver's own level list and
// rendering operations with the driver switched to the media's context
// (palettes, scene id, a fresh render data, no drawing view and not scene
// planning: levels are placed in the media's own field, so a sprite looks
// like the same media flattened) and switched back afterwards.
//
// A media without a palette list gets no sprite and nothing is placed for
// it; a media already being built into a sprite (one that reaches itself
// through its links) is never made a sprite again inside itself.

#include <map>
#include <set>

class AS_DopeSheetLevelObj;
class AS_MediaLinkLevelObj;
class AS_MediaObj;
class AS_MediaSequence;
class FL_FlashExport;
class FL_Info;
class FL_SizeReporter;
class flaFrame;
class flaMatrix;
class flaSprite;

class FL_ExportMedia {
public:
    FL_ExportMedia(FL_FlashExport& driver, FL_SizeReporter& sizeReporter);
    FL_ExportMedia(const FL_ExportMedia&) = delete;
    FL_ExportMedia& operator=(const FL_ExportMedia&) = delete;

    // Preparing pass: counts the runs in which each media is shown.
    void AddToSeenMediaLinkLevels(AS_MediaLinkLevelObj* level, unsigned frame);
    // True when the media shown at the frame was seen in more than one run.
    bool CanBeExportedAsSprite(AS_MediaLinkLevelObj* level, unsigned frame) const;
    // Builds the media's sprite on first use, then places it at depth.
    void ExportLevelAsSprite(flaFrame& movieFrame, unsigned frame, const FL_Info& entry, unsigned depth,
                             AS_MediaLinkLevelObj* level, unsigned costCode, const flaMatrix& matrix);

    // The runs counted for the media (0 when never seen).
    int GetSeenCount(const AS_MediaObj* media) const;
    // The sprite made for the media (null: none made, or none possible).
    const flaSprite* FindSprite(const AS_MediaObj* media) const;
    int GetSpriteCount() const { return int(m_sprites.size()); }

private:
    flaSprite* BuildSprite(AS_MediaSequence& sequence, unsigned costCode);

    std::map<const AS_MediaObj*, flaSprite*> m_sprites;
    FL_FlashExport& m_driver;
    FL_SizeReporter& m_sizeReporter;
    std::map<const AS_MediaObj*, int> m_seen;
    std::set<const AS_MediaObj*> m_building;
};

// Places the sprite at the depth with the matrix, the media frame the
// sequence shows at the frame as its ratio and the entry's colour transform.
void PlaceSpriteInFrame(flaSprite* sprite, flaFrame& movieFrame, unsigned depth, unsigned frame,
                        const flaMatrix& matrix, const AS_MediaSequence& sequence, const FL_Info& entry);
