#pragma once
// The bitmap factory lent to a bitmap importer for one file. The importer
// hands it bitmaps one after another, each with a name, its pixels and four
// placement values (x offset, y offset, x scale, y scale); the factory keeps
// each as a persistent bitmap payload with its placement. InsertBitmaps then
// puts the first into the current cell and every further one into a new
// bitmap element, each scaled and offset relative to the camera.
//
// ImportFiles is the layered-image import run: each file is checked and read
// by the built-in layered-image reader through a factory of its own, and the
// reader's and the plug-in message handler's reports are gathered.
//
// Bitmaps come from importers the host does not trust: a bitmap without
// pixels, without a positive size, or too large for a bitmap buffer is left
// out; missing placement values read as no offset and a scale of 1.

#include "import/sdk/SDK_Importer.h"

#include "core/strings/UT_String.h"

#include <utility>
#include <vector>

class AS_CellIterator;
class BM_VZTBitmap;
class CAnimationSetObj;
class PL_FileSpec;
class UT_ComplexCommand;
class UT_Progress;

class IM_BitmapFactoryImpl : public SDK_BitmapFactory {
public:
    struct ScaleOffset {
        ScaleOffset() = default;
        // values[0] to values[3]; missing ones are 0, 0, 1, 1.
        ScaleOffset(const std::vector<double>& values, bool visible);
        double xOffset = 0, yOffset = 0, xScale = 1, yScale = 1;
        bool visible = true;
    };
    using Entry = std::pair<std::pair<BM_VZTBitmap*, UT_String>, ScaleOffset>;

    // The world size of a 24-field frame, and the part of it one document
    // height of offset becomes.
    static constexpr double kFieldSize = 5000.0;
    static constexpr double kOffsetScale = kFieldSize * 0.75;

    IM_BitmapFactoryImpl(bool layers, UT_Progress* progress);
    // Deletes the bitmaps still held.
    ~IM_BitmapFactoryImpl() override;
    IM_BitmapFactoryImpl(const IM_BitmapFactoryImpl&) = delete;
    IM_BitmapFactoryImpl& operator=(const IM_BitmapFactoryImpl&) = delete;

    SDK_Framework* GetFramework() override;
    bool CancelImport() override;
    void AddBitmap(const unsigned short* name, int width, int height, std::vector<double> values, bool visible,
                   const SDK_RGBA_Base<unsigned char>* pixels) override;
    void AddBitmap(const unsigned short* name, int width, int height, std::vector<double> values, bool visible,
                   const SDK_RGBA_Base<short>* pixels) override;

    const std::vector<Entry>& GetBitmaps() const { return m_bitmaps; }
    // Forgets the list (the bitmaps went elsewhere, or are deleted here).
    void ClearBitmaps(bool deleteThem);
    bool GetLayers() const { return m_layers; }

    // The layered-image import run. Returns the number of bitmaps placed for
    // the last file that gave any, or 0.
    static int ImportFiles(const AS_CellIterator& at, const std::vector<PL_FileSpec>& files, CAnimationSetObj* project,
                           UT_ComplexCommand* command, UT_String& errors, bool orderFlag, bool layers,
                           std::vector<PL_FileSpec>& unsupportedModeFiles, UT_String& unsupportedModeList,
                           UT_String& tooLargeList, bool resolution, unsigned long maxBytes, UT_Progress* progress);

    // Places the bitmaps of one file of width x height pixels: the first
    // into the iterator's cell, the others into new bitmap elements named
    // after the file. The bitmaps pass to the project (the entries' pointers
    // are cleared). False when an element could not be made.
    static bool InsertBitmaps(CAnimationSetObj* project, AS_CellIterator& at, std::vector<Entry>& bitmaps,
                              unsigned width, unsigned height, UT_ComplexCommand* command, bool orderFlag,
                              bool layers, bool resolution);

    // The placement a bitmap's element gets for the document size and the
    // project's camera: x offset, y offset, x scale, y scale.
    static std::vector<double> Placement(const ScaleOffset& values, unsigned width, unsigned height,
                                         int cameraWidth, int cameraHeight, bool resolution);

private:
    UT_Progress* m_progress;
    bool m_layers;
    std::vector<Entry> m_bitmaps;
};
