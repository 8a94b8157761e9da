#pragma once
// The placed shapes and texts of a movie as vector-drawing elements: as many
// elements as the busiest frame has importable objects, one main element
// named after the movie and clones sharing its drawings. Each frame's objects
// go to the elements FL_FrameDepth assigns; a shape or text gets its drawing
// the first time it is met and is exposed again after that. The same
// assignment keys the placement matrices (pegs) and colour transforms
// (effects) of the objects.

#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"
#include "swf/import/FL_FlashImportCharacter.h"
#include "swf/import/FL_FrameDepth.h"

#include <memory>
#include <vector>

class CDopeSheetObj;
class FL_FlashImportPalette;
class FL_ImportColourTrans;
class FL_ImportLevelDrawing;
class FL_ImportPeg;
class FL_ShapeDecodeAhead;
class FL_ValueCompactor;
class GR_DrawingObj;
class VS_Matrix;
class flaFrame;
class flaGeometry;
class flaMovie;

// The objects of a frame the drawing importer accepts.
class FL_FrameDepthDrawing : public FL_FrameDepthObjects {
public:
    explicit FL_FrameDepthDrawing(const FL_ImportLevelDrawing& importer) : m_importer(importer) {}
    void ListObjects(std::vector<ObjectDepthTag>& tags, const flaFrame& frame) const override;
    int ObjectCount(const flaFrame& frame) const override;

private:
    const FL_ImportLevelDrawing& m_importer;
};

class FL_ImportLevelDrawing {
public:
    FL_ImportLevelDrawing(CDopeSheetObj& scene, const UT_String& name, const flaMovie& movie,
                          FL_FlashImportPalette& palette, const VS_Matrix& matrix);
    ~FL_ImportLevelDrawing();
    FL_ImportLevelDrawing(const FL_ImportLevelDrawing&) = delete;
    FL_ImportLevelDrawing& operator=(const FL_ImportLevelDrawing&) = delete;

    unsigned GetFrameDrawingCount(const flaFrame& frame) const;
    unsigned GetMaxDrawings(const flaMovie& movie) const;
    bool CanImport(const flaCharacter* character) const { return m_types.CanImport(character); }

    void CreateMainLevel(const UT_String& name, unsigned frameCount);
    void CreateClonedLevels(unsigned count);

    // The shapes the frames will decode, in the order ImportDrawing meets
    // them: each shape the first time a frame maps it to an element, unless
    // it already has a drawing.
    std::vector<flaGeometry*> PlanShapeDecodes(const FL_GeometryToDrawing& drawings) const;
    // From here on the shapes of the plan are decoded on `threads` threads
    // ahead of the frames (none: each as it is met), until StopDecodeAhead.
    void DecodeAhead(const FL_GeometryToDrawing& drawings, unsigned threads, size_t window);
    void StopDecodeAhead();
    const FL_ShapeDecodeAhead* GetDecodeAhead() const { return m_decoder.get(); }

    void ImportFrame(const flaFrame& frame, unsigned index, unsigned frameCount, FL_ValueCompactor& compactor,
                     const VS_Matrix& matrix, FL_GeometryToDrawing& drawings);
    void ImportDrawing(const flaFrame& frame, unsigned index, FL_GeometryToDrawing& drawings);
    void ImportPeg(const flaFrame& frame, unsigned index, FL_ValueCompactor& compactor, const VS_Matrix& matrix);
    void ImportColourTransform(const flaFrame& frame, unsigned index, unsigned frameCount,
                               FL_ValueCompactor& compactor);

    // Takes the drawing; an invalid id when the object maps to no element.
    DopeSheetDrawingId AddDrawing(unsigned ordinal, GR_DrawingObj* drawing, unsigned index);
    void RepeatDrawing(unsigned ordinal, const DopeSheetDrawingId& id, unsigned index);

    // False when a peg that was needed could not be made.
    bool UpdatePegs();
    void UpdateColourTransforms();
    // The drawing elements, then the pegs, then the effects.
    void GetCreatedLevels(std::vector<DopeSheetLevelId>& levels) const;

    const std::vector<DopeSheetLevelId>& GetLevels() const { return m_levels; }
    const FL_FrameDepth& GetDepth() const { return m_depth; }
    FL_ImportPeg* GetPegs() const { return m_pegs.get(); }
    FL_ImportColourTrans* GetColourTransforms() const { return m_colours.get(); }

private:
    // The element's drawing at the frame shows something.
    bool showsDrawing(unsigned ordinal, unsigned index) const;

    double m_aspect;
    CDopeSheetObj& m_scene;
    std::vector<DopeSheetLevelId> m_levels;
    FL_DrawingCharacterType m_types;
    FL_FrameDepth m_depth;
    std::unique_ptr<FL_ImportPeg> m_pegs;
    std::unique_ptr<FL_ImportColourTrans> m_colours;
    const flaMovie* m_movie;
    std::unique_ptr<FL_ShapeDecodeAhead> m_decoder;
};
