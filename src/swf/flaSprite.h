#pragma once
// A sprite (DefineSprite, a movie clip): a character of the root movie's
// dictionary with a timeline of its own. Its frames, display list and
// streamed soundtrack are its own; characters, sounds and unsupported
// features are always those of the root movie, also for sprites placed in
// sprites.

#include "swf/flaMovie.h"

class flaSprite : public flaCharacter, public flaMovie {
public:
    // An empty sprite for export: create its frames, fill them like movie
    // frames, then add it to the root with AddNewCharacter.
    flaSprite(int id, flaMovie* parent);
    // Reads the rest of a DefineSprite tag.
    flaSprite(int id, flaMovie* parent, flaRead& reader);
    ~flaSprite() override;

    bool IsSprite() const override { return true; }
    // Changes the placements inside the sprite, in every frame; not the
    // sprite's own placement in its parent.
    void SetTransformation(const flaMatrix& matrix) override;
    void DumpCharacterInFile(flaDump& dump) const override { DumpSpriteInFile(dump); }
    flaMovie* GetSpriteTimeline() const override { return const_cast<flaSprite*>(this); }

    flaCharacter* GetCharacter(int id) const override;
    flaSound* GetSound(int id) const override;
    using flaMovie::GetUnsupported;
    flaUnsupported& GetUnsupported() override;
    // The root movie's pass handles sprites.
    void PreProsessStaticCharacters() override {}

    // The frame count, the frames' tags up to End. Placement, removal, frame,
    // sound and stream tags act on the sprite's own timeline; DoAction is
    // recorded (code 2) with the root; anything else is skipped.
    void ParseTags(flaRead& reader);
    // The definitions the sprite needs first (event sounds, placed
    // characters), then DefineSprite with its frames as differences.
    void DumpSpriteInFile(flaDump& dump) const;

    int GetSpriteFrameCount() const { return m_frameCount; }
    flaMovie* GetParent() const { return m_parent; }

private:
    uint16_t m_frameCount = 0;
    flaMovie* m_parent;
};
