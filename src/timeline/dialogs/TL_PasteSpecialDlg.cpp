/*
 * Turns a DD_DropMode into twelve check boxes and back for the cut, drag and drop, paste and
 * default keyframe dialogs. The constructor loads the form, looks up the boxes by object name and
 * connects the ones others depend on to EnabledCheckboxes, which keeps dependent boxes consistent.
 * A caller fills the boxes with SetDropMode, runs the dialog and reads the choice with
 * GetDropMode; the boxes hold the state in between. A maker function registered at static
 * initialization lets the canvas views create the dialog from a plain int configuration.
 */
#include "timeline/dialogs/TL_PasteSpecialDlg.h"

#include "views/canvas/CCanvasView.h"

#include <QCheckBox>
#include <QDialog>

#include <stdexcept>

namespace {
// A box absent from the form counts as unchecked here, and the two setters below skip it, so the
// rest of the code needs no null tests.
bool checked(const QCheckBox* box) { return box && box->isChecked(); }
void check(QCheckBox* box, bool on)
{
    if (box)
        box->setChecked(on);
}
void enable(QCheckBox* box, bool on)
{
    if (box)
        box->setEnabled(on);
}

// The canvas views' paste special builds this dialog once the library is loaded.
const bool s_makerInstalled = [] {
    TL_PasteSpecialDlg::InstallPasteSpecialMaker();
    return true;
}();
} // namespace

// m_config is set before the body runs because EnabledCheckboxes, called near the end, already
// branches on it.
TL_PasteSpecialDlg::TL_PasteSpecialDlg(TL_PasteSpecialDlgIntr::Config config, QWidget* parent)
    : UI_DialogController(nullptr, "TL_PasteSpecialDlg"), m_config(config)
{
    LoadDialog("forms/TL_PasteSpecialDlg.ui", parent, true);
    QDialog* dialog = GetDialog();
    dialog->setModal(true);
    switch (config) {
    case kCutSpecial:
        dialog->setWindowTitle(tr("Timeline Cut Special Preferences"));
        break;
    case kDragAndDrop:
        dialog->setWindowTitle(tr("Timeline Drag & Drop Preferences"));
        break;
    case kPasteSpecial:
        dialog->setWindowTitle(tr("Timeline Paste Special Preferences"));
        break;
    case kAddDefaultKeyframe:
        dialog->setWindowTitle(tr("Add Default Keyframe"));
        break;
    }
    struct Slot {
        QCheckBox** box;
        const char* name;
    };
    // Each entry pairs the address of a member with its form object name, so the loop below can
    // fill the members. A new box needs an entry here as well as lines in SetDropMode and
    // GetDropMode.
    const Slot boxes[] = {{&m_motion, "m_chMotion"},
                          {&m_rotation, "m_chRotation"},
                          {&m_scaling, "m_chScaling"},
                          {&m_pivotPath, "m_chPivotPath"},
                          {&m_velocity, "m_chVelocity"},
                          {&m_skew, "m_chSkew"},
                          {&m_createKeyframe, "m_chCreateKeyframe"},
                          {&m_drawingTiming, "m_chDrawingTiming"},
                          {&m_drawing, "m_chDrawing"},
                          {&m_autoExtendExposure, "m_chAutoExtendExposure"},
                          {&m_keyFrameMode, "m_chKeyFrameMode"},
                          {&m_updateColors, "m_chUpdateColors"}};
    for (const Slot& slot : boxes)
        *slot.box = dialog->findChild<QCheckBox*>(QString::fromLatin1(slot.name));
    // Only these five boxes decide the state of others. They are connected after the lookup and
    // before the first EnabledCheckboxes call, which sets the dependent boxes to match the form's
    // initial ticks.
    for (QCheckBox* box : {m_drawingTiming, m_autoExtendExposure, m_motion, m_rotation, m_scaling}) {
        if (box)
            connect(box, &QCheckBox::toggled, this, &TL_PasteSpecialDlg::EnabledCheckboxes);
    }
    EnabledCheckboxes();
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
}

TL_PasteSpecialDlg::~TL_PasteSpecialDlg() = default;

// Searches the whole form by name rather than the members, so it finds check boxes outside the
// table too.
QCheckBox* TL_PasteSpecialDlg::GetCheckBox(const char* objectName) const
{
    QDialog* dialog = GetDialog();
    if (!dialog || !objectName)
        return nullptr;
    return dialog->findChild<QCheckBox*>(QString::fromLatin1(objectName));
}

// Can run inside itself: unticking m_autoExtendExposure emits toggled, which calls this slot
// again. The nesting ends there because Qt emits toggled only when the state really changes.
void TL_PasteSpecialDlg::EnabledCheckboxes()
{
    const bool timing = checked(m_drawingTiming);
    // Only the enabled state follows timing here; the tick of m_drawing stays and GetDropMode
    // still reports it. Exposure extension, in contrast, loses its tick when timing goes off.
    enable(m_drawing, timing);
    enable(m_autoExtendExposure, timing);
    if (!timing)
        check(m_autoExtendExposure, false);
    // Read after the untick above, so with timing off this is false and the key frame box is
    // cleared and disabled too.
    const bool extend = checked(m_autoExtendExposure);
    enable(m_keyFrameMode, timing && extend);
    check(m_keyFrameMode, timing && extend && checked(m_keyFrameMode));
    enable(m_updateColors, timing);

    if (m_config == kCutSpecial || m_config == kDragAndDrop) {
        // All three transforms imply the path and velocity options.
        const bool all = checked(m_motion) && checked(m_rotation) && checked(m_scaling);
        check(m_pivotPath, all);
        check(m_velocity, all);
        enable(m_pivotPath, !all);
        // With paste special neither branch applies, so the transform boxes keep the state they
        // had.
        enable(m_velocity, !all);
    } else if (m_config == kAddDefaultKeyframe) {
        for (QCheckBox* box : {m_motion, m_rotation, m_scaling, m_pivotPath, m_velocity, m_skew})
            enable(box, true);
        // Runs after the timing rules above and overrides them: these boxes end up disabled even
        // when drawing timing is ticked.
        for (QCheckBox* box :
             {m_createKeyframe, m_drawing, m_drawingTiming, m_autoExtendExposure, m_keyFrameMode, m_updateColors})
            enable(box, false);
    }
}

// Ticking a connected box runs EnabledCheckboxes at once, with the later boxes not yet set. The
// closing call applies the rules once more to the complete mode, and also covers the case where no
// box changed.
void TL_PasteSpecialDlg::SetDropMode(const DD_DropMode& mode)
{
    check(m_motion, mode.IsMotion());
    check(m_rotation, mode.IsRotation());
    check(m_scaling, mode.IsScaling());
    check(m_pivotPath, mode.IsPivotPath());
    check(m_velocity, mode.IsVelocity());
    check(m_skew, mode.IsSkew());
    check(m_createKeyframe, mode.IsCreateKeyframe());
    // Timing must come before extension, and extension before key frame mode. If extension were
    // ticked while timing is still off, the slot would untick it immediately and the mode's value
    // would be lost.
    check(m_drawingTiming, mode.IsDrawingTiming());
    check(m_drawing, mode.GetDrawingMode() == 1);
    check(m_autoExtendExposure, mode.IsAutoExtendExposure());
    check(m_keyFrameMode, mode.IsKeyFrameMode());
    check(m_updateColors, mode.IsUpdateColors());
    EnabledCheckboxes();
}

DD_DropMode TL_PasteSpecialDlg::GetDropMode() const
{
    DD_DropMode mode;
    mode.SetMotion(checked(m_motion));
    mode.SetRotation(checked(m_rotation));
    mode.SetScaling(checked(m_scaling));
    mode.SetPivotPath(checked(m_pivotPath));
    mode.SetVelocity(checked(m_velocity));
    mode.SetSkew(checked(m_skew));
    mode.SetCreateKeyframe(checked(m_createKeyframe));
    mode.SetDrawingTiming(checked(m_drawingTiming));
    // Two values come out of one box: a mode set with any drawing mode other than 1 shows unticked
    // and is returned as 2.
    mode.SetDrawingMode(checked(m_drawing) ? 1 : 2);
    mode.SetAutoExtendExposure(checked(m_autoExtendExposure));
    mode.SetKeyFrameMode(checked(m_keyFrameMode));
    mode.SetUpdateColors(checked(m_updateColors));
    return mode;
}

void TL_PasteSpecialDlg::InstallPasteSpecialMaker()
{
    VZ_PasteSpecialMakers::Instance().timeline = [](QWidget* parent, int configuration) -> UT_Dialog* {
        // The maker receives a plain int, so it is checked before the cast; a value outside the
        // range gives null instead of a dialog without a title.
        if (configuration < kCutSpecial || configuration > kAddDefaultKeyframe)
            return nullptr;
        try {
            // The new dialog is handed to the caller as a raw pointer; nothing here keeps it. If
            // the constructor throws, the language frees the memory, and other exception types
            // pass through to the caller.
            return new TL_PasteSpecialDlg(static_cast<TL_PasteSpecialDlgIntr::Config>(configuration), parent);
        } catch (const std::runtime_error&) {
            return nullptr; // the missing form was reported
        }
    };
}
