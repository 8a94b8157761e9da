#pragma once
// Drags on the level strip, in whole frames. An operation lives from the
// press to the release: the strip feeds it the frame under the grabbed point
// on every pulse and draws the clips from its GetStartAndStopFrame; the edit
// data is written once, at MouseUp, so its observers hear of the drag only
// when it ends. While it runs it keeps to the edit data's placement rules.

#include "document/sound/AS_SoundSpanLayout.h"

class SE_SoundLevelDlgData;

class SE_SoundLevelDragOperation {
public:
    SE_SoundLevelDragOperation(SE_SoundLevelDlgData* data, int index) : m_data(data), m_index(index) {}
    SE_SoundLevelDragOperation(const SE_SoundLevelDragOperation&) = delete;
    SE_SoundLevelDragOperation& operator=(const SE_SoundLevelDragOperation&) = delete;
    virtual ~SE_SoundLevelDragOperation() = default;

    virtual void MouseDragged(long frame) = 0;
    virtual void MouseUp() = 0;
    // Where clip `index` shows while the drag runs.
    virtual void GetStartAndStopFrame(long index, long& start, long& stop) const = 0;

    int GetIndex() const { return m_index; }

protected:
    SE_SoundLevelDlgData* m_data;
    int m_index;
};

// The clip's start frame; the stop stays.
class SE_SoundLevelDragStartFrame : public SE_SoundLevelDragOperation {
public:
    SE_SoundLevelDragStartFrame(SE_SoundLevelDlgData* data, int index, long frame);
    void MouseDragged(long frame) override;
    void MouseUp() override;
    void GetStartAndStopFrame(long index, long& start, long& stop) const override;

private:
    long m_current;
};

// The clip's stop frame; the start stays.
class SE_SoundLevelDragStopFrame : public SE_SoundLevelDragOperation {
public:
    SE_SoundLevelDragStopFrame(SE_SoundLevelDlgData* data, int index, long frame);
    void MouseDragged(long frame) override;
    void MouseUp() override;
    void GetStartAndStopFrame(long index, long& start, long& stop) const override;

private:
    long m_current;
};

// The whole clip: the clips it lands on are pushed aside, and the release
// moves every clip that changed with one MoveSounds.
class SE_SoundLevelDragClip : public SE_SoundLevelDragOperation {
public:
    SE_SoundLevelDragClip(SE_SoundLevelDlgData* data, int index, long frame);
    void MouseDragged(long frame) override;
    void MouseUp() override;
    void GetStartAndStopFrame(long index, long& start, long& stop) const override;

private:
    void Arrange(long start);

    long m_grab;                // press frame - the clip's start at the press
    SpanLayout::Span m_dragged; // where the dragged clip is
    SpanLayout::Row m_others;   // the other clips, in clip order
};
