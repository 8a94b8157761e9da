#include "motion/CMotionServices.h"

#include "core/PR_Preferences.h"
#include "core/UT_MessageHandler.h"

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
    UT_WarningMessage(text);
}
