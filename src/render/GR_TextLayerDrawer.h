#pragma once
// The way from the screen adaptor to the text layer drawer. The drawer
// installs its one instance here; until then text layers draw nothing.

class CGraphicOps;
class GR_TextLayer;

class GR_TextLayerDrawer {
public:
    virtual ~GR_TextLayerDrawer();
    virtual void Draw(const GR_TextLayer* layer, CGraphicOps& ops) = 0;

    // The installed drawer, or null.
    static GR_TextLayerDrawer* GetInstance() { return s_instance; }
    // Not owned; returns the previous one.
    static GR_TextLayerDrawer* SetInstance(GR_TextLayerDrawer* drawer);

private:
    static inline GR_TextLayerDrawer* s_instance = nullptr;
};
