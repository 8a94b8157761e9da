#pragma once
// Small stand-in characters for the movie model's tests: a shape that
// records the transformation it is given and a sprite with its own frames.

#include "swf/flaDump.h"
#include "swf/flaMovie.h"

namespace swftest {

class TestShape : public flaCharacterBase {
public:
    using flaCharacterBase::flaCharacterBase;
    void SetTransformation(const flaMatrix& matrix) override
    {
        transformation = matrix;
        ++transformations;
    }
    void DumpCharacterInFile(flaDump& dump) const override
    {
        dump.DataU16(static_cast<unsigned short>(m_id));
    }
    flaMatrix transformation;
    int transformations = 0;
};

class TestSprite : public flaCharacterBase {
public:
    using flaCharacterBase::flaCharacterBase;
    bool IsSprite() const override { return true; }
    flaMovie* GetSpriteTimeline() const override { return &timeline; }
    void SetTransformation(const flaMatrix&) override { ++transformations; }
    void DumpCharacterInFile(flaDump&) const override {}
    mutable flaMovie timeline;
    int transformations = 0;
};

} // namespace swftest
