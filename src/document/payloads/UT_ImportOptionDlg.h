#pragma once
// The import options dialog as the drops see it: the caller enables the
// groups of options that apply to what is imported, runs the dialog and
// reads the chosen values when it was accepted. The media subsystem
// implements it with a real dialog and installs its maker (Install); the
// drops take it as a pointer and use the defaults (alpha 100, every switch
// off) when there is none.

#include <functional>
#include <memory>

class QWidget;

class UT_ImportOptionDlg {
public:
    // Groups of options, OR-ed for SetEnabled.
    enum Kind : int { kMovie = 1, kLayeredDrawing = 2, kLayeredBitmap = 4, kImage = 8 };

    // The options of a movie dropped without undo (a media scene): the
    // alpha scale and three switches.
    struct ImportPars {
        float m_value = 100.0f;
        bool m_switch1 = false;
        bool m_switch2 = false;
        bool m_switch3 = false;
    };

    virtual ~UT_ImportOptionDlg();

    // Shows only the option groups of kinds (bits of Kind).
    virtual void SetEnabled(int kinds) = 0;
    // Runs the dialog modally; true when the user accepted it.
    virtual bool ExecOverriden() = 0;
    // Alpha scale of imported images and movies, in percent.
    virtual float GetAlphaScale() const = 0;
    // Keep the layers of layered drawings (vector files) apart.
    virtual bool GetIllustratorLayerPreserve() const = 0;
    // Keep the layers of layered bitmaps apart.
    virtual bool GetPsdLayerPreserve() const = 0;
    // Scale images to the camera.
    virtual bool GetIfImageScaled() const = 0;

    // Makes a dialog for the option kinds (bits of Kind) over a parent.
    using Maker = std::function<std::unique_ptr<UT_ImportOptionDlg>(int kinds, QWidget* parent)>;
    // Replaces the maker; an empty one removes it.
    static void Install(Maker maker);
    // A new dialog from the installed maker, or null when none is installed.
    static std::unique_ptr<UT_ImportOptionDlg> Make(int kinds, QWidget* parent);
};
