#pragma once
// The drawing view's static light table as the view sees it: drawings the
// animator pinned in the exposure sheet, shown under and over the current
// drawing. The exposure-sheet window implements it and installs a maker;
// until one is installed a drawing view has no static light table and draws
// nothing of it.

#include <functional>

class CCanvas;
class CGraphicOps;
class DS_StaticLightTableControl;

class CStaticLightTableInterface {
public:
    virtual ~CStaticLightTableInterface() = default;
    // The overlay list to invalidate when the pinned drawings change (null
    // unbinds).
    virtual void SetCanvas(CCanvas* canvas) = 0;
    virtual void DrawUnderlay(CGraphicOps& ops) = 0;
    virtual void DrawOverlay(CGraphicOps& ops) = 0;
    // The exposure sheet's own control behind this interface, handed to its
    // light-table strip.
    virtual DS_StaticLightTableControl* GetControl() = 0;

    using Maker = std::function<CStaticLightTableInterface*()>;
    // Replaces the maker (an empty function uninstalls it).
    static void InstallMaker(Maker maker);
    // A new light table (owned by the caller), or null without a maker.
    static CStaticLightTableInterface* Make();
};
