#pragma once
// The favourite-colour panel: the pots of its form above the spectrum
// sampler, tied together by CUI_MainColorPickerMgrEx. The application makes
// it through the shell's favoriteColor kind (CUI_FavoriteColorDlg::loader).
// A pot's change is one "Edit Colour" step on the open project's history;
// without a project the pot changes and nothing is recorded. A spectrum drag
// changes the drawing colour only on release; a release over a transparent
// part puts the colour from before the drag back.

#include "document/colour/CM_PaletteListObserver.h"
#include "gui/panels/GUT_PropertyPanel.h"
#include "vector/graphics/CPenStyle.h"

class CUI_ColorSampling;
class CUI_MainColorPickerMgr;
class TUI_DocumentInterface;

class CUI_FavoriteColorDlg : public GUT_PropertyPanel,
                             public GR_PenStyleObserverInterface,
                             public CM_PaletteListObserverInterface {
    Q_OBJECT
public:
    // The form "forms/CUI_FavotieColorDlg.ui" in a new panel, built and
    // wired; a form that cannot be read is reported and leaves an empty panel.
    static CUI_FavoriteColorDlg* loader(QWidget* parent);

    CUI_FavoriteColorDlg(QWidget* parent, const char* name);
    ~CUI_FavoriteColorDlg() override;

    void FinishCreate() override;
    void Refresh() override {}
    // Favourite colours come with a document only from a project package's
    // "colors" file; the application's own projects keep the form's colours.
    void SetWorkingDoc(TUI_DocumentInterface* doc) override;
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData&) override {}
    void OnUpdatePaletteList(const CM_PaletteListData&) override {}
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData&) override {}

    CUI_MainColorPickerMgr* Manager() const { return m_manager; }
    CUI_ColorSampling* Sampler() const;

public slots:
    void OnEditCurrentColor();

private:
    CUI_MainColorPickerMgr* m_manager = nullptr;
};
