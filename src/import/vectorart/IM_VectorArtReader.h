#pragma once
// The vector-art reader: PostScript-based drawing files written by the
// vector programs of versions 5 to 8 ("Illustrator" files), by FreeHand, or
// in the Illustrator format by the converters packaged for this system
// (pstoedit's ps2ai and plot-ai, GNU libplot), one new exposure cell per file. It checks each file's header, finds where
// the drawing body starts, runs the generated scanner and parser over it
// (their actions call back here to build paths, colours and gradients),
// turns the paths into strokes of a new drawing and puts the drawing into a
// new cell with undo. Files whose first line marks them as PDF go to the
// drawing-importer plug-in that claims them.
//
// A file is taken whole or not at all: a parse that does not end in the
// page trailer (syntax error, a value out of range, no memory) skips the
// file with a warning naming the line and token it stopped at, and keeps
// nothing of its paths. A refused header names the check it failed.
//
// All warnings go through the message gateway in force (the import run
// installs its collector).

#include "import/vectorart/IM_ColorPalette.h"
#include "import/vectorart/IM_FileToken.h"
#include "import/vectorart/VA_Grammar.h"

#include "core/base/UT_SharedPtr.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"
#include "document/drawings/AS_CellIterator.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/geometry/GR_LineStyle.h"

#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CAnimationSetObj;
class CM_PaletteList;
class GR_Color;
class GR_VectorDrawingObj;
class UT_Progress;
class UT_UndoRedoManager;

class IM_VectorArtReader : public VA_Builder {
public:
    // eIllustratorLayers and eIllustratorNoLayers: the Illustrator format
    // written by a converter under its own name (no Illustrator version to
    // check); the first has layers (its body starts at the first layer), the
    // second none (its body starts after the set-up, as FreeHand's does).
    enum eFileType : int { eNeither = 0, eIllustrator = 1, eFreeHand = 2, eIllustratorLayers = 3, eIllustratorNoLayers = 4 };

    // A path of the file: its stroke, the compound flag when it was added and
    // the compound path it belongs to (counted from 1 in the file).
    struct CurveItem {
        std::unique_ptr<GR_StrokeData> stroke;
        bool compound = false;
        int group = 0;
    };
    using Curve = std::pair<CurveItem, std::unique_ptr<GR_StrokeData>>;  // the path, its closing segment

    static constexpr double kOriginX = 308.5;
    static constexpr double kOriginY = 394.5;
    static constexpr double kScale = 4.8;
    static constexpr float kMaxVersion = 8.0f;
    static constexpr float kMinVersion = 5.0f;

    IM_VectorArtReader(const AS_CellIterator& iterator, const std::vector<PL_FileSpec>& files, CAnimationSetObj* project);
    IM_VectorArtReader(const IM_VectorArtReader&) = delete;
    IM_VectorArtReader& operator=(const IM_VectorArtReader&) = delete;
    // The palette object goes (an empty palette leaves the project).
    ~IM_VectorArtReader() override;

    // True when a project was given and the palette made.
    bool IsReady() const { return m_ready; }
    // Imports every file; the number read.
    int Import(bool openUndoMark, UT_Progress* progress, bool multiLayer);

    // On the open current file.
    bool ReadHeaderTokens(eFileType& type);
    bool IsPdfFile();
    bool ExtractGradientInfo(const UT_String& name);

    // ---- called by the parser's actions ----
    void SetColor(ColorStyle style, const IM_CMYK* cmyk, const CM_Rgba* rgba) override;
    void SetColor(ColorStyle style, const CM_Rgba* rgba) override;
    void SetStrokeColor(const UT_SharedPtr<GR_Color>& colour);
    void ClearPath() override;
    void InsertPointIntoPath(double x, double y, bool onCurve) override;
    void RepeatPointOnPath(bool onCurve) override;
    void SetLineType(int type) override;
    void SetLineThickness(float thickness) override;
    void AddCurveToList(bool fill, bool second) override;
    void SetCompound(bool on) override;
    void ProcessGradient(const std::string& name, float xOrigin, float yOrigin, float angle, float length,
                         const GR_Vector2d& ab, const GR_Vector2d& cd, const GR_Point2d& txty) override;
    void AddErrorMsg(const UT_String& text) override;
    bool Refused() const override { return m_refused; }

    // A new drawing of the collected paths: one layer a path, the paths of
    // one compound path sharing one layer of their own (the path before the
    // compound path keeps its layer: sharing it would let the two cut and
    // fill each other).
    GR_VectorDrawingObj* InsertIntoDrawing(AS_CellIterator& iterator);
    // A new cell at the iterator holding that drawing, with undo.
    void InsertIntoCell(AS_CellIterator& iterator);
    // Empties the path list and the path; closes a file still open.
    void cleanUp();
    // The integer after the fourth space counted from the line's end; -1
    // with fewer spaces.
    static int GetColorStyleFromString(const std::string& line);

    // ---- state, for the callers and tests ----
    IM_ColorPalette* GetPalette() const { return m_palette.get(); }
    const GR_BezierPath2d& GetCurrentPath() const { return m_path; }
    const GR_LineStyle& GetLineStyle() const { return m_lineStyle; }
    const UT_SharedPtr<GR_Color>& GetFillColor() const { return m_fill; }
    bool GetCompound() const { return m_compound; }
    const std::list<Curve>& GetCurves() const { return m_curves; }
    const std::list<UT_String>& GetMessages() const { return m_messages; }
    const AS_CellIterator& GetIterator() const { return m_iterator; }
    // Where the current file's body starts (after a successful header).
    long long GetBodyStart() const { return m_bodyStart; }
    // Sets the current file and opens it, for the checks above (tests).
    bool OpenFile(const PL_FileSpec& file);

private:
    struct GradientDefinition;
    bool importPlugInFile(const PL_FileSpec& file, UT_Progress* progress, bool multiLayer);
    // Parses the current file's body; true when the drawing was placed.
    bool importBody(eFileType type);
    void showMessages();
    // Every gradient definition line of the current file, read once.
    void collectGradientDefinitions();
    std::optional<IM_GradientContainer> readGradient(long long at);
    // The definition of the name as the file's bytes give it, entered in the
    // palette's gradient table under name.
    bool extractGradient(const std::string& raw, const UT_String& name);
    void refuse() { m_refused = true; }

    GR_BezierPath2d m_path;
    GR_LineStyle m_lineStyle;
    UT_UndoRedoManager* m_undo = nullptr;
    std::unique_ptr<IM_ColorPalette> m_palette;
    UT_SharedPtr<GR_Color> m_fill;
    bool m_compound = false;
    int m_group = 0;
    std::list<Curve> m_curves;
    std::vector<PL_FileSpec> m_files;
    UT_String m_undoLabel;
    AS_CellIterator m_iterator;
    CAnimationSetObj* m_project = nullptr;
    CM_PaletteList* m_paletteList = nullptr;
    bool m_ready = false;
    std::list<UT_String> m_messages;
    PL_FileSpec m_currentFile;
    std::FILE* m_file = nullptr;
    long long m_bodyStart = 0;
    bool m_refused = false;
    // The current file's gradient definitions: each name a definition line
    // can give, with the position of its first line (read once per file).
    bool m_gradientsCollected = false;
    std::map<std::string, long long> m_gradientLines;
};
