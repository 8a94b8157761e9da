#pragma once
// Frames to timeline cells, n frames a cell (1 in this product).

class TL_IndexMapper {
public:
    virtual ~TL_IndexMapper();
    virtual int GetMappedIndex(int frame) const = 0;
    virtual int GetMappedIndexCeil(int frame) const = 0;
    // The first frame of a cell.
    virtual int GetReverseMappedIndex(int cell) const = 0;
    // The last frame of a cell.
    virtual int GetMappedFrame(int cell) const = 0;
};

class TL_TimelineMapper : public TL_IndexMapper {
public:
    // Values below 1 count as 1.
    void SetFramesPerCell(int n) { m_framesPerCell = n < 1 ? 1 : n; }
    int GetFramesPerCell() const { return m_framesPerCell; }
    int GetMappedIndex(int frame) const override { return frame / m_framesPerCell; }
    int GetMappedIndexCeil(int frame) const override { return (frame + m_framesPerCell - 1) / m_framesPerCell; }
    int GetReverseMappedIndex(int cell) const override { return cell * m_framesPerCell; }
    int GetMappedFrame(int cell) const override { return (cell + 1) * m_framesPerCell - 1; }

private:
    int m_framesPerCell = 1;
};
