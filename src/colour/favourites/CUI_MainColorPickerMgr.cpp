/*
 * Keeps the selected pot, the drawing colour, the spectrum and the colour picker in step. A click
 * on a pot makes it current and runs the virtual OnColorChanged, which moves the spectrum's
 * selection and then passes the colour to the application. Finished edits from the picker or the
 * spectrum go through EditCurrentPot, which runs them as a step and records the inverse on the
 * project's history. Changes of the pen's colour come back through the pen observer, where
 * g_potStepsRunning and m_applied stop the manager from reacting to its own changes.
 */
#include "colour/favourites/CUI_MainColorPickerMgr.h"

#include "app/document/VZSDocument.h"
#include "app/shell/MainApplication.h"
#include "colour/favourites/CUI_ColorSampling.h"
#include "colour/favourites/CUI_FavoriteColor.h"
#include "colour/picker/CUI_ColorPickerCtrl.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CUI_PaletteCommands.h"
#include "document/project/AS_CommandScene.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

#include <QDomDocument>
#include <QFile>
#include <QWidget>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

UT_String Tr(const char* text) { return UT_LoadString(UT_String(text), "Localizable"); }

// Null when there is no application, no working document or no project in it; callers treat all
// three alike.
CAnimationSetObj* OpenProject()
{
    MainApplication* app = MainApplication::Instance();
    VZSDocument* doc = app ? app->GetWorkingDoc() : nullptr;
    return doc ? doc->GetAnimationSet() : nullptr;
}

QRgb ToQRgb(const CM_Rgba& c) { return qRgba(c.r, c.g, c.b, c.a); }

// The alpha of a spectrum pixel is dropped, so a colour picked there is always fully opaque.
CM_Rgba OpaqueRgba(QRgb c)
{
    return CM_Rgba(static_cast<unsigned char>(qRed(c)), static_cast<unsigned char>(qGreen(c)),
                   static_cast<unsigned char>(qBlue(c)), 255);
}

UT_Point ToUtPoint(const QPoint& p) { return UT_Point(p.x(), p.y()); }

// A decimal attribute; 0 when it is not a number.
int Number(const QDomElement& e, const char* name)
{
    bool ok = false;
    const int v = e.attribute(name).toInt(&ok, 10);
    return ok ? v : 0;
}

// A palette and one of its colours.
using PaletteColour = std::pair<CM_ColorId_t, CM_ColorId_t>;

// A snapshot by ids, not pointers, so that two of them can be compared after colours have come and
// gone. A null list gives an empty set.
std::set<PaletteColour> ColoursOf(const CM_PaletteList* list)
{
    std::set<PaletteColour> ids;
    if (list)
        for (const CM_Palette* p : list->GetPalettes())
            for (const CM_BaseColorObj* c : *p)
                ids.insert({p->GetPaletteId(), c->GetColorId()});
    return ids;
}

// Pot edits running now: the drawing colour changes they cause on the way
// are not for the pots to follow (the pot's own click ends each one).
int g_potStepsRunning = 0;

// One "Edit Colour" of a pot. The pot's new colour becomes the drawing
// colour, and the palettes gain an "Auto" colour when none holds that value:
// the step takes such colours with it, so that undo gives the palettes back
// as they were and redo brings the same colours (same ids, same rows) back.
// It puts back the colours its last run took out and takes out those the run
// before added, telling the palette views each time; the views then choose
// a drawing colour of their own, so the pot's edit (which clicks the pot)
// comes last and makes the pot's colour the drawing colour again.
class PotColourStep : public UT_Command {
public:
    PotColourStep(std::unique_ptr<CUI_EditFavoriteColorCommand> edit, CM_PaletteList* palettes, AS_DopeSheetId scene,
                  std::vector<std::unique_ptr<CUI_AddColorCommand>> putBack = {},
                  std::vector<PaletteColour> takeOut = {})
        : m_edit(std::move(edit)), m_list(palettes), m_scene(scene), m_putBack(std::move(putBack)),
          m_takeOut(std::move(takeOut))
    {
    }

    void RestoreContext() override
    {
        // The scene matters only to the palette part of the step; a plain pot edit leaves the
        // current scene alone.
        if (!m_putBack.empty() || !m_takeOut.empty())
            AS_RestoreCommandScene(m_scene);
    }
    size_t GetSize() const override { return 500 + 500 * (m_putBack.size() + m_takeOut.size()); }

    UT_Command* Execute() override
    {
        // Counts through a scope object so that every return path lowers it again, and as a number
        // so that nested steps do not switch the pen observer back on too early.
        struct Running {
            Running() { ++g_potStepsRunning; }
            ~Running() { --g_potStepsRunning; }
        } running;
        bool changed = false;
        std::vector<PaletteColour> putBack;
        // The inverse each add returns is used only as a sign of success and then deleted; this
        // step undoes the add by its ids. An add that returns null is not noted and will not be
        // taken out later.
        for (const std::unique_ptr<CUI_AddColorCommand>& add : m_putBack)
            if (std::unique_ptr<UT_Command>(add->Execute())) {
                putBack.push_back({add->GetPaletteId(), add->GetColorId()});
                changed = true;
            }
        std::vector<std::unique_ptr<CUI_AddColorCommand>> takenOut;
        for (const PaletteColour& id : m_takeOut) {
            // A colour or palette that has gone in the meantime is skipped, and the rest of the
            // step still runs.
            CM_Palette* palette = m_list ? m_list->GetPalette(id.first) : nullptr;
            CM_BaseColorObj* colour = palette ? palette->GetColor(id.second) : nullptr;
            if (!colour)
                continue;
            // Made before RemoveColor, while the colour pointer still refers to a colour in the
            // palette; this command is what brings it back.
            takenOut.push_back(std::make_unique<CUI_AddColorCommand>(m_list, id.first, colour, m_scene, true));
            palette->RemoveColor(id.second);
            CM_PaletteListData data(CM_PaletteListData::PaletteColorsChanged, id.first);
            m_list->UpdateAllObserver(nullptr, data);
            changed = true;
        }

        // Taken after the palette changes above and just before the edit, so the comparison below
        // finds only what the edit itself adds. Colours just put back are already noted and would
        // otherwise be listed twice.
        const std::set<PaletteColour> before = ColoursOf(m_list);
        std::unique_ptr<UT_Command> potInverse(m_edit ? m_edit->Execute() : nullptr);
        std::unique_ptr<CUI_EditFavoriteColorCommand> reverse(
            dynamic_cast<CUI_EditFavoriteColorCommand*>(potInverse.get()));
        // Ownership moves to reverse only when the cast succeeds; otherwise potInverse keeps the
        // object and deletes it.
        if (reverse) {
            potInverse.release();
            changed = true;
        }
        // What applying the pot added goes again with the undo.
        for (const PaletteColour& id : ColoursOf(m_list))
            if (!before.count(id)) {
                // Example: a first run adds colour c to palette p, so (p, c) goes into the
                // inverse's take-out list. Undo removes c and keeps an add command for it, and
                // redo runs that command before the edit, which then finds c present.
                putBack.push_back(id);
                changed = true;
            }
        if (!changed) {
            SetChangedNothing(true);
            return nullptr;
        }
        // The lists swap roles: what was taken out is put back by the inverse, and what was put
        // back or added is taken out. reverse may be null, in which case the inverse handles
        // palette colours only.
        return new PotColourStep(std::move(reverse), m_list, m_scene, std::move(takenOut), std::move(putBack));
    }

private:
    std::unique_ptr<CUI_EditFavoriteColorCommand> m_edit;
    CM_PaletteList* m_list;
    AS_DopeSheetId m_scene;
    std::vector<std::unique_ptr<CUI_AddColorCommand>> m_putBack;
    std::vector<PaletteColour> m_takeOut;
};

} // namespace

// ---------------------------------------------------------------- base

CUI_MainColorPickerMgr::CUI_MainColorPickerMgr(QWidget* parent, const QList<CUI_FavoriteColor*>& pots)
    : QObject(parent), m_pots(pots)
{
}

CUI_MainColorPickerMgr::~CUI_MainColorPickerMgr()
{
    // The flag is set by FinishCreate, so a manager that was never finished removes nothing.
    if (m_observing)
        GR_GlobalPenStyleObservable().RemoveObserver(this);
    // The picker must not call a listener that is gone.
    if (CUI_ColorPickerCtrl* picker = CUI_ColorPickerCtrl::Existing())
        if (picker->GetListener() == this)
            picker->SetListener(nullptr, false);
}

UT_UndoRedoManager* CUI_MainColorPickerMgr::ProjectUndoManager()
{
    CAnimationSetObj* project = OpenProject();
    return project ? project->GetUndoRedoManager() : nullptr;
}

void CUI_MainColorPickerMgr::FinishCreate()
{
    // The guard covers the observer only. The connections below are made on each call, so a second
    // call would make every click count twice.
    if (!m_observing) {
        GR_GlobalPenStyleObservable().AddObserver(this);
        m_observing = true;
    }
    for (CUI_FavoriteColor* pot : m_pots) {
        connect(pot, &QAbstractButton::clicked, this, &CUI_MainColorPickerMgr::OnFavColorSelected);
        connect(pot, &CUI_FavoriteColor::doubleclicked, this, &CUI_MainColorPickerMgr::EditSelectedColor);
    }
    if (!m_pots.isEmpty()) {
        // A disabled pot ignores the click, and without it there would be no current pot and no
        // drawing colour from the panel at the start.
        m_pots.front()->setEnabled(true);
        m_pots.front()->Activated();
    }
}

void CUI_MainColorPickerMgr::OnFavColorSelected(bool)
{
    // Works only when called through a signal, since sender() is null on a direct call.
    auto* pot = qobject_cast<CUI_FavoriteColor*>(sender());
    if (!pot || !m_pots.contains(pot))
        return;
    // The old pot is deselected first, so at most one pot shows the selected frame. A click on the
    // current pot skips this but still applies its colour, which pot edits rely on.
    if (m_current && m_current != pot)
        m_current->setSelected(false);
    m_current = pot;
    pot->setSelected(true);
    OnColorChanged();
}

void CUI_MainColorPickerMgr::OnColorChanged()
{
    if (!m_current)
        return;
    // Stored before the application is told: a pen notification that arrives during the call then
    // finds its value equal to m_applied and stops there.
    m_applied = m_current->GetColor();
    if (MainApplication* app = MainApplication::Instance())
        app->ChangeCurrentColor(m_applied);
}

void CUI_MainColorPickerMgr::OnUpdatePenstyleEditor(const OB_PenStyleUpdateData&)
{
    // During a step the palettes and the drawing colour pass through states in between; following
    // them would change the pot that is being edited.
    if (g_potStepsRunning)
        return;
    CAnimationSetObj* project = OpenProject();
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    CM_PaletteList* palettes = project ? project->GetCurrentPaletteList() : nullptr;
    const CPenStyle* pen = GR_GlobalPenStyleObservable().m_penInForce;
    if (!scene || !palettes || !pen || !m_current)
        return;
    // The pen holds only a colour id; its value comes from the current scene's palettes, in the
    // style found with it.
    const CM_StylizedColor found = palettes->GetColor(scene->GetDopeSheetId(), pen->GetColorID());
    if (!found.m_color || found.m_color->GetKindOfColor() != 0)
        return; // textures have no value to show
    const auto* colour = dynamic_cast<const CM_Color*>(found.m_color);
    if (!colour)
        return;
    const CM_Rgba value = colour->GetColor(found.m_style);
    if (value == m_applied)
        return;
    // The first pot with this value is clicked and becomes current. If none has it, the current
    // pot takes the value over, and no undo step is recorded for that.
    for (CUI_FavoriteColor* pot : m_pots)
        if (pot->GetColor() == value) {
            pot->Activated();
            return;
        }
    m_current->InitColor(value);
    OnColorChanged();
}

// Not a pure query: it clears m_editing once the picker has another listener, so a later
// OnColorChanged shows the spectrum selection again.
bool CUI_MainColorPickerMgr::StillEditing()
{
    if (!m_editing)
        return false;
    // Another panel took the picker: its closing will never reach us.
    if (UI_SharedColorPicker::GetInstance()->GetListener() != this)
        m_editing = false;
    return m_editing;
}

void CUI_MainColorPickerMgr::EditSelectedColor()
{
    // The picker works on a temporary solid colour that is in no palette; its single marker at 0.0
    // carries the colour last applied.
    CM_SingleVersionColor colour(Tr("Colour"), CM_Color::Solid, -1, false);
    colour.GetColor().AddColorMarker(colour.GetStyle(), CM_GradientData(0.0, m_applied));
    // Set before the picker is touched, so that calls arriving while it is being set up already
    // count as part of the edit.
    m_editing = true;
    CUI_ColorPickerCtrl* picker = CUI_ColorPickerCtrl::GetInstance();
    picker->SetListener(this, colour, true);
    picker->SetCurrentColor(colour);
    picker->SetWindowModality(true);
    picker->Show();
}

// Choices made while the picker is open do not reach the pot; only the colour at closing counts.
void CUI_MainColorPickerMgr::OnColorPickerChange(const CM_SingleVersionColor&) {}

void CUI_MainColorPickerMgr::OnColorTypeChange(bool) {}

void CUI_MainColorPickerMgr::OnAdvancedColorPickerClosed(const CM_SingleVersionColor& color)
{
    m_advanced = color.GetColor().GetColor(color.GetStyle());
    // The edit is over before the pot changes, so that the spectrum shows
    // the pot's new colour again.
    m_editing = false;
    // With an unchanged colour there is no edit, but OnColorChanged still runs to restore the
    // spectrum selection that was hidden during editing. A new colour starts at (-1, -1), and its
    // place is looked up when the pot is clicked.
    if (m_current && m_advanced != m_current->GetColor())
        EditCurrentPot(m_advanced, UT_Point(-1, -1));
    else
        OnColorChanged();
}

void CUI_MainColorPickerMgr::EditCurrentPot(const CM_Rgba& colour, const UT_Point& position)
{
    if (!m_current)
        return;
    // The same colour at the same place still applies the pot, but leaves
    // no step that would undo nothing.
    const bool changes = m_current->GetColor() != colour || m_current->GetColorPos() != position;
    // The comparison above must precede this edit's execution, which changes the pot. Position
    // counts too: after a drag the pot already shows the picked colour, and only its place may
    // still differ.
    auto edit = std::make_unique<CUI_EditFavoriteColorCommand>(m_current, colour, position);
    UT_UndoRedoManager* undo = ProjectUndoManager();
    if (!undo) {
        // Nothing to record in: the pot changes all the same.
        std::unique_ptr<UT_Command>(edit->Execute());
        return;
    }
    // Not null here, because the undo manager just obtained comes from this same project.
    CAnimationSetObj* project = OpenProject();
    PotColourStep step(std::move(edit), project->GetCurrentPaletteList(), AS_CurrentCommandScene());
    // The step itself is temporary; only its inverse goes on the history. A null inverse means
    // nothing changed.
    std::unique_ptr<UT_Command> inverse(step.Execute());
    if (inverse && changes)
        undo->AddUndo(std::move(inverse), Tr("Edit Colour"));
}

void CUI_MainColorPickerMgr::Load(const UT_String& path)
{
    QFile file(path.ToQString());
    // No path or no readable file is not reported: the pots keep their colours. Only a file that
    // opens but does not parse gives a message.
    if (path.empty() || !file.open(QIODevice::ReadOnly))
        return;
    QDomDocument doc;
    QString error;
    int line = 0;
    if (!doc.setContent(&file, &error, &line)) {
        UT_ErrorMessage(UT_String(QString("The favourite colours file \"%1\" cannot be read (line %2: %3).")
                                      .arg(path.ToQString())
                                      .arg(line)
                                      .arg(error)));
        return;
    }
    const QDomNodeList children = doc.documentElement().childNodes();
    // Pots and child nodes are paired by index up to the shorter count; surplus nodes are ignored
    // and surplus pots keep their colours.
    const int n = std::min(children.count(), static_cast<int>(m_pots.size()));
    for (int i = 0; i < n; ++i) {
        const QDomElement e = children.at(i).toElement();
        // A skipped node still uses up its index: with a colour, a comment and a colour, pots 0
        // and 2 are set and pot 1 stays as it was.
        if (e.isNull() || e.tagName() != "color")
            continue;
        if (e.attribute("r").isEmpty() || e.attribute("g").isEmpty() || e.attribute("b").isEmpty() ||
            e.attribute("a").isEmpty())
            continue;
        const int r = Number(e, "r"), g = Number(e, "g"), b = Number(e, "b"), a = Number(e, "a");
        const auto inRange = [](int v) { return v >= 0 && v <= 255; };
        // Out of range: an invalid colour, shown as opaque black.
        m_pots[i]->SetColor(inRange(r) && inRange(g) && inRange(b) && inRange(a) ? QColor(r, g, b, a) : QColor());
    }
    // Applies the current pot's new colour and looks up its place in the spectrum. The other pots
    // get theirs when they are clicked. Loading records no undo step.
    OnColorChanged();
}

// ---------------------------------------------------------------- with the spectrum

CUI_MainColorPickerMgrEx::CUI_MainColorPickerMgrEx(QWidget* parent, CUI_ColorSampling* sampler,
                                                   CUI_ColorPreview* preview, const QList<CUI_FavoriteColor*>& pots)
    : CUI_MainColorPickerMgr(parent, pots), m_sampler(sampler), m_preview(preview)
{
}

void CUI_MainColorPickerMgrEx::FinishCreate()
{
    if (m_sampler) {
        connect(m_sampler, &CUI_ColorSampling::ColorSelected, this, &CUI_MainColorPickerMgrEx::OnNewSelectedColor);
        connect(m_sampler, &CUI_ColorSampling::IntermediateColorSelected, this,
                &CUI_MainColorPickerMgrEx::OnIntermediateColorSelected);
        connect(m_sampler, &CUI_ColorSampling::AdvancedColorSelected, this,
                &CUI_MainColorPickerMgrEx::OnAdvancedColorSelected);
        for (CUI_FavoriteColor* pot : m_pots) {
            const CM_Rgba c = pot->GetColor();
            // Alpha is forced to 255 because GetFirstPoint compares it too, and a translucent pot
            // would otherwise not match an opaque pixel.
            unsigned int rgb = qRgba(c.r, c.g, c.b, 255);
            const QPoint first = m_sampler->GetFirstPoint(rgb);
            if (first == QPoint(-1, -1)) {
                QPoint point;
                // Both arguments are outputs here: rgb is overwritten with the spectrum's colour.
                // A pot at (250, 3, 2) whose closest pixel is (255, 0, 0) becomes exactly that
                // red, fully opaque.
                m_sampler->GetClosestColor(rgb, point);
                pot->InitColor(OpaqueRgba(rgb));
                pot->SetColorPos(ToUtPoint(point));
            } else {
                pot->SetColorPos(ToUtPoint(first));
            }
        }
    }
    if (m_preview)
        m_preview->show();
    // Comes after the loop, because it activates the first pot and so sets the drawing colour,
    // which has to be the adjusted one.
    CUI_MainColorPickerMgr::FinishCreate();
}

void CUI_MainColorPickerMgrEx::OnColorChanged()
{
    if (!m_current)
        return;
    if (m_sampler) {
        if (StillEditing()) {
            // A negative point hides the selection and emits nothing, so the kind passed has no
            // effect here.
            m_sampler->SetSelectedColorPos(QPoint(-1, -1), CUI_ColorSampling::Advanced);
        } else {
            const CM_Rgba c = m_current->GetColor();
            // Translucent colours are not looked up: a match would lead to
            // OnIntermediateColorSelected, which makes the pot opaque. Such a pot keeps the
            // position it had.
            if (c.a == 255) {
                // The first pixel of that colour is used, not the one clicked: if the colour
                // picked at (40, 7) already occurs at (12, 0), the indicator and the pot's
                // position move to (12, 0).
                const QPoint first = m_sampler->GetFirstPoint(ToQRgb(c));
                m_current->SetColorPos(ToUtPoint(first));
                // Selecting a found point emits the intermediate signal, which only writes the
                // same opaque colour back into the pot. The final kind would start a new pot edit
                // and lead back here.
                if (first == QPoint(-1, -1))
                    m_sampler->SetSelectedColorPos(QPoint(-1, -1), CUI_ColorSampling::Intermediate);
                else
                    m_sampler->SetSelectedColorPos(first, CUI_ColorSampling::Intermediate);
            } else {
                m_sampler->SetSelectedColorPos(QPoint(-1, -1), CUI_ColorSampling::Intermediate);
            }
        }
    }
    CUI_MainColorPickerMgr::OnColorChanged();
}

void CUI_MainColorPickerMgrEx::OnIntermediateColorSelected()
{
    if (!m_current || !m_sampler)
        return;
    // Written straight into the pot, without an undo step and without telling the application, so
    // m_applied still holds the colour from before the drag.
    m_current->InitColor(OpaqueRgba(m_sampler->GetSelectedColor()));
    m_current->update();
}

void CUI_MainColorPickerMgrEx::OnNewSelectedColor()
{
    if (!m_current || !m_sampler)
        return;
    // Copied before the edit, since the click that ends it can move the sampler's selection to the
    // first pixel of the same colour.
    const QPoint at = m_sampler->GetSelectedColorPos();
    EditCurrentPot(OpaqueRgba(m_sampler->GetSelectedColor()), ToUtPoint(at));
    if (m_preview)
        m_preview->SetColor(QColor::fromRgba(m_sampler->GetSelectedColor()));
    OnColorChanged();
}

void CUI_MainColorPickerMgrEx::OnAdvancedColorSelected()
{
    // Acts only while this manager still holds the picker; after another listener has taken over,
    // the signal is ignored.
    if (!m_current || !StillEditing())
        return;
    m_current->InitColor(m_advanced);
    m_current->update();
    if (m_preview)
        m_preview->SetColor(m_current->Color());
}
