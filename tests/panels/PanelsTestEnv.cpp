// The panel tests: preferences in a temporary folder, and text measured in a
// pinned font, so that label extents and step choices are the same on every
// machine.
#include "PanelsTestSupport.h"

#include "support/PreferencesTestEnv.h"

#include <QApplication>
#include <QFont>

namespace {

class PanelsEnvironment : public TempPreferencesEnvironment {
protected:
    void Prepare(PR_Preferences& p) override
    {
        p.m_useLinearSpline = false;
        p.m_createConstantKeyFrame = false;
        p.m_angleUnit = 0;
        p.m_coordinateUnit = 3;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(10);
        QApplication::setFont(font);
    }
};

const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new PanelsEnvironment);

} // namespace
