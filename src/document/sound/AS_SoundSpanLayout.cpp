/*
 * Tries the gaps around the spans that a moved span collides with and keeps the cheapest
 * arrangement. ArrangeSpan takes the overlapped indexes from FindIntersection, then for each gap
 * pushes a copy of the row aside with PlaceSpansBefore and PlaceSpansAfter and scores it with
 * CalcWeight. The row must be sorted by start, because both the search and the pushes stop at the
 * first span out of reach.
 */
#include "document/sound/AS_SoundSpanLayout.h"

#include <climits>
#include <cstdlib>

void SpanLayout::FindIntersection(const Row& row, const Span& span, int& first, int& last)
{
    first = last = -1;
    for (size_t i = 0; i < row.size(); ++i) {
        const Span& s = row[i];
        if (first < 0) {
            // Ends are exclusive, so spans that merely touch, such as 0 to 10 and 10 to 14, do not
            // overlap.
            if (s.start >= span.end())
                return;
            if (s.end() <= span.start)
                continue;
            first = last = static_cast<int>(i);
            continue;
        }
        if (s.start >= span.end())
            return;
        last = static_cast<int>(i);
    }
}

int32_t SpanLayout::CalcWeight(const Row& candidateRow, const Span& candidate, const Row& startRow,
                               const Span& requested)
{
    int first = -1, last = -1;
    FindIntersection(candidateRow, candidate, first, last);
    if (first >= 0)
        return INT32_MAX;
    long long weight = 1000LL * std::llabs(static_cast<long long>(candidate.start) - requested.start);
    for (size_t k = 0; k < candidateRow.size() && k < startRow.size(); ++k)
        weight += std::llabs(static_cast<long long>(candidateRow[k].start) - startRow[k].start);
    // Capped one below INT32_MAX, the mark of an overlap, so a very distant but free place can
    // still be chosen.
    return weight >= INT32_MAX ? INT32_MAX - 1 : static_cast<int32_t>(weight);
}

int32_t SpanLayout::PlaceSpansBefore(iterator first, iterator position, int32_t start)
{
    int32_t newStart = start;
    for (iterator it = position; it != first;) {
        --it;
        if (!(newStart < it->end()))
            break;
        it->start = newStart - it->length;
        newStart = it->start;
    }
    // With spans 0 to 10 and 12 to 17 and start 13, the pushes give -2 to 8 and 8 to 13; the shift
    // by 2 makes them 0 to 10 and 10 to 15, and 15 is returned.
    if (first != position && first->start < 0) {
        const int32_t shift = -first->start;
        for (iterator it = first; it != position; ++it)
            it->start += shift;
        return (position - 1)->end();
    }
    return start;
}

int32_t SpanLayout::PlaceSpansAfter(iterator position, iterator last, int32_t end)
{
    int32_t current = end;
    for (iterator it = position; it != last; ++it) {
        if (!(it->start < current))
            break;
        it->start = current;
        current = it->end();
    }
    return end;
}

void SpanLayout::ArrangeSpan(Row& row, Span& moved)
{
    int first = -1, last = -1;
    FindIntersection(row, moved, first, last);
    if (first < 0)
        return;
    int32_t best = INT32_MAX;
    Row bestRow;
    Span bestSpan;
    // Gap i lies before row[i]. For a row of 0 to 10 and 10 to 20 and a moved span of 5 to 9, gap
    // 0 costs 9 + 9 = 18 and gap 1 costs 5 x 1000 + 4 = 5004, so the moved span stays at 5.
    for (int i = first; i <= last + 1; ++i) {
        Row candidate = row;
        Span span = moved;
        span.start = PlaceSpansBefore(candidate.begin(), candidate.begin() + i, span.start);
        PlaceSpansAfter(candidate.begin() + i, candidate.end(), span.end());
        const int32_t weight = CalcWeight(candidate, span, row, moved);
        // The strict comparison keeps the leftmost gap when two cost the same.
        if (weight < best) {
            best = weight;
            bestRow = std::move(candidate);
            bestSpan = span;
        }
    }
    if (best == INT32_MAX)
        return;
    row = std::move(bestRow);
    moved = bestSpan;
}
