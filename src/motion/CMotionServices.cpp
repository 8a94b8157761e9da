#include "motion/CMotionServices.h"

#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"

#include <algorithm>

namespace {

// The texts of the open batch in the order they were first raised.
struct PendingWarnings {
    int depth = 0;
    std::vector<UT_String> texts;
};

PendingWarnings& pending()
{
    static PendingWarnings p;
    return p;
}

} // namespace

CSceneMotionPreferences CMotionServices::ScenePreferences()
{
    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    CSceneMotionPreferences p;
    p.useLinearSpline = prefs->m_useLinearSpline;
    p.createConstantKeyFrame = prefs->m_createConstantKeyFrame;
    p.tension = static_cast<float>(prefs->m_tension);
    p.continuity = static_cast<float>(prefs->m_continuity);
    p.bias = static_cast<float>(prefs->m_bias);
    return p;
}

void CMotionServices::Warning(const UT_String& text)
{
    PendingWarnings& p = pending();
    if (p.depth > 0) {
        if (std::find(p.texts.begin(), p.texts.end(), text) == p.texts.end())
            p.texts.push_back(text);
        return;
    }
    UT_WarningMessage(text);
}

CMotionWarningBatch::CMotionWarningBatch(std::set<UT_String>* sink)
    : m_sink(sink), m_outermost(pending().depth == 0)
{
    ++pending().depth;
}

CMotionWarningBatch::~CMotionWarningBatch()
{
    PendingWarnings& p = pending();
    --p.depth;
    if (!m_outermost)
        return;
    std::vector<UT_String> texts;
    texts.swap(p.texts);
    try {
        for (const UT_String& text : texts) {
            if (m_sink)
                m_sink->insert(text);
            else
                UT_WarningMessage(text);
        }
    } catch (...) {
        // A handler that fails must not take the operation down with it.
    }
}

bool CMotionWarningBatch::IsOpen() { return pending().depth > 0; }
