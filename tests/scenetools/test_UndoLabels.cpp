// Every undo label of the scene-planning commands has its line in the
// English string table, so the translation layer finds it.
#include "scenetools/DC_MotionPathCommands.h"
#include "scenetools/DC_UpdateCameraCommand.h"
#include "scenetools/DC_UpdateElementCommand.h"
#include "scenetools/DC_UpdatePegCommand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

// Catches undo labels that the English string table lacks. EnglishKeys reads the table from the
// source tree into a set, and the test looks up the labels of the peg, element, camera, spline and
// spline point commands kind by kind, then a fixed list of further labels. That list does not grow
// by itself, so a new label of that sort has to be added by hand.
std::set<std::string> EnglishKeys()
{
    std::ifstream in(std::string(VZ_SOURCE_ROOT) + "/resources/en.lproj/Localizable.strings");
    // This check is not fatal because the ASSERT macros cannot be used in a function that returns
    // a value. A missing file yields an empty set, which stops the test itself.
    EXPECT_TRUE(in.good());
    // Matches an entry that stands on one line, and captures its key with any backslash escapes
    // left as written. The pattern contains a bracket followed by a quote, which would end a raw
    // string without the extra delimiter.
    const std::regex line(R"re(^\s*"((?:[^"\\]|\\.)*)"\s*=\s*"(?:[^"\\]|\\.)*"\s*;)re");
    std::set<std::string> keys;
    std::string text;
    while (std::getline(in, text)) {
        std::smatch m;
        if (std::regex_search(text, m, line))
            keys.insert(m[1]);
    }
    return keys;
}

} // namespace

TEST(UndoLabels, EveryLabelIsInTheEnglishTable)
{
    const std::set<std::string> keys = EnglishKeys();
    ASSERT_FALSE(keys.empty());
    // Kinds are walked by number up to kKindCount, so one added before it is covered at once. A
    // peg kind without a label is skipped.
    for (int kind = 0; kind < DC_UpdatePegCommand::kKindCount; ++kind) {
        const std::string label = DC_UpdatePegCommand::GetLabelText(static_cast<DC_UpdatePegCommand::enPegDataType>(kind));
        if (!label.empty())
            EXPECT_TRUE(keys.count(label)) << "kind " << kind << ": " << label;
    }
    for (int kind = 0; kind < DC_UpdateElementCommand::kKindCount; ++kind) {
        const std::string label =
            DC_UpdateElementCommand::GetLabelText(static_cast<DC_UpdateElementCommand::enElementDataType>(kind));
        // The comparison works both ways: it fails if another kind loses its label or if this one
        // gains one.
        EXPECT_EQ(label.empty(), kind == DC_UpdateElementCommand::eElementRename) << "element kind " << kind;
        if (!label.empty()) {
            EXPECT_TRUE(keys.count(label)) << "element kind " << kind << ": " << label;
        }
    }
    for (int kind = 0; kind < DC_UpdateCameraCommand::kKindCount; ++kind) {
        const std::string label =
            DC_UpdateCameraCommand::GetLabelText(static_cast<DC_UpdateCameraCommand::enCameraDataType>(kind));
        EXPECT_EQ(label.empty(), kind == DC_UpdateCameraCommand::eCameraStartFrame) << "camera kind " << kind;
        if (!label.empty()) {
            EXPECT_TRUE(keys.count(label)) << "camera kind " << kind << ": " << label;
        }
    }
    // Spline kinds have no exception, so each one's label is looked up.
    for (int kind = 0; kind < DC_UpdateSplineCommand::kKindCount; ++kind)
        EXPECT_TRUE(keys.count(
            DC_UpdateSplineCommand::GetLabelText(static_cast<DC_UpdateSplineCommand::enSplineDataType>(kind))))
            << "spline kind " << kind;
    for (int kind = 0; kind < DC_UpdateSplinePointCommand::kKindCount; ++kind)
        EXPECT_TRUE(keys.count(DC_UpdateSplinePointCommand::GetLabelText(
            static_cast<DC_UpdateSplinePointCommand::enSplinePointDataType>(kind))))
            << "spline point kind " << kind;
    // The labels of the drag, element, camera, path, effect and keyframe
    // commands, and those their callers give.
    for (const char* label :
         {"Add Keyframe", "Uniform Keyframe", "Flip Vertical", "Flip Horizontal", "Transform", "Scale", "Rotate",
          "Move Drawing", "Move Peg", "Move Peg Ghost", "Move Camera", "Resize Camera", "Rename Camera",
          "Camera Change", "Change FOV", "Change Duration", "Move Rotation Pivot", "Move Scaling Pivot",
          "Move Pivot Point", "Change Drop Shadow", "Change Element Type", "Add Point", "Remove Point", "Move Point",
          "Change Tension", "Change Continuity", "Change Bias", "Lock in Time", "Lock in Space", "Constant Interval",
          "Add CT KeyFrame", "Remove CT KeyFrame", "Change Colour Transform"})
        EXPECT_TRUE(keys.count(label)) << label;
}
