/*
 * Builds the loader's settings from the stored preferences, on top of the struct's defaults.
 */
#include "webmessages/WM_LoaderSettings.h"

#include "core/settings/PR_Preferences.h"

WM_LoaderSettings WM_LoaderSettings::fromPreferences()
{
    WM_LoaderSettings settings;
    const UT_String group("WebMessage");
    settings.host = PR_Preferences::LoadUserPref(group, UT_String("ServerHost"), UT_String()).ToQString().trimmed();
    const int port = PR_Preferences::LoadUserPref(group, UT_String("ServerPort"), settings.port);
    // A stored port outside 1 to 65535, such as 0 or 70000, is ignored and 443 stays.
    if (port > 0 && port <= 65535)
        settings.port = port;
    settings.trustedCertificates =
        PR_Preferences::LoadUserPref(group, UT_String("TrustedCertificates"), UT_String()).ToQString();
    return settings;
}
