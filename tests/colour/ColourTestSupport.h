/*
 * Builds solid and gradient colours from markers, reads the markers back, and records the picker's
 * callbacks for tests to inspect.
 */
#pragma once
// Colours for the picker and painter tests, and a listener that records what
// the picker tells it.

#include "colour/picker/CUI_ColorPickerCtrl.h"

#include <memory>
#include <string>
#include <vector>

namespace colourtest {

// A solid colour is a single marker at position 0. The caller owns the result.
inline std::unique_ptr<CM_SingleVersionColor> Plain(const CM_Rgba& c, const char* name = "")
{
    auto colour = std::make_unique<CM_SingleVersionColor>(UT_String(name), CM_Color::Solid, -1, false);
    colour->GetColor().AddColorMarker(colour->GetStyle(), CM_GradientData(0.0, c));
    return colour;
}

struct Stop {
    double position;
    CM_Rgba colour;
};

// Adds the stops in the order given, without sorting or checking them here; an empty list adds no
// marker.
inline std::unique_ptr<CM_SingleVersionColor> Gradient(CM_Color::enColorType type, const std::vector<Stop>& stops,
                                                       const char* name = "")
{
    auto colour = std::make_unique<CM_SingleVersionColor>(UT_String(name), type, -1, false);
    for (const Stop& s : stops)
        colour->GetColor().AddColorMarker(colour->GetStyle(), CM_GradientData(s.position, s.colour));
    return colour;
}

// Copies the markers of the colour's own style, so the result does not depend on the colour
// staying alive.
inline std::vector<CM_GradientData> Markers(const CM_SingleVersionColor& c)
{
    std::vector<CM_GradientData> out;
    for (auto it = c.GetColor().Begin(c.GetStyle()), end = c.GetColor().End(c.GetStyle()); it != end; ++it)
        out.push_back(*it);
    return out;
}

// Keeps values instead of references to the reported colour, so entries remain usable after the
// callback. Each kind of callback has its own list, so the order between different kinds is not
// recorded.
struct RecordingListener : CUI_ColorPickerListener {
    struct Change {
        int type;
        CM_Rgba colour;
        std::string name;
        int markers;
    };
    std::vector<Change> changes;
    std::vector<bool> typeChanges;
    std::vector<CM_Rgba> closings;
    void OnAdvancedColorPickerClosed(const CM_SingleVersionColor& c) override
    {
        closings.push_back(c.GetColor().GetColor(c.GetStyle()));
    }
    void OnColorPickerChange(const CM_SingleVersionColor& c) override
    {
        changes.push_back({c.GetColor().GetColorType(), c.GetColor().GetColor(c.GetStyle()),
                           c.GetColor().GetName().utf8(), c.GetColor().Size(c.GetStyle())});
    }
    void OnColorTypeChange(bool on) override { typeChanges.push_back(on); }
};

} // namespace colourtest
