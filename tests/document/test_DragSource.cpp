// The source side of a drag.

#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragSource.h"

#include <gtest/gtest.h>

namespace {

// Counts its own destruction in an int that lives outside it, so the test can still read the count
// once the object has gone.
class RecordingSource : public DD_NativeDragSource {
public:
    RecordingSource(DD_DragSource& owner, int* deaths) : DD_NativeDragSource(owner), m_deaths(deaths) {}
    ~RecordingSource() override { ++*m_deaths; }
    // Adds move to the mode it was given. Copy was set by the test, so a result with both flags
    // shows the mode went in and the answer came back.
    DD_DropMode DoDragAndDrop(const DD_DropMode& mode, const DD_DragObject& object) override
    {
        seen = &object;
        DD_DropMode result(mode);
        result.SetMove(true);
        return result;
    }
    const DD_DragObject* seen = nullptr;
    int* m_deaths;
};

} // namespace

TEST(DragSource, NativeSourceRunsTheDragAndIsReplaced)
{
    int deaths = 0;
    DD_DragObject payload;
    DD_DropMode mode;
    mode.SetCopy(true);
    {
        // The inner block ends the life of the drag source before the last count is read.
        DD_DragSource source;
        // Without a native source the drag is cancelled.
        const DD_DropMode none = source.DoDragAndDrop(mode, payload);
        EXPECT_FALSE(none.IsDrop());
        EXPECT_FALSE(source.GiveCursorFeedback(mode));

        auto* native = new RecordingSource(source, &deaths);
        source.SetNativeDragSource(native);
        const DD_DropMode result = source.DoDragAndDrop(mode, payload);
        EXPECT_TRUE(result.IsMove());
        EXPECT_TRUE(result.IsCopy());
        EXPECT_EQ(native->seen, &payload);
        EXPECT_EQ(&native->GetOwner(), &source);

        EXPECT_TRUE(native->GetPixmap().isNull());
        EXPECT_EQ(native->GetPreviewFirst(), VS_Vector(0, 0, 0));
        native->SetPreviewSize(VS_Vector(1, 2, 0), VS_Vector(3, 4, 0));
        EXPECT_EQ(native->GetPreviewSecond(), VS_Vector(3, 4, 0));
        const UT_Id id = UT_Id::FromInt64(77);
        native->SetGUID(id);
        EXPECT_EQ(native->GetGUID(), id);

        // Replacing a native source destroys the former one, so deaths becomes 1 and native must
        // not be used from here on. The replacement dies with source at the end of the block,
        // which makes 2.
        source.SetNativeDragSource(new RecordingSource(source, &deaths));
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 2);
}
