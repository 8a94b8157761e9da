#pragma once
// SpanLayout: places one span (a run of frames, such as a sound clip being
// dragged) among a row of other spans so that no two overlap, pushing the
// others aside as little as possible. Moving the dragged span costs a
// thousand times as much as moving another span by the same distance.

#include <cstdint>
#include <vector>

class SpanLayout {
public:
    // Covers start up to start + length (exclusive).
    struct Span {
        int32_t start = 0;
        int32_t length = 0;
        int32_t end() const { return start + length; }
        bool operator==(const Span&) const = default;
    };
    using Row = std::vector<Span>;
    using iterator = Row::iterator;

    // Rearranges the row (sorted, not overlapping) and the moved span in
    // place; nothing changes when the span overlaps nothing or no
    // arrangement fits.
    static void ArrangeSpan(Row& row, Span& moved);
    // The first and last spans of the row overlapping span; -1 and -1 for none.
    static void FindIntersection(const Row& row, const Span& span, int& first, int& last);
    // The largest int32 when the candidate span overlaps the candidate row;
    // otherwise 1000 x its displacement plus every other span's.
    static int32_t CalcWeight(const Row& candidateRow, const Span& candidate, const Row& startRow,
                              const Span& requested);
    // Pushes the spans before position left of start (and the whole run
    // right again when it would start below 0); returns the start left free.
    static int32_t PlaceSpansBefore(iterator first, iterator position, int32_t start);
    // Pushes the spans from position right of end; returns end.
    static int32_t PlaceSpansAfter(iterator position, iterator last, int32_t end);
};
