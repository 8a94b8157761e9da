#pragma once
// The sounds of an imported movie as sound elements: every start of an event
// sound and every run of streamed blocks becomes sound data of the project,
// placed in a sound element at the frame where it starts. Elements are made
// as needed so that overlapping sounds never share one. Raw and ADPCM sound
// is stored as an AIFC image; MP3 stays MP3.

#include "core/base/UT_SharedPtr.h"
#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"

#include <map>
#include <vector>

class AS_SoundLevel;
class CDopeSheetObj;
class SE_SoundData;
class flaBuffer;
class flaFrame;
class flaMovie;
class flaSound;
class flaSoundInfo;

// The blocks that make one sound data.
class SoundBufferList {
public:
    void AddBlock(const flaSound& sound);
    // The stream block of each frame from `frame` on, up to the first frame
    // without one or the end of the movie.
    void AddBlocks(const flaMovie& movie, unsigned frame);
    const std::vector<const flaBuffer*>& GetBlocks() const { return m_blocks; }

private:
    std::vector<const flaBuffer*> m_blocks;
};

class FL_ImportLevelSound {
public:
    FL_ImportLevelSound(CDopeSheetObj& scene, const UT_String& name, const flaMovie& movie);

    void ImportFrame(const flaFrame& frame, const flaFrame* previous, unsigned index);

    AS_SoundLevel* FindLevelForSound(unsigned frame);
    AS_SoundLevel* CreateMainLevel(const UT_String& name, unsigned frameCount);
    void PlaceSound(AS_SoundLevel* level, const flaSound* sound, unsigned frame);
    void PlaceEventSound(AS_SoundLevel* level, const flaSoundInfo& start, unsigned frame);
    UT_SharedPtr<SE_SoundData> ImportSound(const flaSound* sound, unsigned frame);

    void GetCreatedLevels(std::vector<DopeSheetLevelId>& levels) const;

    // The samples per channel of one ADPCM stream block: the count its packet
    // layout gives, never more than the whole samples its bits hold after the
    // 2 code-size bits (a damaged block may claim more).
    static unsigned AdpcmBlockSampleCount(unsigned long blockSize, unsigned codeBits, unsigned channels);
    // The count of the packet layout alone.
    static unsigned AdpcmLayoutSampleCount(unsigned long blockSize, unsigned codeBits, unsigned channels);
    // The whole samples per channel the block's bits hold.
    static unsigned AdpcmWholeSampleCount(unsigned long blockSize, unsigned codeBits, unsigned channels);

private:
    UT_SharedPtr<SE_SoundData> writeSound(const flaSound& sound, const SoundBufferList& blocks, const UT_String& base);

    CDopeSheetObj& m_scene;
    const flaMovie& m_movie;
    UT_String m_name;
    int m_counter = 1;
    std::vector<DopeSheetLevelId> m_levels;
    // Looked up only, never walked: pointer order must not reach the result.
    std::map<const flaSound*, UT_SharedPtr<SE_SoundData>> m_events;
};
