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

// A character whose definition is a whole (tiny) tag of the given code
// holding its id, so written movies stay walkable tag by tag.
class TagShape : public flaCharacterBase {
public:
    TagShape(int id, int code = 2) : flaCharacterBase(id), code(code) {}
    void SetTransformation(const flaMatrix&) override {}
    void DumpCharacterInFile(flaDump& dump) const override
    {
        dump.DataU16(static_cast<unsigned short>(code << 6 | 2));
        dump.DataU16(static_cast<unsigned short>(m_id));
    }
    int code;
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
