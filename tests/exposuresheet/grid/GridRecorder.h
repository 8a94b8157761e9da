/*
 * Copies each delivered record, in order of arrival, into a public vector that a test can filter
 * by kind and has to clear itself between steps, since nothing here empties it.
 */
#pragma once
// An observer that keeps every record the grid channel delivers.

#include "exposuresheet/grid/DS_WebVorlGridUpdateData.h"

#include <vector>

class GridRecorder : public DS_WebVorlGridObserverInterface {
public:
    void OnUpdateWebVorlGrid(const DS_WebVorlGridUpdateData& data) override { records.push_back(data); }
    std::vector<DS_WebVorlGridUpdateData> OfKind(int kind) const
    {
        std::vector<DS_WebVorlGridUpdateData> out;
        for (const DS_WebVorlGridUpdateData& r : records)
            if (r.kind == kind)
                out.push_back(r);
        return out;
    }
    std::vector<DS_WebVorlGridUpdateData> records;
};
