#pragma once
// Drags on the sound strip, in seconds and pixels: the played part's edges
// or the whole played part, the stop-frame marker, and the volume envelope's
// points. As on the level strip, an operation lives from the press to the
// release, the strip draws from its getters while it runs, and the edit data
// is written once, at MouseUp.

#include "core/geometry/UT_Rect.h"
#include "document/sound/SE_SoundBufferDesc.h"

class SE_SoundLevelDlgData;

class SE_SoundBufferDragOperation {
public:
    SE_SoundBufferDragOperation(SE_SoundLevelDlgData* data, int index) : m_data(data), m_index(index) {}
    SE_SoundBufferDragOperation(const SE_SoundBufferDragOperation&) = delete;
    SE_SoundBufferDragOperation& operator=(const SE_SoundBufferDragOperation&) = delete;
    virtual ~SE_SoundBufferDragOperation() = default;

    // p in the sound strip's image coordinates.
    virtual void MouseDragged(UT_Point const& p) = 0;
    virtual void MouseUp() = 0;
    // The values the strip shows while the drag runs; by default the edit data's.
    virtual float GetCurrentStopTime() const;
    virtual float GetCurrentStartTime() const;
    virtual long GetCurrentStopFrame() const;
    // True when the clip has an envelope.
    virtual bool GetCurrentEnvelope(SE_EnvelopeDesc& envelope) const;

protected:
    SE_SoundLevelDlgData* m_data;
    int m_index;
};

class SE_SoundBufferDragStartStopTime : public SE_SoundBufferDragOperation {
public:
    enum Drag_Type {
        eStart = 0,
        eStop = 1,
        eEitherEdge = 2, // both edges under the press: the first move chooses
        eMove = 3,       // the whole played part
    };
    // pressX in image pixels.
    SE_SoundBufferDragStartStopTime(SE_SoundLevelDlgData* data, int index, Drag_Type type, int pressX);
    void MouseDragged(UT_Point const& p) override;
    void MouseUp() override;
    float GetCurrentStopTime() const override { return m_stop; }
    float GetCurrentStartTime() const override { return m_start; }
    Drag_Type GetType() const { return m_type; }

private:
    Drag_Type m_type;
    float m_grabTime;
    float m_start;
    float m_stop;
};

class SE_SoundBufferDragStopFrame : public SE_SoundBufferDragOperation {
public:
    SE_SoundBufferDragStopFrame(SE_SoundLevelDlgData* data, int index);
    void MouseDragged(UT_Point const& p) override;
    void MouseUp() override;
    long GetCurrentStopFrame() const override { return m_stop; }

private:
    long m_stop;
};

class SE_SoundBufferDragEnvelopePoint : public SE_SoundBufferDragOperation {
public:
    // pointIndex -1 adds a point at the press time, when the envelope takes
    // one more; allPasses is the strip's rectangle of all passes at the press.
    SE_SoundBufferDragEnvelopePoint(SE_SoundLevelDlgData* data, int index, int pointIndex, bool firstChannel,
                                    int pressX, const UT_Rect& allPasses);
    void MouseDragged(UT_Point const& p) override;
    void MouseUp() override;
    bool GetCurrentEnvelope(SE_EnvelopeDesc& envelope) const override;
    int GetPointIndex() const { return m_point; }

    // Dragged farther than this above or below the rectangle, the point goes.
    static constexpr int kRemoveDistance = 40;

private:
    SE_EnvelopeDesc m_working{8};
    SE_EnvelopeDesc m_atPress{8};
    bool m_firstChannel;
    float m_grabTime;
    int m_point;
    UT_Rect m_allPasses;
};
