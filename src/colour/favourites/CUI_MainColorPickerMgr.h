#pragma once
// What ties the favourite-colour pots, the spectrum sampler, the advanced
// colour picker and the drawing colour together. Clicking a pot makes its
// colour the drawing colour; a spectrum drag recolours the current pot live
// and its release records one undoable "Edit Colour"; a drawing colour
// chosen elsewhere selects the pot holding it, or else recolours the
// current pot.

#include "colour/favourites/CUI_ColorSampling.h"
#include "core/geometry/CM_Rgba.h"
#include "core/geometry/UT_Rect.h"
#include "core/strings/UT_String.h"
#include "gui/forms/UI_ColorPicker.h"
#include "vector/graphics/CPenStyle.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>

class CM_SingleVersionColor;
class CUI_FavoriteColor;
class UT_UndoRedoManager;
class QWidget;

class CUI_MainColorPickerMgr : public QObject, public GR_PenStyleObserverInterface, public CUI_ColorPickerListener {
    Q_OBJECT
public:
    // The pots in form order (not owned).
    CUI_MainColorPickerMgr(QWidget* parent, const QList<CUI_FavoriteColor*>& pots);
    ~CUI_MainColorPickerMgr() override;

    // Observes the drawing colour, wires the pots and clicks the first one.
    virtual void FinishCreate();
    // The drawing colour changed elsewhere.
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) override;
    // The advanced picker's window was closed on the colour it shows.
    void OnAdvancedColorPickerClosed(const CM_SingleVersionColor& color) override;
    void OnColorPickerChange(const CM_SingleVersionColor& color) override;
    void OnColorTypeChange(bool on) override;
    // After every change of the current pot's colour: it becomes the
    // drawing colour.
    virtual void OnColorChanged();

    // Favourite colours from an XML file of "color" elements (r, g, b, a);
    // a file that cannot be opened changes nothing, one that does not parse
    // changes nothing and is reported.
    void Load(const UT_String& path);

    const QList<CUI_FavoriteColor*>& Pots() const { return m_pots; }
    CUI_FavoriteColor* CurrentPot() const { return m_current; }
    const CM_Rgba& AppliedColor() const { return m_applied; }
    const CM_Rgba& AdvancedColor() const { return m_advanced; }
    bool IsEditing() const { return m_editing; }

    // The open project's undo manager, null without a project.
    static UT_UndoRedoManager* ProjectUndoManager();

public slots:
    void OnFavColorSelected(bool checked);
    void EditSelectedColor();

protected:
    // Gives the current pot a colour and position through the pot's edit
    // command; its inverse goes to the project's history as "Edit Colour",
    // together with the colours the palettes gained as the pot's colour
    // became the drawing colour (without a project the pot changes and
    // nothing is recorded).
    void EditCurrentPot(const CM_Rgba& colour, const UT_Point& position);
    // The advanced picker was opened here and has not been given to another
    // listener since.
    bool StillEditing();

    QList<CUI_FavoriteColor*> m_pots;
    CUI_FavoriteColor* m_current = nullptr;
    CM_Rgba m_applied{0, 0, 0, 255};
    CM_Rgba m_advanced{0, 0, 0, 255};
    bool m_editing = false;
    bool m_observing = false;
};

class CUI_MainColorPickerMgrEx : public CUI_MainColorPickerMgr {
    Q_OBJECT
public:
    CUI_MainColorPickerMgrEx(QWidget* parent, CUI_ColorSampling* sampler, CUI_ColorPreview* preview,
                             const QList<CUI_FavoriteColor*>& pots);

    // Connects the sampler and snaps every pot to the spectrum first.
    void FinishCreate() override;
    // Moves the spectrum indicator to the pot's colour first.
    void OnColorChanged() override;

    CUI_ColorSampling* Sampler() const { return m_sampler; }

public slots:
    void OnNewSelectedColor();
    void OnIntermediateColorSelected();
    void OnAdvancedColorSelected();

private:
    QPointer<CUI_ColorSampling> m_sampler;
    QPointer<CUI_ColorPreview> m_preview;
};
