#pragma once
// One composed level of an exported frame: its world matrix (composed with
// its parents), its colour transform, its masking count and the render
// context it came from. The driver composes every frame into a LevelList in
// drawing order; the per-kind exporters read the entries.

#include "core/base/AS_DopeSheetId.h"
#include "core/geometry/VS_Matrix.h"
#include "swf/flaTypes.h"

#include <utility>
#include <vector>

class AS_DopeSheetLevelObj;
class CM_PaletteList;

class FL_Info {
public:
    // The levels of a frame or of a flattened effect group; owns the
    // entries.
    class LevelList : public std::vector<std::pair<AS_DopeSheetLevelObj*, FL_Info*>> {
    public:
        LevelList() = default;
        ~LevelList() { DeleteAllInfoPtrs(); }
        LevelList(const LevelList&) = delete;
        LevelList& operator=(const LevelList&) = delete;
        void DeleteAllInfoPtrs();
    };

    FL_Info();
    ~FL_Info() { delete children; }
    FL_Info(const FL_Info&) = delete;
    FL_Info& operator=(const FL_Info&) = delete;

    // Multipliers as 8.8 integers (int(256 x m)), offsets truncated; red,
    // green, blue, alpha. Values beyond what the 16-bit terms hold are
    // clamped rather than wrapped.
    flaColorXForm GetFlaColorTransform() const;

    LevelList* children = nullptr; // a flattened effect group only
    VS_Matrix matrix;
    float colourOffsets[4] = {0, 0, 0, 0};     // 0-255 units
    float colourMultipliers[4] = {1, 1, 1, 1}; // 1 = unchanged
    // n > 0: a masking drawing level clipping the n - 1 entries after it.
    int numberToMask = 0;
    CM_PaletteList* paletteList = nullptr;
    // The colour context's scene (the export's own for a scene's levels).
    AS_DopeSheetId sceneId = 0;
    // The scene or media the level belongs to, which with its level id names
    // it for the whole export; -1 for the scene being exported.
    AS_DopeSheetId home = -1;
    unsigned frame = 0; // the exposure frame the level's cell is read at
};
