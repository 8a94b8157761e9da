#pragma once
// The way from the screen adaptor's DrawText to the text layer drawer: the
// drawer installs its one instance when the library loads; with none
// installed text draws nothing.

class CGraphicOps;
class GR_TextLayer;

class GR_TextLayerDrawerIntrf {
public:
    virtual ~GR_TextLayerDrawerIntrf();
    virtual void Draw(const GR_TextLayer* layer, CGraphicOps& ops) = 0;

    // The installed drawer, or null.
    static GR_TextLayerDrawerIntrf* Installed() { return s_installed; }
    // Not owned; returns the previous one.
    static GR_TextLayerDrawerIntrf* Install(GR_TextLayerDrawerIntrf* drawer);

private:
    static inline GR_TextLayerDrawerIntrf* s_installed = nullptr;
};
