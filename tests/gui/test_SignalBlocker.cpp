// The signal blocker guard: changes from code emit nothing while it lives,
// and the blocking it found comes back when it ends.
#include "gui/base/GUT_SignalBlockerHelper.h"

#include <QSignalSpy>
#include <QSpinBox>
#include <gtest/gtest.h>

TEST(SignalBlocker, AChangeThroughTheGuardEmitsNothing)
{
    QSpinBox box;
    QSignalSpy spy(&box, &QSpinBox::valueChanged);
    {
        signalBlockerHelper<QSpinBox> guard(&box);
        guard->setValue(5);
        EXPECT_EQ(guard.get(), &box);
        EXPECT_TRUE(box.signalsBlocked());
    }
    EXPECT_EQ(box.value(), 5);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(box.signalsBlocked());
    box.setValue(6);
    EXPECT_EQ(spy.count(), 1);
}

TEST(SignalBlocker, AnAlreadyBlockedWidgetStaysBlocked)
{
    QSpinBox box;
    QSignalSpy spy(&box, &QSpinBox::valueChanged);
    box.blockSignals(true);
    {
        signalBlockerHelper<QSpinBox> guard(&box);
        guard->setValue(3);
    }
    EXPECT_TRUE(box.signalsBlocked());
    box.setValue(4);
    EXPECT_EQ(spy.count(), 0);
}

TEST(SignalBlocker, NestedGuardsEmitNothingUntilTheOuterOneEnds)
{
    QSpinBox box;
    QSignalSpy spy(&box, &QSpinBox::valueChanged);
    {
        signalBlockerHelper<QSpinBox> outer(&box);
        {
            signalBlockerHelper<QSpinBox> inner(&box);
            inner->setValue(1);
        }
        // The inner guard found the widget blocked and left it so.
        EXPECT_TRUE(box.signalsBlocked());
        outer->setValue(2);
        EXPECT_EQ(spy.count(), 0);
    }
    EXPECT_FALSE(box.signalsBlocked());
    box.setValue(7);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 7);
}
