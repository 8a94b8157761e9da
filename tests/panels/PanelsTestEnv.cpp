// The panel tests: preferences in a temporary folder, and text measured in a
// pinned font, so that label extents and step choices are the same on every
// machine.
#include "PanelsTestSupport.h"

#include "support/PreferencesTestEnv.h"

#include <QApplication>
#include <QFont>

namespace {

// Uses the pin at namespace scope, so fontconfig is pointed at it before main.
const bool s_fontsPinned = vz_test::kPanelFontsPinned;

class PanelsEnvironment : public TempPreferencesEnvironment {
protected:
    void Prepare(PR_Preferences& p) override
    {
        p.m_useLinearSpline = false;
        p.m_createConstantKeyFrame = false;
        p.m_angleUnit = 0;
        p.m_coordinateUnit = 3;
        EXPECT_TRUE(s_fontsPinned);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(10);
        QApplication::setFont(font);
    }
};

const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new PanelsEnvironment);

} // namespace
