#pragma once
// The bitmap vectoriser: filters, a threshold to one bit, outline tracing,
// smoothing and curve fitting, placement in drawing units, a palette colour
// (black, or the bitmap itself as a texture), and the drawings that result,
// put into new cells of the cursor's element or into the drawing of its
// current page element; plus the rendered preview of the import dialog.
//
// The import provider hands these out (IM_ImportProvider); the windows see
// them as IM_BmpVectorize, the document's bitmap drops as AS_BitmapVectorizer.

#include "bitmap/BM_Pixel.h"
#include "bitmap/BM_PixelMap.h"
#include "bitmap/IM_BmpVectorize.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/payloads/UT_ImportProviderAbstract.h"
#include "import/vectorize/IM_Filter.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/graphics/CColorList.h"

#include <list>
#include <memory>
#include <vector>

class AS_DopeSheetDrawingObj;
class CM_PaletteList;
class GR_PageElementObj;
class GR_StrokeData;
class GR_VectorDrawingObj;
class IM_ColorPalette;
class UT_ComplexCommand;

class IM_BmpVectorizeImpl : public IM_BmpVectorize, public AS_BitmapVectorizer {
public:
    using FilterList = std::list<IM_FilterContainer::eFilter>;
    using GreyMap = BM_PixelMap<BM_PixelGray8>;
    using BitMap = BM_PixelMap<BM_Pixel1>;

    // Nothing collected: one bitmap comes through Init (the preview).
    IM_BmpVectorizeImpl(const AS_CellIterator& cursor, CAnimationSetObj* project);
    // The bitmap list is filled later with AddSelection.
    IM_BmpVectorizeImpl(const AS_CellIterator& cursor, CAnimationSetObj* project, eVectorizationType type,
                        bool hiddenPalette);
    // Bitmaps in memory (duplicated) or image files (those that do not load
    // are left out); the texture palette is hidden for eWithTexture.
    IM_BmpVectorizeImpl(const AS_CellIterator& cursor, CAnimationSetObj* project,
                        const std::vector<BM_Bitmap*>& bitmaps, unsigned char threshold, unsigned int filterFlags,
                        eVectorizationType type);
    IM_BmpVectorizeImpl(const AS_CellIterator& cursor, CAnimationSetObj* project,
                        const std::vector<PL_FileSpec>& files, unsigned char threshold, unsigned int filterFlags,
                        eVectorizationType type);
    ~IM_BmpVectorizeImpl() override;

    // The run over the collected bitmaps: the complex command to record, or
    // null when nothing was vectorised (the project is then as before).
    UT_Command* VectorizeBmpCommand(UT_Progress* progress, bool intoPageElement) override;
    // The bitmap drawing's vectorised copy is not kept by this form; the
    // document's drop uses the AS_BitmapVectorizer form below.
    void VectorizeBitmapDrawingObj(GR_BitmapDrawingObj* drawing) override;
    // A new vector drawing (the caller's) placed on the bitmap drawing's
    // box, or null when it holds no bitmap.
    CPersistentObjBase* VectorizeBitmapDrawingObj(CPersistentObjBase* bitmapDrawing) override;
    GR_VectorDrawingObj* VectorizeBitmapDrawing(GR_BitmapDrawingObj* drawing);
    // A new drawing of the bitmap (the caller's); its palette's creation
    // goes onto the undo stack as a step of its own.
    virtual GR_VectorDrawingObj* VectorizeBitmap(const BM_Bitmap* bitmap);
    // One bitmap into a new drawing, or into target (recorded for undo).
    GR_VectorDrawingObj* VectorizeAndCreateVectorDrawing(const BM_Bitmap* bitmap, bool& cancelled,
                                                         UT_Progress* progress, UT_ComplexCommand* command,
                                                         GR_VectorDrawingObj* target);

    // The drawing the run would make of the current bitmap, rendered on
    // white into out; leaves no palette and no undo step. False only
    // without a bitmap.
    bool GetPreview(QPixmap& out, UT_Rect rect, unsigned char threshold, unsigned int filterFlags, unsigned int type,
                    UT_Progress* progress) override;

    // ---- the steps, open to their tests ----
    // The kinds for the flags, in the order 2, 4, 32, 128, 1.
    static void CreateFilterList(unsigned int flags, FilterList& list);
    // One 3×3 pass written at the window's top-left pixel; nothing for a
    // missing kernel.
    static void Convolution(const IM_FilterContainer* kernel, const GreyMap& source, GreyMap& destination);
    // The filter chain in place of a and b; the last result ends in a.
    void ApplyFilters(const FilterList& filters, std::unique_ptr<GreyMap>& a, std::unique_ptr<GreyMap>& b);
    bool ProcessBwImage(const FilterList& filters, const BM_Bitmap& bitmap);
    bool ProcessAlphaImage(const FilterList& filters, const BM_Bitmap& bitmap);
    void ApplyThreshold(GreyMap& grey);
    void Vectorize();
    GR_Matrix2x3 BuildGRMatrix(const BM_Bitmap& bitmap);
    GR_VectorDrawingObj* InsertIntoDrawing(GR_VectorDrawingObj* target);

    const BitMap* GetThresholdedImage() const { return m_bits.get(); }
    const std::vector<GR_StrokeData*>& GetStrokes() const { return m_strokes; }
    double GetScale() const { return m_scale; }
    double GetOffsetX() const { return m_offsetX; }
    double GetOffsetY() const { return m_offsetY; }
    bool GetNoAlpha() const { return m_noAlpha; }
    int GetVectorizedCount() const { return m_count; }
    IM_ColorPalette* GetPalette() const { return m_palette.get(); }
    const FilterList& GetFilterList() const { return m_filterList; }
    IM_Filter& GetFilters() { return m_filters; }
    void SetFilterSetting(unsigned int flags) { m_filterSetting = flags; }
    void SetSourceDrawing(GR_BitmapDrawingObj* drawing) { m_sourceDrawing = drawing; }

private:
    void init();
    // The filter flags a run applies: none for textures.
    unsigned int activeFilters() const;
    void recreatePalette();
    bool createBWPalette(UT_ComplexCommand* command);
    bool createTexturePalette(const BM_Bitmap& bitmap, UT_ComplexCommand* command);
    void processVectorizedStrokes(std::vector<GR_StrokeData*>& in);
    void deleteStrokes();
    void announceArt(AS_DopeSheetDrawingObj& cell) const;
    GR_PageElementObj* currentPageElement() const;
    AS_DopeSheetId sceneId() const;
    bool sourceOffsets(double& ox, double& oy) const;

    AS_CellIterator m_cursor;
    std::unique_ptr<IM_ColorPalette> m_palette;
    IM_Filter m_filters;
    std::unique_ptr<BitMap> m_bits;
    std::vector<GR_StrokeData*> m_strokes;
    CColorList m_colours;
    CM_PaletteList* m_paletteList = nullptr;
    double m_scale = 0.0;
    double m_offsetX = 2500.0;
    double m_offsetY = 1875.0;
    FilterList m_filterList;
    int m_count = 0;
    bool m_preview = false;
    bool m_hiddenPalette = false;
    bool m_noAlpha = false;
    GR_BitmapDrawingObj* m_sourceDrawing = nullptr;
};
