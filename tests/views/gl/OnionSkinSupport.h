#pragma once
// The application's onion-skin and light-table answers, and the preferences
// the drawing-view tests change, for tests that paint a dense drawing over
// its onion skin.
#include "core/settings/PR_Preferences.h"
#include "render/VZSAppRenderInterface.h"

namespace onionskintest {

// Stands in for the application while it lives.
class AppDouble : public VZSAppRenderInterface {
public:
    AppDouble() : m_previous(SetInstance(this)) {}
    ~AppDouble() override { SetInstance(m_previous); }
    AppDouble(const AppDouble&) = delete;
    AppDouble& operator=(const AppDouble&) = delete;
    bool InPlayback() const override { return false; }
    int GetOnionSkinPreviousDrawing() const override { return before; }
    int GetOnionSkinNextDrawing() const override { return after; }
    bool AutoLightTableEnabled() const override { return lightTable; }
    int before = 1, after = 1;
    bool lightTable = true;

private:
    VZSAppRenderInterface* m_previous;
};

// The onion skin tinted and faded, no outline, the light table washed and no
// full-scene antialiasing; put back after.
struct Prefs {
    Prefs()
    {
        PR_Preferences* p = PR_Preferences::GetInstance();
        saved[0] = p->m_enableOSShade;
        saved[1] = p->m_enableOSTransparency;
        saved[2] = p->m_outlineOnOnionSkin;
        saved[3] = p->m_enableALTShade;
        saved[4] = p->m_openGLFSAA;
        p->m_enableOSShade = true;
        p->m_enableOSTransparency = true;
        p->m_outlineOnOnionSkin = false;
        p->m_enableALTShade = true;
        p->m_openGLFSAA = false;
    }
    ~Prefs()
    {
        PR_Preferences* p = PR_Preferences::GetInstance();
        p->m_enableOSShade = saved[0];
        p->m_enableOSTransparency = saved[1];
        p->m_outlineOnOnionSkin = saved[2];
        p->m_enableALTShade = saved[3];
        p->m_openGLFSAA = saved[4];
    }
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;
    bool saved[5];
};

} // namespace onionskintest
