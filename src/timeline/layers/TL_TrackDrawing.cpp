// How each layer draws its track in the tracks control: the bar or its
// exposure boxes, symbols, selection marks, the drag ghost, and by kind the
// scene's mini bar (camera) and the sound's waveform. Every frame position
// goes through the timeline mapper; the cell width alone carries the zoom.

#include "timeline/base/TL_TimelineMapper.h"
#include "timeline/binding/TL_WebVorlLayerList.h"
#include "timeline/layers/TL_LayerKinds.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"

#include "document/sound/AS_SoundLevel.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int kRow = 19;
constexpr unsigned long kBlack = 0x000000;
constexpr unsigned long kWhite = 0xFFFFFF;
constexpr unsigned long kCellGrey = 0xA0A0A0;  // (160, 160, 160)
constexpr unsigned long kLightGrey = 0xC0C0C0; // (192, 192, 192)

unsigned long lighter(unsigned long c) { return TL_GraphicToolbox::CreateLighterColor(c); }
unsigned long darker(unsigned long c) { return TL_GraphicToolbox::CreateDarkerColor(c); }
} // namespace

// ---- shared steps ----

void TL_Layer::ClipToRange(int start, int count, int& firstCell, int& cellCount, const TL_TimelineMapper& mapper)
{
    // Trims a window of cells, in place, to the cells of a frame range. With one cell per frame, a
    // window of first 5, count 20 and a range of start 8, count 10, the left trim gives first 8,
    // count 17, then the right trim gives count 10. A range outside the window ends with a count
    // of zero or less, which callers must test before drawing.
    const int c0 = mapper.GetMappedIndex(start);
    if (c0 > firstCell) {
        cellCount -= c0 - firstCell;
        firstCell = c0;
    }
    cellCount = std::min(cellCount, mapper.GetMappedIndex(start + count - 1) - firstCell + 1);
}

void TL_Layer::drawSelectionBars(TL_GraphicToolbox* toolbox, int x, int y, int cellWidth, int firstCell,
                                 int cellCount)
{
    // x1 is the last pixel inside the span, hence the -1: cell width 10, first cell 2 and 3 cells
    // give 20 to 49. A zero or negative count from ClipToRange returns at the test below.
    const int x0 = x + firstCell * cellWidth;
    const int x1 = x0 + cellWidth * cellCount - 1;
    if (x1 - x0 <= 0)
        return;
    if (ShouldDrawTopSelectionBar()) {
        for (int i = 0; i < 3; ++i)
            toolbox->DrawLine(x0, y + i, x1, y + i, kBlack);
    }
    if (ShouldDrawBottomSelectionBar()) {
        for (int i = 16; i < 19; ++i)
            toolbox->DrawLine(x0, y + i, x1, y + i, kBlack);
    }
}

void TL_Layer::DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl& control, int x, int y, int cellWidth,
                         bool selected, TL_CellsSelection cells, bool drawGhost, int firstCell, int cellCount,
                         const TL_TimelineMapper& mapper)
{
    // The order is the stacking: bar and selection at the bottom, symbols over them, ghost on top.
    // Symbols drawn first would vanish under the bar.
    DrawBackgroundTrack(toolbox, control, x, y, cellWidth, selected, cells, firstCell, cellCount, mapper, firstCell,
                        cellCount);
    DrawTrackSymbols(toolbox, control, x, y, cellWidth, selected, cells, firstCell, cellCount, mapper);
    if (drawGhost)
        DrawTrackGhost(toolbox, x, y, cellWidth, mapper);
}

void TL_Layer::DrawBackgroundTrack(TL_GraphicToolbox* toolbox, TL_VisualControl&, int x, int y, int cellWidth,
                                   bool selected, TL_CellsSelection cells, int firstCell, int cellCount,
                                   const TL_TimelineMapper& mapper, int childStart, int childCount)
{
    const TL_Track& track = *GetTrack();
    const int start = track.GetStartFrame();
    const int frames = track.GetNumberOfFrames();
    int first = firstCell;
    int count = cellCount;
    ClipToRange(start, frames, first, count, mapper);
    if (count > 0) {
        // The two comparisons tell DrawBox whether the left and right edges are the bar's real
        // ends or cuts made by the window. With one cell per frame, frames 0 to 9 seen through
        // cells 3 to 6 compare 3 with 0 and 7 with 10, so both are false.
        const unsigned long bar = track.GetBarColor();
        toolbox->DrawBox(x + first * cellWidth, y, cellWidth * count, kRow, lighter(bar), bar, darker(bar),
                         first == mapper.GetMappedIndex(start), first + count == mapper.GetMappedIndex(start + frames),
                         true, true, cellWidth);
    }
    if (!selected)
        return;
    if (cells.IsCell()) {
        DrawTrackSelectedCells(toolbox, x, y, cellWidth, cells, mapper);
        return;
    }
    if (IsCollapsed()) {
        // A collapsed parent marks its children's range as well.
        const int childFirst = mapper.GetMappedIndex(childStart);
        // Moving the left edge must keep the right one: cells 5 to 8 (first 5, count 4) with
        // children from cell 2 become first 2, count 7. If the children end at cell 11, the
        // maximum then raises the count to 10.
        count += first - childFirst;
        first = childFirst;
        count = std::max(count, mapper.GetMappedIndex(childStart + childCount - 1) - first + 1);
    }
    drawSelectionBars(toolbox, x, y, cellWidth, first, count);
}

void TL_Layer::DrawTrackSelectedCells(TL_GraphicToolbox* toolbox, int x, int y, int cellWidth,
                                      const TL_CellsSelection& cells, const TL_TimelineMapper& mapper) const
{
    // A whole-layer selection paints nothing here, so callers can pass their selection without
    // testing its kind.
    if (!cells.IsCell())
        return;
    const TL_Track& track = *GetTrack();
    // s and ts are first cells, e and te are one past the last, so each stretch below is an
    // overlap of half-open ranges, and to > from skips an empty one. Selected cells 2 to 11 (s 2,
    // e 12) over a bar on 5 to 8 (ts 5, te 9) give grey 2 to 4, black 5 to 8 and grey 9 to 11.
    const int s = mapper.GetMappedIndex(cells.GetStartCell());
    const int e = mapper.GetMappedIndex(cells.GetStartCell() + cells.GetNumberOfCells() - 1) + 1;
    const int ts = mapper.GetMappedIndex(track.GetStartFrame());
    const int te = mapper.GetMappedIndexCeil(track.GetStartFrame() + track.GetNumberOfFrames());
    // Before the bar: grey.
    int from = s;
    int to = std::min(ts, e);
    if (to > from)
        toolbox->DrawSolidRectangle(x + from * cellWidth + 1, y + 2, (to - from) * cellWidth - 2, 14, kCellGrey);
    // On the bar: black, the row's full height.
    from = std::max(ts, s);
    to = std::min(e, te);
    if (to > from)
        toolbox->DrawSolidRectangle(x + from * cellWidth + 1, y, (to - from) * cellWidth - 2, kRow, kBlack);
    // After the bar: grey.
    from = std::max(te, s);
    to = e;
    if (to > from)
        toolbox->DrawSolidRectangle(x + from * cellWidth + 1, y + 2, (to - from) * cellWidth - 2, 14, kCellGrey);
}

void TL_Layer::DrawTrackSymbols(TL_GraphicToolbox* toolbox, TL_VisualControl& control, int x, int y, int cellWidth,
                                bool selected, const TL_CellsSelection& cells, int firstCell, int cellCount,
                                const TL_TimelineMapper& mapper)
{
    const TL_Track& track = *GetTrack();
    const int frames = track.GetNumberOfFrames();
    if (frames == 0)
        return;
    const bool cellMode = selected && cells.IsCell();
    const int barCell = mapper.GetMappedIndex(track.GetStartFrame());
    const int from = std::max(barCell, firstCell);
    const int to = std::min(mapper.GetMappedIndex(track.GetStartFrame() + frames - 1), firstCell + cellCount - 1);
    for (int cell = from; cell <= to; ++cell) {
        // Slots are counted in cells from the bar's first cell. The test below keeps the index
        // inside the slot vectors, whose accessors do no bounds check.
        const int slot = cell - barCell;
        if (slot < 0 || slot >= frames)
            continue;
        // The selection holds frames, so the cell is turned back into a frame before the test;
        // results below zero count as frame 0.
        const int frame = std::max(0, mapper.GetReverseMappedIndex(cell));
        const bool on = cellMode && cells.IsCellIncluded(frame);
        // Symbols come from shared catalogs, so one object may serve many cells; its window,
        // parent, position, size and selection are therefore set again before each Draw. The null
        // test must come before setSelect, whose lambdas call straight through the pointer.
        auto draw = [&](TL_GenericVisualControl* symbol, auto setSelect) {
            if (!symbol)
                return;
            symbol->SetBasicWindow(control.GetBasicWindow());
            symbol->SetParent(&control);
            symbol->SetPosition(cell * cellWidth, 0);
            symbol->SetSize(cellWidth, kRow);
            setSelect(on);
            symbol->Draw(toolbox, x, y, 0, 0, cellWidth, kRow);
        };
        TL_ExposureSymbol* exposure = track.GetExposureSymbol(slot);
        draw(exposure, [exposure](bool s) { exposure->SetSelectMode(s); });
        TL_FrameSymbol* symbol = track.GetFrameSymbol(slot);
        draw(symbol, [symbol](bool s) { symbol->SetSelectMode(s); });
    }
}

void TL_Layer::DrawTrackGhost(TL_GraphicToolbox* toolbox, int x, int y, int cellWidth,
                              const TL_TimelineMapper& mapper) const
{
    if (GetGhostNumberOfFrames() == 0)
        return;
    const int g0 = mapper.GetMappedIndex(GetGhostStartFrame());
    const int g1 = mapper.GetMappedIndex(GetGhostStartFrame() + GetGhostNumberOfFrames() - 1);
    toolbox->DrawSolidRectangle(x + cellWidth * g0, y + 2, (g1 - g0 + 1) * cellWidth, 17, GetGhostColor());
}

void TL_Layer::DrawMiniBar(TL_GraphicToolbox* toolbox, int x, int y, int cellWidth, int firstCell, int cellCount,
                           const TL_TimelineMapper& mapper, int start, int count) const
{
    if (count <= 0)
        return;
    int first = firstCell;
    int cells = cellCount;
    ClipToRange(start, count, first, cells, mapper);
    if (cells <= 0)
        return;
    const unsigned long bar = GetTrack()->GetBarColor();
    // A strip six pixels high, from y + 6 to y + 11. The end flags work as in DrawBackgroundTrack:
    // true only where the range's own end is visible.
    toolbox->DrawBox(x + first * cellWidth, y + 6, cellWidth * cells, 6, lighter(bar), bar, darker(bar),
                     first == mapper.GetMappedIndex(start), first + cells == mapper.GetMappedIndex(start + count), true,
                     true, 0);
}

// ---- element: its exposure blocks, not its bar ----

void TL_ElementLayer::DrawBackgroundTrack(TL_GraphicToolbox* toolbox, TL_VisualControl&, int x, int y,
                                          int cellWidth, bool selected, TL_CellsSelection cells, int firstCell,
                                          int cellCount, const TL_TimelineMapper& mapper, int, int)
{
    const TL_Track& track = *GetTrack();
    // An empty element still goes on when selected, because its selected cells have to be painted
    // even where there is no bar.
    if (track.GetNumberOfFrames() == 0 && !selected)
        return;
    int first = firstCell;
    int count = cellCount;
    ClipToRange(track.GetStartFrame(), track.GetNumberOfFrames(), first, count, mapper);
    if (count > 0) {
        const unsigned long bar = track.GetBarColor();
        const int last = first + count;
        for (const auto& [boxStart, boxFrames] : track.GetBackgroundBoxes()) {
            int s = mapper.GetMappedIndex(boxStart);
            int c = mapper.GetMappedIndex(boxStart + boxFrames - 1) - s + 1;
            if ((s < first && s + c < first) || (s > last && s + c > last))
                continue;
            bool left = true;
            bool right = true;
            // Clips the block and clears the flag of the cut edge. With first 5 and last 15, a
            // block on cells 3 to 8 (s 3, c 6) becomes s 5, c 4 with left false; a block on 12 to
            // 17 becomes s 12, c 3 with right false.
            if (s < first) {
                c -= first - s;
                s = first;
                left = false;
            }
            if (s + c > last) {
                c = last - s;
                right = false;
            }
            toolbox->DrawBox(x + s * cellWidth, y, c * cellWidth, kRow, lighter(lighter(bar)), bar, darker(darker(bar)),
                             left, right, true, true, cellWidth);
        }
    }
    if (!selected)
        return;
    if (cells.IsCell())
        DrawTrackSelectedCells(toolbox, x, y, cellWidth, cells, mapper);
    else
        drawSelectionBars(toolbox, x, y, cellWidth, first, count);
}

// ---- media: every exposure block whole ----

void TL_MediaLayer::DrawBackgroundTrack(TL_GraphicToolbox* toolbox, TL_VisualControl&, int x, int y, int cellWidth,
                                        bool selected, TL_CellsSelection cells, int firstCell, int cellCount,
                                        const TL_TimelineMapper& mapper, int, int)
{
    const TL_Track& track = *GetTrack();
    if (track.GetNumberOfFrames() == 0 && !selected)
        return;
    int first = firstCell;
    int count = cellCount;
    ClipToRange(track.GetStartFrame(), track.GetNumberOfFrames(), first, count, mapper);
    // One visible cell is enough for all blocks to be drawn at full length, with both end flags
    // set and no clipping to the window.
    if (count > 0) {
        const unsigned long bar = track.GetBarColor();
        for (const auto& [s, c] : track.GetBackgroundBoxes())
            toolbox->DrawBox(x + s * cellWidth, y, c * cellWidth, kRow, lighter(bar), bar, darker(bar), true, true,
                             true, true, cellWidth);
    }
    if (!selected)
        return;
    // A whole-layer selection shows as its visible cells selected.
    DrawTrackSelectedCells(toolbox, x, y, cellWidth, cells.IsCell() ? cells : TL_CellsSelection(first, count), mapper);
}

// ---- camera: the scene's exposure as a mini bar ----

void TL_CameraLayer::DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl& control, int x, int y, int cellWidth,
                               bool selected, TL_CellsSelection cells, bool drawGhost, int firstCell, int cellCount,
                               const TL_TimelineMapper& mapper)
{
    if (selected)
        DrawTrackSelectedCells(toolbox, x, y, cellWidth, cells, mapper);
    // The range comes from the list, not from the camera's own track. The TL_Layer drawing runs
    // afterwards and lies over the strip where they meet.
    DrawMiniBar(toolbox, x, y, cellWidth, firstCell, cellCount, mapper, m_list.GetEffectiveExposureStartFrame(),
                m_list.GetEffectiveExposureNumberOfFrames(false));
    TL_Layer::DrawTrack(toolbox, control, x, y, cellWidth, selected, cells, drawGhost, firstCell, cellCount, mapper);
}

// ---- sound: the bar with the waveform on it ----

std::vector<int> TL_SoundLayer::WaveformColumnHeights(int fromFrame, int toFrame, int width) const
{
    // The result has one entry per column, zeros when there is no sound level or no data, so
    // DrawTrack can index it without checking.
    std::vector<int> heights(static_cast<size_t>(std::max(width, 0)), 0);
    if (!m_level || width <= 0)
        return heights;
    SE_WaveForm pairs;
    bool stereo = false;
    m_level->GetWaveFormAmplitude(fromFrame, toFrame, pairs, stereo);
    const int P = static_cast<int>(pairs.size());
    if (P == 0)
        return heights;
    // Pairs per pixel column. 100 pairs over 40 columns give 2.5, so column 0 takes pairs 0 and 1,
    // and column 1 takes pairs 2 to 4.
    const double perColumn = static_cast<double>(P) / width;
    for (int i = 0; i < width; ++i) {
        // The column's pairs as a half-open range, never past the last pair.
        int lo = std::min(P, static_cast<int>(i * perColumn));
        int hi = std::min(P, static_cast<int>((i + 1) * perColumn));
        // With more columns than pairs a range can be empty and is widened to one pair: 10 pairs
        // over 40 columns give column 5 the bounds 1.25 and 1.5, both cut to 1, so it reads pair
        // 1. Without this the waveform would have gaps.
        if (hi <= lo) {
            lo = std::min(lo, P - 1);
            hi = lo + 1;
        }
        int peak = 0;
        for (int k = lo; k < hi; ++k) {
            // The cast reads each stored value as signed. The peak is the largest absolute mean of
            // a pair, so (100, 50) counts 75 and (-100, 100) counts 0.
            const int a = static_cast<signed char>(pairs[static_cast<size_t>(k)].first);
            const int b = static_cast<signed char>(pairs[static_cast<size_t>(k)].second);
            peak = std::max(peak, std::abs((a + b) / 2));
        }
        // Scales a peak of 0 to 128 into 0 to 13 pixels with integers: 128 gives 13, 64 gives 832
        // >> 7 = 6.
        heights[static_cast<size_t>(i)] = (peak * 13) >> 7;
    }
    return heights;
}

void TL_SoundLayer::DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl& control, int x, int y, int cellWidth,
                              bool selected, TL_CellsSelection cells, bool drawGhost, int firstCell, int cellCount,
                              const TL_TimelineMapper& mapper)
{
    // Calls the TL_Layer background by name and leaves out the symbol step, so a sound row shows
    // bar, selection, waveform and ghost but no slot symbols.
    TL_Layer::DrawBackgroundTrack(toolbox, control, x, y, cellWidth, selected, cells, firstCell, cellCount, mapper,
                                  firstCell, cellCount);
    const TL_Track& track = *GetTrack();
    if (m_list.MustDrawSoundWaveforms() && track.GetNumberOfFrames() > 0) {
        const int c0 = std::max(mapper.GetMappedIndex(track.GetStartFrame()), firstCell);
        const int c1 = std::min(mapper.GetMappedIndex(track.GetStartFrame() + track.GetNumberOfFrames() - 1),
                                firstCell + cellCount - 1);
        if (c0 <= c1) {
            const int width = (c1 - c0 + 1) * cellWidth;
            // Comes to y + 15, so the tallest column of 13 pixels reaches up to y + 2, inside the
            // row.
            const int baseline = y + kRow - 5 + 1;
            const int left = x + cellWidth * c0;
            // Columns over selected cells are white, on the black of those cells.
            int whiteFrom = width;
            int whiteTo = width;
            if (selected && cells.IsCell()) {
                // Half-open pixel offsets from the left edge of the waveform. With c0 4, cells 6
                // to 7 selected and cell width 10, white runs from 20 to 39. Offsets below 0 or
                // past the width can occur; the loop just compares against them.
                whiteFrom = (mapper.GetMappedIndex(cells.GetStartCell()) - c0) * cellWidth;
                whiteTo = (mapper.GetMappedIndex(cells.GetStartCell() + cells.GetNumberOfCells() - 1) + 1 - c0) *
                          cellWidth;
            }
            const std::vector<int> heights = WaveformColumnHeights(
                mapper.GetReverseMappedIndex(c0), mapper.GetReverseMappedIndex(c1), width);
            for (int i = 0; i < width; ++i) {
                const unsigned long colour = i >= whiteFrom && i < whiteTo ? kWhite : kBlack;
                toolbox->DrawLine(left + i, baseline, left + i, baseline - heights[static_cast<size_t>(i)], colour);
            }
        }
    }
    if (drawGhost)
        DrawTrackGhost(toolbox, x, y, cellWidth, mapper);
}

// ---- the kinds with a range of children: peg, effect, effect parameters ----

namespace {
// The frames of the row's layer with its descendants: (start, count).
std::pair<int, int> childrenRange(TL_WebVorlLayerList& list, const TL_Layer& layer)
{
    // The layer has to be a row of the list, because its range is looked up by row index.
    const int row = list.GetIndexForLayer(layer);
    const int start = list.GetChildsStartFrame(row);
    // The end frame is inclusive: frames 3 to 7 give (3, 5).
    return {start, list.GetChildsEndFrame(row) - start + 1};
}
} // namespace

void TL_EffectPrmLayer::DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl& control, int x, int y,
                                  int cellWidth, bool selected, TL_CellsSelection cells, bool drawGhost, int firstCell,
                                  int cellCount, const TL_TimelineMapper& mapper)
{
    if (selected)
        DrawTrackSelectedCells(toolbox, x, y, cellWidth, cells, mapper);
    const auto [start, count] = childrenRange(m_list, *this);
    DrawMiniBar(toolbox, x, y, cellWidth, firstCell, cellCount, mapper, start, count);
    TL_Layer::DrawTrack(toolbox, control, x, y, cellWidth, selected, cells, drawGhost, firstCell, cellCount, mapper);
}

void TL_PegLayer::DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl& control, int x, int y, int cellWidth,
                            bool selected, TL_CellsSelection cells, bool drawGhost, int firstCell, int cellCount,
                            const TL_TimelineMapper& mapper)
{
    // The child range serves the strip and, in DrawBackgroundTrack, stretches the selection bars
    // of a collapsed peg over its children. The steps of TL_Layer::DrawTrack are written out here
    // because the repeat fill has to come between bar and symbols.
    const auto [childStart, childCount] = childrenRange(m_list, *this);
    DrawMiniBar(toolbox, x, y, cellWidth, firstCell, cellCount, mapper, childStart, childCount);
    DrawBackgroundTrack(toolbox, control, x, y, cellWidth, selected, cells, firstCell, cellCount, mapper, childStart,
                        childCount);

    // The motion repeats past its duration: a lighter fill with a tick at each repetition.
    const TL_Track& track = *GetTrack();
    const bool whole = selected && !cells.IsCell();
    const unsigned long fill = whole ? kLightGrey : lighter(track.GetBarColor());
    const unsigned long tick = whole ? kWhite : kBlack;
    const int c0 = mapper.GetMappedIndex(track.GetStartFrame());
    const int barCells = mapper.GetMappedIndex(track.GetStartFrame() + track.GetNumberOfFrames() - 1) - c0 + 1;
    // u is the offset of the last cell of the first pass, w the cell count of that pass. Start 0,
    // a bar of 20 cells and duration 8 give u 7 and w 8: the fill covers cells 8 to 19, and ticks
    // stand at 8 and 15, u cells apart.
    const int u = mapper.GetMappedIndex(track.GetStartFrame() + m_pegDuration - 1) - c0;
    int w = u + 1;
    if (barCells != w) {
        toolbox->DrawSolidRectangle(x + cellWidth * (c0 + w), y + 2, cellWidth * (barCells - w) - 1, 14, fill);
        while (w < barCells) {
            const int tx = x + cellWidth * (w + c0);
            toolbox->DrawLine(tx, y + 2, tx, y + 15, tick);
            // A first pass of one cell makes u 0; the step of 1 then keeps the loop moving to its
            // end.
            w += u > 0 ? u : 1;
        }
    }
    DrawTrackSymbols(toolbox, control, x, y, cellWidth, selected, cells, firstCell, cellCount, mapper);
    if (drawGhost)
        DrawTrackGhost(toolbox, x, y, cellWidth, mapper);
}

void TL_EffectLayer::DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl& control, int x, int y, int cellWidth,
                               bool selected, TL_CellsSelection cells, bool drawGhost, int firstCell, int cellCount,
                               const TL_TimelineMapper& mapper)
{
    if (selected)
        DrawTrackSelectedCells(toolbox, x, y, cellWidth, cells, mapper);
    const auto [childStart, childCount] = childrenRange(m_list, *this);
    DrawMiniBar(toolbox, x, y, cellWidth, firstCell, cellCount, mapper, childStart, childCount);
    DrawBackgroundTrack(toolbox, control, x, y, cellWidth, selected, cells, firstCell, cellCount, mapper, firstCell,
                        cellCount);

    const TL_Track& track = *GetTrack();
    const int c0 = mapper.GetMappedIndex(track.GetStartFrame());
    const int d = mapper.GetMappedIndexCeil(track.GetStartFrame() + m_effectDuration) - c0;
    // These stay at zero for a track without frames, which also switches off the tick loop near
    // the end.
    int rest = 0;
    unsigned long tick = kBlack;
    int barCells = 0;
    if (track.GetNumberOfFrames() > 0) {
        // The effect repeats every d cells past its duration.
        const bool cellSelection = selected && cells.IsCell();
        const unsigned long fill = cellSelection ? kLightGrey : lighter(track.GetBarColor());
        tick = cellSelection ? kWhite : kBlack;
        barCells = mapper.GetMappedIndexCeil(track.GetStartFrame() + track.GetNumberOfFrames()) - c0;
        // Start 0, a bar of 10 cells and a duration of 4 give d 4 and rest 6: the fill covers
        // cells 4 to 9, and the ticks drawn later stand at 4 and 8.
        rest = barCells - d;
        if (rest != 0)
            toolbox->DrawSolidRectangle(x + cellWidth * (c0 + d), y + 2, cellWidth * rest - 1, 14, fill);
    }
    if (selected) {
        const int s = mapper.GetMappedIndex(cells.GetStartCell());
        const int e = mapper.GetMappedIndex(cells.GetStartCell() + cells.GetNumberOfCells() - 1);
        const int end = c0 + d;
        // Selected cells inside the duration black, past it light grey (nothing for a whole layer).
        const int inside = (std::min(end, e + 1) - s) * cellWidth - 2;
        // The selection is split where the first pass ends: with cells 2 to 6 selected and end 4,
        // the black part spans cells 2 and 3, the light grey part 4 to 6.
        if (end > s && inside > 0)
            toolbox->DrawSolidRectangle(x + cellWidth * s + 1, y + 2, inside, 14, kBlack);
        if (e >= end) {
            const int from = std::max(end, s);
            if (e - from + 1 > 0)
                toolbox->DrawSolidRectangle(x + cellWidth * from + 1, y + 2, cellWidth * (e - from + 1) - 2, 14,
                                            kLightGrey);
        }
        // A white line on the last pixel of each selected cell except the final one separates the
        // cells; cells 2 to 6 get four lines.
        for (int i = 0; i < e - s; ++i) {
            const int sx = x + (s + i) * cellWidth + cellWidth - 1;
            toolbox->DrawLine(sx, y + 2, sx, y + 15, kWhite);
        }
    }
    // Ticks come after the selection fill, so it can't cover them. The step falls back to 1 when d
    // is 0, as a step of 0 would never end the loop.
    if (rest != 0) {
        for (int w = d; w < barCells; w += d > 0 ? d : 1) {
            const int tx = x + cellWidth * (w + c0);
            toolbox->DrawLine(tx, y + 2, tx, y + 15, tick);
        }
    }
    DrawTrackSymbols(toolbox, control, x, y, cellWidth, selected, cells, firstCell, cellCount, mapper);
    if (drawGhost)
        DrawTrackGhost(toolbox, x, y, cellWidth, mapper);
}
