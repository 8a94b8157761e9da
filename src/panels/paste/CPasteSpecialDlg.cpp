/*
 * Asks which properties of a copied point to paste, using one check box per property. Init loads
 * the six motion ticks from the static choices, and SetIsKeyFrame, reached through SetPars, then
 * sets up the rotation, pivot and scale boxes, which stay unconnected until that call. Each click
 * re-evaluates whether OK may be pressed. Closing the dialog either way copies the ticks back into
 * the statics, but only Accept also writes them into the paste spec.
 */
#include "panels/paste/CPasteSpecialDlg.h"

#include "document/elements/AS_PegLevelBase.h"
#include "gui/shortcuts/GUT_ResourceXml.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "scenetools/clipboard/SP_SplinePointClipboard.h"
#include "views/canvas/CCanvasView.h"

#include <QCheckBox>
#include <QDialog>

// X, Y and Z stand for the EW, NS and FB boxes in that order. These starting values are repeated
// in ResetRememberedChoices, so a change to one must be made in both.
bool CPasteSpecialDlg::m_shouldPasteMotionX = true;
bool CPasteSpecialDlg::m_shouldPasteMotionY = true;
bool CPasteSpecialDlg::m_shouldPasteMotionZ = true;
bool CPasteSpecialDlg::m_shouldPasteTension = false;
bool CPasteSpecialDlg::m_shouldPasteContinuity = false;
bool CPasteSpecialDlg::m_shouldPasteBias = false;
bool CPasteSpecialDlg::m_shouldPastePivotPoint = false;
bool CPasteSpecialDlg::m_shouldPasteRotation = true;
bool CPasteSpecialDlg::m_shouldPasteScaleX = true;
bool CPasteSpecialDlg::m_shouldPasteScaleY = true;

namespace {

// Runs during static initialisation, so the maker is registered without an explicit call
// elsewhere.
const bool s_installed = [] {
    CPasteSpecialDlg::Install();
    return true;
}();

// A box the form lacks is null. Tick then does nothing and Ticked answers false, so callers need
// no checks of their own.
void Tick(QCheckBox* box, bool on)
{
    if (box)
        box->setChecked(on);
}

bool Ticked(const QCheckBox* box) { return box && box->isChecked(); }

} // namespace

void CPasteSpecialDlg::Install()
{
    VZ_PasteSpecialMakers& makers = VZ_PasteSpecialMakers::Instance();
    // A maker that is already set is kept, which also makes repeated calls harmless.
    if (!makers.splinePoint)
        makers.splinePoint = [](QWidget* parent) -> UT_Dialog* { return new CPasteSpecialDlg(parent); };
}

void CPasteSpecialDlg::ResetRememberedChoices()
{
    m_shouldPasteMotionX = m_shouldPasteMotionY = m_shouldPasteMotionZ = true;
    m_shouldPasteTension = m_shouldPasteContinuity = m_shouldPasteBias = false;
    m_shouldPastePivotPoint = false;
    m_shouldPasteRotation = m_shouldPasteScaleX = m_shouldPasteScaleY = true;
}

CPasteSpecialDlg::CPasteSpecialDlg(QWidget* parent) : UI_DialogController(nullptr), CPasteSpecialDlgIntr(nullptr)
{
    // Both bases get a null parent; the real one goes to the form. Loading must precede Init,
    // because Box searches the loaded dialog and finds nothing before that.
    LoadDialog("forms/SUI_PasteSpecialDlg.ui", parent, true);
    Init();
}

CPasteSpecialDlg::~CPasteSpecialDlg() = default;

QCheckBox* CPasteSpecialDlg::Box(const char* name) const
{
    return GetDialog() ? GetDialog()->findChild<QCheckBox*>(QString::fromLatin1(name)) : nullptr;
}

void CPasteSpecialDlg::Init()
{
    m_motionEW = Box("m_chMotionEW");
    m_motionNS = Box("m_chMotionNS");
    m_motionFB = Box("m_chMotionFB");
    m_tension = Box("m_chMotionTension");
    m_continuity = Box("m_chMotionContinuity");
    m_bias = Box("m_chMotionBias");
    Tick(m_motionEW, m_shouldPasteMotionX);
    Tick(m_motionNS, m_shouldPasteMotionY);
    Tick(m_motionFB, m_shouldPasteMotionZ);
    Tick(m_tension, m_shouldPasteTension);
    Tick(m_continuity, m_shouldPasteContinuity);
    Tick(m_bias, m_shouldPasteBias);

    // Covers all eleven boxes by name, since the rotation, pivot and scale members are not filled
    // in yet at this point.
    const std::pair<const char*, const char*> help[] = {
        {"m_chMotionEW", "IDS_WHATSTHIS_PASTESPECIAL_EW"},
        {"m_chMotionNS", "IDS_WHATSTHIS_PASTESPECIAL_NS"},
        {"m_chMotionFB", "IDS_WHATSTHIS_PASTESPECIAL_FB"},
        {"m_chMotionTension", "IDS_WHATSTHIS_PASTESPECIAL_TENSION"},
        {"m_chMotionContinuity", "IDS_WHATSTHIS_PASTESPECIAL_CONTINUITY"},
        {"m_chMotionBias", "IDS_WHATSTHIS_PASTESPECIAL_BIAS"},
        {"m_chRotationAngle", "IDS_WHATSTHIS_PASTESPECIAL_ANGLE"},
        {"m_chRotationPivot", "IDS_WHATSTHIS_PASTESPECIAL_ROTATIONPIVOT"},
        {"m_chScaleNS", "IDS_WHATSTHIS_PASTESPECIAL_SCALENS"},
        {"m_chScaleEW", "IDS_WHATSTHIS_PASTESPECIAL_SCALEEW"},
        {"m_chScalePivot", "IDS_WHATSTHIS_PASTESPECIAL_SCALEPIVOT"}};
    for (const auto& [name, key] : help)
        if (QCheckBox* box = Box(name))
            box->setWhatsThis(GUT_HelpString(QString::fromLatin1(key)));

    // clicked is emitted for user clicks but not by setChecked, so ticking boxes from code never
    // reaches onChClicked. Code that changes ticks has to call AdjustControls itself.
    for (QCheckBox* box : {m_motionEW, m_motionNS, m_motionFB, m_tension, m_continuity, m_bias})
        if (box)
            connect(box, &QCheckBox::clicked, this, &CPasteSpecialDlg::onChClicked);

    // These five are only looked up here. Their ticks, enabled state and connections depend on the
    // point and the peg, which arrive with SetPars.
    m_rotationAngle = Box("m_chRotationAngle");
    m_rotationPivot = Box("m_chRotationPivot");
    m_scaleNS = Box("m_chScaleNS");
    m_scaleEW = Box("m_chScaleEW");
    m_scalePivot = Box("m_chScalePivot");

    // The buttons must exist before AdjustControls, which skips a null m_buttons and would leave
    // OK in its initial state.
    m_buttons = InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    AdjustControls();
}

// With no peg the answer is false, so the rotation pivot box is the one in use.
bool CPasteSpecialDlg::pivotAppliesToScaling() const { return m_peg && m_peg->GetPivotAppliesToScaling(); }

void CPasteSpecialDlg::SetPars(SP_SplinePointPasteSpec* spec, AS_PegLevelBase* peg, bool keyFrame)
{
    // The base call goes first because SetIsKeyFrame consults m_peg to choose the pivot box.
    CPasteSpecialDlgIntr::SetPars(spec, peg, keyFrame);
    SetIsKeyFrame(keyFrame);
}

void CPasteSpecialDlg::SetIsKeyFrame(bool keyFrame)
{
    QCheckBox* const transforms[] = {m_rotationAngle, m_rotationPivot, m_scaleNS, m_scaleEW, m_scalePivot};
    if (keyFrame) {
        // There is one remembered pivot choice but two boxes for it, and the peg decides which one
        // carries it. If the pivot applies to scaling and the choice is true, m_scalePivot is
        // ticked while m_rotationPivot is greyed and unticked.
        const bool scaling = pivotAppliesToScaling();
        QCheckBox* active = scaling ? m_scalePivot : m_rotationPivot;
        QCheckBox* inactive = scaling ? m_rotationPivot : m_scalePivot;
        if (inactive) {
            inactive->setEnabled(false);
            // Disabling alone is not enough: IsDataValid counts a disabled box that is still
            // ticked, so OK could stay enabled because of a box the user cannot change.
            inactive->setChecked(false);
        }
        if (active)
            active->setEnabled(true);
        Tick(active, m_shouldPastePivotPoint);
        Tick(m_rotationAngle, m_shouldPasteRotation);
        Tick(m_scaleEW, m_shouldPasteScaleX);
        Tick(m_scaleNS, m_shouldPasteScaleY);
        for (QCheckBox* box : transforms)
            if (box) {
                // SetPars may be called again on the same dialog. Disconnecting first keeps a
                // single connection per box, so one click runs onChClicked once.
                disconnect(box, &QCheckBox::clicked, this, &CPasteSpecialDlg::onChClicked);
                connect(box, &QCheckBox::clicked, this, &CPasteSpecialDlg::onChClicked);
            }
    } else {
        // What does not apply to a point free in time is neither offered nor
        // pasted: the boxes show it unticked and the choices follow them.
        for (QCheckBox* box : transforms)
            if (box) {
                box->setEnabled(false);
                box->setChecked(false);
            }
        m_shouldPastePivotPoint = m_shouldPasteRotation = m_shouldPasteScaleX = m_shouldPasteScaleY = false;
    }
    // The ticks were changed from code, which sends no clicked signal, so OK is brought up to date
    // here.
    AdjustControls();
}

bool CPasteSpecialDlg::IsDataValid() const
{
    for (const QCheckBox* box : {m_motionEW, m_motionNS, m_motionFB, m_tension, m_continuity, m_bias,
                                 m_rotationAngle, m_rotationPivot, m_scaleNS, m_scaleEW, m_scalePivot})
        if (Ticked(box))
            return true;
    return false;
}

void CPasteSpecialDlg::AdjustControls()
{
    if (m_buttons)
        m_buttons->EnableBtnOK(IsDataValid());
}

void CPasteSpecialDlg::onChClicked() { AdjustControls(); }

void CPasteSpecialDlg::saveIntoStatic()
{
    m_shouldPasteMotionX = Ticked(m_motionEW);
    m_shouldPasteMotionY = Ticked(m_motionNS);
    m_shouldPasteMotionZ = Ticked(m_motionFB);
    m_shouldPasteTension = Ticked(m_tension);
    m_shouldPasteContinuity = Ticked(m_continuity);
    m_shouldPasteBias = Ticked(m_bias);
    // Reads the same box that SetIsKeyFrame made active. The other pivot box is unticked and would
    // lose the choice.
    m_shouldPastePivotPoint = Ticked(pivotAppliesToScaling() ? m_scalePivot : m_rotationPivot);
    m_shouldPasteRotation = Ticked(m_rotationAngle);
    m_shouldPasteScaleX = Ticked(m_scaleEW);
    m_shouldPasteScaleY = Ticked(m_scaleNS);
}

int CPasteSpecialDlg::Exec() { return UI_DialogController::Exec(); }

void CPasteSpecialDlg::Accept()
{
    // OK is greyed when nothing is ticked, but this slot can also be called without that button,
    // so the rule is tested again.
    if (!IsDataValid())
        return;
    saveIntoStatic();
    // The spec is optional. It is filled before the base Accept, so the results are in place once
    // the dialog has been accepted.
    if (m_spec) {
        m_spec->m_positionX = m_shouldPasteMotionX;
        m_spec->m_positionY = m_shouldPasteMotionY;
        m_spec->m_positionZ = m_shouldPasteMotionZ;
        m_spec->m_tension = m_shouldPasteTension;
        m_spec->m_continuity = m_shouldPasteContinuity;
        m_spec->m_bias = m_shouldPasteBias;
        m_spec->m_pivot = m_shouldPastePivotPoint;
        m_spec->m_rotation = m_shouldPasteRotation;
        m_spec->m_scaleEW = m_shouldPasteScaleX;
        m_spec->m_scaleNS = m_shouldPasteScaleY;
    }
    UI_DialogController::Accept();
}

void CPasteSpecialDlg::Reject()
{
    // Unlike Accept, this has no validity test, so even a state with nothing ticked is remembered.
    // The spec is left untouched.
    saveIntoStatic();
    UI_DialogController::Reject();
}
