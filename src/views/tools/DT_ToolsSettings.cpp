/*
 * Loads the persistent drawing options once, at construction, and writes each one back as soon as
 * its setter is called. Switches are stored as the integers 0 and 1, the gap as its enum number
 * and the spacing as it is. Options set inline in the class never reach the preferences.
 */
#include "views/tools/DT_ToolsSettings.h"

#include "core/settings/PR_Preferences.h"

namespace {

const char* const kGroup = "DrawingTools";
// The merge-with-top-layer option has always been stored under "DrawOnTop";
// the spacing key keeps its old spelling, so stored choices keep working.
const char* const kSnapToContour = "SnapToContour";
// This key holds m_mergeWithTopLayer; the separate m_drawOnTop option is not stored at all.
const char* const kMergeWithTopLayer = "DrawOnTop";
const char* const kGapClosing = "GapClosing";
const char* const kAutoAlignment = "AutoSnapOnTransformation";
const char* const kAutoSpacing = "AutoSpacingSnapping";
const char* const kSpacing = "SapcingForAutoSnapOnTransformation";

bool LoadBool(const char* key, bool defaultValue)
{
    // Any non-zero stored number reads as true.
    return PR_Preferences::LoadUserPref(UT_String(kGroup), UT_String(key), defaultValue ? 1 : 0) != 0;
}

void Store(const char* key, int value)
{
    PR_Preferences::StoreUserPref(UT_String(kGroup), UT_String(key), value);
}

} // namespace

DT_ToolsSettings::DT_ToolsSettings()
{
    // The in-class initialisers have already run, so each member passes its own default as the
    // fallback for a missing preference.
    m_snapToContour = LoadBool(kSnapToContour, m_snapToContour);
    m_mergeWithTopLayer = LoadBool(kMergeWithTopLayer, m_mergeWithTopLayer);
    // Read as a plain int so that the range can be tested before the cast: 2 becomes kGapMedium,
    // while 4 or -1 becomes kGapLarge.
    const int gap = PR_Preferences::LoadUserPref(UT_String(kGroup), UT_String(kGapClosing), int(m_gapValue));
    // A stored value outside the four known ones reads as the default.
    m_gapValue = gap >= kGapDisabled && gap <= kGapLarge ? enGapValues(gap) : kGapLarge;
    m_autoAlignment = LoadBool(kAutoAlignment, m_autoAlignment);
    m_autoSpacing = LoadBool(kAutoSpacing, m_autoSpacing);
    m_spacing = PR_Preferences::LoadUserPref(UT_String(kGroup), UT_String(kSpacing), m_spacing);
}

// Use the setter when the choice should last: assigning the public member directly changes it for
// this object only.
void DT_ToolsSettings::SetSnapToContour(bool on)
{
    m_snapToContour = on;
    Store(kSnapToContour, on ? 1 : 0);
}

void DT_ToolsSettings::SetMergeWithTopLayer(bool on)
{
    m_mergeWithTopLayer = on;
    Store(kMergeWithTopLayer, on ? 1 : 0);
}

// The value is stored unchecked; the range test happens when it is next loaded.
void DT_ToolsSettings::SetGapValue(enGapValues gap)
{
    m_gapValue = gap;
    Store(kGapClosing, int(gap));
}

void DT_ToolsSettings::SetAutoAlignmentSnap(bool on)
{
    m_autoAlignment = on;
    Store(kAutoAlignment, on ? 1 : 0);
}

void DT_ToolsSettings::SetAutoSpacingSnapping(bool on)
{
    m_autoSpacing = on;
    Store(kAutoSpacing, on ? 1 : 0);
}

void DT_ToolsSettings::SetSpacingForAutoSnap(int spacing)
{
    m_spacing = spacing;
    Store(kSpacing, spacing);
}
