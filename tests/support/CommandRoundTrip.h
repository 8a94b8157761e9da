#pragma once
// Do, undo, redo of one editing command through the project's undo manager:
// after undo the stored bytes equal those before the command, after redo
// those after it (and a second undo gives the first bytes again).

#include "core/commands/UT_UndoRedoManager.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <functional>

struct CommandRoundTrip {
    QByteArray before;
    QByteArray after;
};

// stored() returns the project's bytes. The command stays the caller's.
inline CommandRoundTrip RunCommandRoundTrip(UT_UndoRedoManager& manager, UT_Command& command,
                                            const std::function<QByteArray()>& stored,
                                            const char* label = "Command")
{
    CommandRoundTrip trip;
    trip.before = stored();
    EXPECT_TRUE(manager.ExecuteCommand(&command, UT_String(label))) << label << ": no inverse";
    trip.after = stored();
    EXPECT_TRUE(manager.Undo()) << label;
    EXPECT_EQ(stored(), trip.before) << label << ": undo did not give back the bytes before";
    EXPECT_TRUE(manager.Redo()) << label;
    EXPECT_EQ(stored(), trip.after) << label << ": redo did not give back the bytes after";
    EXPECT_TRUE(manager.Undo()) << label;
    EXPECT_EQ(stored(), trip.before) << label << ": a second undo differs from the first";
    EXPECT_TRUE(manager.Redo()) << label;
    return trip;
}
