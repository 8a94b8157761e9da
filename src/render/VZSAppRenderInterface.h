#pragma once
// What the renderers ask of the running application: playback, onion-skin
// counts and the automatic light table. The application installs its
// implementation early at start-up; until then (and in tools without an
// application) there is none, and callers treat that as "no playback, no
// onion skin, no light table".

class QWidget;

class VZSAppRenderInterface {
public:
    virtual ~VZSAppRenderInterface();
    // Window focus for text editing; this product tracks none.
    virtual void setWinFocus(QWidget*, bool) {}
    virtual bool isWinInFocus(QWidget*) const { return false; }
    // True while interactive playback runs.
    virtual bool InPlayback() const = 0;
    // Drawings to show before and after the current one; 0 while the onion
    // skin is off.
    virtual int GetOnionSkinPreviousDrawing() const = 0;
    virtual int GetOnionSkinNextDrawing() const = 0;
    virtual bool AutoLightTableEnabled() const = 0;

    // The installed implementation, or null.
    static VZSAppRenderInterface* GetInstance() { return s_instance; }
    // Not owned; null removes it. Returns the previous one.
    static VZSAppRenderInterface* SetInstance(VZSAppRenderInterface* app);

private:
    static inline VZSAppRenderInterface* s_instance = nullptr;
};
