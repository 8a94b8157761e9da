#pragma once
// The listener a scanner connection reports an acquisition to: Start before
// the first page, AddImage once per page (the listener takes the image
// over), End after the last page, also when no page came.

class BM_UncompressedBitmap;

class UT_TWAINListener {
public:
    virtual ~UT_TWAINListener() = default;
    virtual void Start() = 0;
    virtual void AddImage(BM_UncompressedBitmap* image) = 0;
    virtual void End() = 0;
    // Whether the listener takes greyscale pages as 8-bit grey images.
    virtual bool Wants8bitGrayScale() const { return false; }
};
