#pragma once

#include "canvas/software/SR_Polygon.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Arcs for round caps and joins: about one point per pixel of radius per half turn.
class SR_HemicycleGenerator {
public:
    explicit SR_HemicycleGenerator(float radius);
    // Appends arc points around centre, from direction from towards to (end points excluded).
    void FillCircleSection(const SR_Point& centre, const SR_Vector& from, const SR_Vector& to, SR_Polygon& polygon) const;
    int GetStepCount() const { return m_steps; }

private:
    float m_radius;
    int m_steps;
    float m_cos;
    float m_sin;
};

// The crossing of the line through p along u with the line through q along v.
class SR_Intersector {
public:
    SR_Intersector(const SR_Point& p, const SR_Vector& u, const SR_Point& q, const SR_Vector& v);
    float x = 0.0f;
    float y = 0.0f;
};

// A stroke: points and a half width, turned into one filled polygon per
// segment, whose rows it keeps (not the polygons).
class SR_PolyLine : public SR_ShadedObject {
public:
    SR_PolyLine(float halfWidth, SR_Shader* shader, bool round);
    ~SR_PolyLine() override;

    void Add(const SR_Point& p);
    bool Prepare(int height, int width, const SR_Options& options) override;
    void UnPrepare() override;
    void CalcCoverage(SR_MaskLine& line, SR_Sampling* s) const;
    // The outlines of the pieces Prepare(height, width) draws, in its order.
    std::vector<std::vector<SR_Point>> GetPieceOutlines(int height, int width);

    const std::vector<SR_Point>& GetPoints() const { return m_points; }
    float GetHalfWidth() const { return m_halfWidth; }

private:
    void WidenFor(float y);
    // f(piece) for each piece that can reach a canvas of that size, built
    // into piece (emptied first).
    template <class F> void ForPieces(int height, int width, SR_Polygon& piece, F&& f);

    std::vector<SR_Point> m_points;
    float m_halfWidth;
    bool m_round;
    // The stroke's rows, each with the data of every piece crossing it side
    // by side (in the pieces' order): a row reads one stretch of memory
    // instead of looking through the pieces and into each. Row firstRow + i
    // lies from byte m_rowStart[i] to m_rowStart[i + 1] of
    // m_rowData: per piece, its crossing count and segment count, then its
    // crossings (sorted), then its partial segments.
    int m_rowFirst = 0;
    int m_rowCount = 0;
    std::vector<uint32_t> m_rowStart;
    // Bytes, each piece's part 4-byte aligned (the counts and crossings are
    // copied in, and read back as the floats and segments they were).
    std::unique_ptr<unsigned char[]> m_rowData;
    // A piece's rows: canvas rows first on, rows offset on in the collector.
    struct PieceRows {
        int first;
        int count;
        size_t offset;
    };
    // Lays out the rows the pieces entered into rows straight into the
    // stroke's rows.
    void LayOutRows(SR_ScanLineContainer::Collector& rows, const std::vector<PieceRows>& pieces);
};
