#include "motion/CMotionServices.h"

#include <QDebug>

namespace {
CMotionServices::PreferenceHook& preferenceHook()
{
    static CMotionServices::PreferenceHook hook;
    return hook;
}
CMotionServices::WarningHook& warningHook()
{
    static CMotionServices::WarningHook hook;
    return hook;
}
} // namespace

CSceneMotionPreferences CMotionServices::ScenePreferences()
{
    const PreferenceHook& hook = preferenceHook();
    return hook ? hook() : CSceneMotionPreferences();
}

void CMotionServices::SetPreferenceHook(PreferenceHook hook)
{
    preferenceHook() = std::move(hook);
}

void CMotionServices::Warning(const UT_String& text)
{
    const WarningHook& hook = warningHook();
    if (hook)
        hook(text);
    else
        qWarning().noquote() << text.ToQString();
}

void CMotionServices::SetWarningHook(WarningHook hook)
{
    warningHook() = std::move(hook);
}
