/*
 * Keeps a working copy of one pen in step with the sliders, fields, shape box, pen list and
 * preview. A control's handler changes the copy, and DoEditWithCommand then issues it as a pen
 * command, through the undo manager or directly. News about the pen in force comes back through
 * OnUpdatePenstyleEditor, which can reload the copy, and RefreshUI shows it with the widgets'
 * signals blocked, so that showing a value is never taken for an edit. FinishCreate has to run
 * before SetWorkingDoc, because it looks up the child widgets that SetWorkingDoc fills.
 */
#include "panels/pens/CPenStyleEditorDlg.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/geometry/VS_RGBA.h"
#include "core/platform/PL_DeviceContext.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/project/UT_MakeUnique.h"
#include "drawtools/pens/PenStyleCommand.h"
#include "gui/base/GUT_SignalBlockerHelper.h"
#include "gui/forms/UI_DialogController.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/painting/GUT_PenStyleRender.h"
#include "gui/panels/TUI_DocumentInterface.h"
#include "gui/resource/RM_GuiResource.h"
#include "panels/pens/CPenSizeListBox.h"
#include "panels/pens/GTL_ShapeComboBox.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QIntValidator>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>

#include <algorithm>
#include <memory>

namespace {

// The lambda runs during static initialisation, so both classes are known by name before a form
// asks for them; the bool only gives it a place to run.
const bool s_registered = [] {
    UI_WidgetFactory::RegisterClass("CPenStyleEditorDlg", [](QWidget* parent, const QString& name) -> QWidget* {
        return new CPenStyleEditorDlg(parent, name.toUtf8().constData());
    });
    UI_WidgetFactory::RegisterClass("CPenStyleEditorView", [](QWidget* parent, const QString& name) -> QWidget* {
        return new CPenStyleEditorView(parent, name.toUtf8().constData());
    });
    return true;
}();

// The translation context is fixed to the editor's class name, because a free function has no tr()
// of its own.
UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("CPenStyleEditorDlg", text)); }

// The drawing tools that draw lines of one width: Pencil, Ellipse, Line, Rectangle.
bool DrawsLineStyle(int tool) { return tool == 11 || tool == 5 || tool == 8 || tool == 16; }

// Null is accepted because a form may lack a control, in which case findChild left its pointer
// null.
template <class W>
void Enable(W* widget, bool on)
{
    if (widget)
        widget->setEnabled(on);
}

// Blocking matters for the slider: setValue would emit valueChanged and sliderStep would issue a
// command for a value merely shown. For the field, setText also clears the modified flag, which is
// how commitField tells a shown value from a typed one.
void ShowNumber(QSlider* slider, QLineEdit* field, int value)
{
    if (slider) {
        signalBlockerHelper<QSlider> guard(slider);
        guard->setValue(value);
    }
    if (field) {
        signalBlockerHelper<QLineEdit> guard(field);
        guard->setText(QString::number(value));
    }
}

} // namespace

// ---------------------------------------------------------------- preview

CPenStyleEditorView::CPenStyleEditorView(QWidget* parent, const char* name) : QWidget(parent)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    setFixedSize(75, 75);
}

void CPenStyleEditorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Without a pen in force only the frame below is drawn.
    if (const CPenStyle* pen = GR_GlobalPenStyleObservable().m_penInForce) {
        PL_DeviceContext dc(&painter);
        // The width serves for both sides because the widget is fixed at 75 by 75; the sample gets
        // 3 to 72 each way.
        UT_Rect rect(3, 3, width() - 3, width() - 3);
        GUT_PenStyleRender(pen).DrawInEditor(dc, rect, 0x969696, 0);
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline extends one pixel past the rectangle's width and height, so both shrink
    // by 1 to keep the right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------- editor

CPenStyleEditorDlg::CPenStyleEditorDlg(QWidget* parent, const char* name) : GUT_PropertyPanel(parent, name) {}

CPenStyleEditorDlg::~CPenStyleEditorDlg()
{
    // Registration happens in FinishCreate, so an editor destroyed before that has nothing to
    // remove.
    if (m_registered)
        GR_GlobalPenStyleObservable().RemoveObserver(this);
}

// The pen in force is global and shared with the rest of the program; it may be null, so callers
// test it.
CPenStyle* CPenStyleEditorDlg::currentPen() { return GR_GlobalPenStyleObservable().m_penInForce; }

void CPenStyleEditorDlg::FinishCreate()
{
    UI_DialogController::LoadToolTips(this);
    const unsigned buttonColour = static_cast<unsigned>(QColorToCOLORREF(palette().color(QPalette::Button)));
    m_addButton = findChild<QAbstractButton*>(QStringLiteral("addButton"));
    if (m_addButton) {
        m_addButton->setIcon(RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String("icons/add.png"), buttonColour));
        connect(m_addButton, &QAbstractButton::clicked, this, &CPenStyleEditorDlg::OnNewPen);
    }
    m_removeButton = findChild<QAbstractButton*>(QStringLiteral("removeButton"));
    if (m_removeButton) {
        m_removeButton->setIcon(RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String("icons/delete.png"), buttonColour));
        connect(m_removeButton, &QAbstractButton::clicked, this, &CPenStyleEditorDlg::OnDeletePen);
    }
    m_listBox = findChild<CPenSizeListBox*>(QStringLiteral("penSizeListBox"));
    if (m_listBox)
        connect(m_listBox, &QListWidget::itemSelectionChanged, this, &CPenStyleEditorDlg::OnSelChange);
    m_preview = findChild<CPenStyleEditorView*>(QStringLiteral("penStylePreview"));
    m_shapeCombo = findChild<GTL_ShapeComboBox*>(QStringLiteral("shapeComboBox"));

    m_minSlider = findChild<QSlider*>(QStringLiteral("m_minSlider"));
    m_maxSlider = findChild<QSlider*>(QStringLiteral("m_maxSlider"));
    m_smoothSlider = findChild<QSlider*>(QStringLiteral("m_smoothSlider"));
    m_minLineEdit = findChild<QLineEdit*>(QStringLiteral("m_minLineEdit"));
    m_maxLineEdit = findChild<QLineEdit*>(QStringLiteral("m_maxLineEdit"));
    m_smoothLineEdit = findChild<QLineEdit*>(QStringLiteral("m_smoothLineEdit"));
    // Each validator is owned by its field. It holds back returnPressed for unacceptable text, but
    // not the commit on focus loss, so an emptied field can still reach the edit handlers, which
    // read it as 0.
    for (QLineEdit* field : {m_minLineEdit, m_maxLineEdit})
        if (field)
            field->setValidator(new QIntValidator(0, static_cast<int>(CPenStyle::PRESSURE_MAX), field));
    if (m_smoothLineEdit)
        m_smoothLineEdit->setValidator(new QIntValidator(0, static_cast<int>(CPenStyle::SMOOTH_MAX), m_smoothLineEdit));

    struct SliderSlots {
        QSlider* slider;
        void (CPenStyleEditorDlg::*end)();
        void (CPenStyleEditorDlg::*edit)(int);
    };
    // valueChanged reports every step and sliderReleased closes a drag; both are needed for the
    // phases in DoEditWithCommand.
    for (const SliderSlots& s : {SliderSlots{m_minSlider, &CPenStyleEditorDlg::EndMinSliderEdit,
                                             &CPenStyleEditorDlg::OnMinSliderEdit},
                                 SliderSlots{m_maxSlider, &CPenStyleEditorDlg::EndMaxSliderEdit,
                                             &CPenStyleEditorDlg::OnMaxSliderEdit},
                                 SliderSlots{m_smoothSlider, &CPenStyleEditorDlg::EndSmoothSliderEdit,
                                             &CPenStyleEditorDlg::OnSmoothSliderEdit}}) {
        if (!s.slider)
            continue;
        connect(s.slider, &QSlider::sliderReleased, this, s.end);
        connect(s.slider, &QSlider::valueChanged, this, s.edit);
    }
    // A typed value commits once: on Return or when its field loses the focus.
    for (QLineEdit* field : {m_minLineEdit, m_maxLineEdit, m_smoothLineEdit}) {
        if (!field)
            continue;
        connect(field, &QLineEdit::returnPressed, this, [this, field] { commitField(field); });
        // Focus loss is watched by a filter rather than by editingFinished, which Return would
        // also emit.
        field->installEventFilter(this);
    }
    if (m_shapeCombo)
        connect(m_shapeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &CPenStyleEditorDlg::OnBrushShapeChanged);

    UI_DialogController::CorrectCustomFont(this);
    // The flag prevents a second registration and tells the destructor whether there is one to
    // undo.
    if (!m_registered) {
        GR_GlobalPenStyleObservable().AddObserver(this);
        m_registered = true;
    }
}

// The event is only observed: it always goes on to the base class, so the field still handles its
// own focus change.
bool CPenStyleEditorDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        for (QLineEdit* field : {m_minLineEdit, m_maxLineEdit, m_smoothLineEdit})
            if (watched == field)
                commitField(field);
    return GUT_PropertyPanel::eventFilter(watched, event);
}

void CPenStyleEditorDlg::commitField(QLineEdit* field)
{
    // Return then leaving the field is one commit; a field shown again by a
    // refresh is no edit at all.
    if (!field->isModified())
        return;
    // Cleared before the handler runs, since the command executes inside it and a focus loss on
    // the way would otherwise commit the same text again.
    field->setModified(false);
    if (field == m_minLineEdit)
        OnMinEdit(field->text());
    else if (field == m_maxLineEdit)
        OnMaxEdit(field->text());
    else if (field == m_smoothLineEdit)
        OnSmoothEdit(field->text());
}

void CPenStyleEditorDlg::SetDrawingToolManager(DT_DrawingToolManager* manager) { m_tools = manager; }

// With no project or no current dope sheet the id is a default one, so commands can be built in
// either case.
AS_DopeSheetId CPenStyleEditorDlg::sceneId() const
{
    const CDopeSheetObj* scene = m_project ? m_project->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetDopeSheetId() : AS_DopeSheetId();
}

// The command lives on the caller's stack and is passed by address. Without an undo manager, the
// command that Execute returns belongs to the caller and is deleted at once, as there is no
// history to keep it.
void CPenStyleEditorDlg::execute(UT_Command& command, const char* label)
{
    if (m_undo)
        m_undo->ExecuteCommand(&command, Tr(label));
    else
        std::unique_ptr<UT_Command>(command.Execute());
}

void CPenStyleEditorDlg::SetWorkingDoc(TUI_DocumentInterface* doc)
{
    CAnimationSetObj* project = doc ? doc->GetAnimationSet() : nullptr;
    if (project) {
        m_project = project;
        m_undo = project->GetUndoRedoManager();
        // The cast gives null for a list of another type; the handlers that use m_list therefore
        // test it even when a project is set.
        m_list = dynamic_cast<CPenStyleList*>(project->GetPenStyles());
        if (m_listBox) {
            // Filling the list and choosing row 0 would each report a selection change. They are
            // kept silent, and OnSelChange is called once below, when list, undo manager and row
            // agree.
            signalBlockerHelper<CPenSizeListBox> guard(m_listBox);
            guard->SetWorkingDoc(m_list, m_undo);
            if (guard->count() > 0)
                guard->setCurrentRow(0);
        }
        OnSelChange();
        // This has to follow OnSelChange, which has already made the selected pen the one in force
        // while keeping its colour. Pen 0 takes that colour before it is copied into the eraser
        // pen, so the copy carries it too.
        if (m_list && m_list->Size() > 0) {
            if (const CPenStyle* current = currentPen())
                m_list->At(0)->SetColorID(current->GetColorID());
            GR_GlobalPenStyleManager().GetEraserPen() = *m_list->At(0);
        }
    } else {
        // The pointers belong to the project being left, so they are all dropped together, and the
        // list box is given null as well. The working copy keeps its last values.
        m_project = nullptr;
        m_undo = nullptr;
        m_list = nullptr;
        m_currentRow = -1;
        if (m_listBox) {
            signalBlockerHelper<CPenSizeListBox> guard(m_listBox);
            guard->SetWorkingDoc(nullptr, nullptr);
        }
    }
    update();
}

// ---------------------------------------------------------------- values

void CPenStyleEditorDlg::ChangeMin(int value)
{
    // The minimum pushes the maximum up, never the reverse: with 10 and 40, a new minimum of 60
    // gives 60 and 60, while 20 leaves the maximum at 40.
    m_working.SetMinSize(static_cast<unsigned>(value));
    if (static_cast<int>(m_working.GetMaxSize()) < value)
        m_working.SetMaxSize(static_cast<unsigned>(value));
}

void CPenStyleEditorDlg::ChangeMax(int value)
{
    // The maximum pulls the minimum down only while pressure is on: with 30 and 80, a new maximum
    // of 20 gives 20 and 20. With pressure off the stored minimum stays 30.
    m_working.SetMaxSize(static_cast<unsigned>(value));
    if (m_working.GetPressure() && value < static_cast<int>(m_working.GetMinSize()))
        m_working.SetMinSize(static_cast<unsigned>(value));
}

void CPenStyleEditorDlg::setSmoothing(int value) { m_working.SetSmoothing(static_cast<unsigned>(value)); }

// The value passed in is ignored and read from the slider instead. The member pointer selects
// which property changes, so the three sliders share one path.
void CPenStyleEditorDlg::sliderStep(QSlider* slider, int, void (CPenStyleEditorDlg::*apply)(int))
{
    if (!slider)
        return;
    (this->*apply)(slider->value());
    // A step by the keyboard (no drag) commits at once, as a typed value does.
    DoEditWithCommand(slider->isSliderDown(), false);
}

// Applies the final position and closes the drag. The phase is still idle here if no valueChanged
// arrived while the slider was held down.
void CPenStyleEditorDlg::sliderEnd(QSlider* slider, void (CPenStyleEditorDlg::*apply)(int))
{
    if (!slider)
        return;
    // A press released without a move changed nothing.
    if (m_phase == kIdle)
        return;
    (this->*apply)(slider->value());
    DoEditWithCommand(true, true);
}

void CPenStyleEditorDlg::OnMinSliderEdit(int value) { sliderStep(m_minSlider, value, &CPenStyleEditorDlg::ChangeMin); }
void CPenStyleEditorDlg::OnMaxSliderEdit(int value) { sliderStep(m_maxSlider, value, &CPenStyleEditorDlg::ChangeMax); }
void CPenStyleEditorDlg::OnSmoothSliderEdit(int value)
{
    sliderStep(m_smoothSlider, value, &CPenStyleEditorDlg::setSmoothing);
}
void CPenStyleEditorDlg::EndMinSliderEdit() { sliderEnd(m_minSlider, &CPenStyleEditorDlg::ChangeMin); }
void CPenStyleEditorDlg::EndMaxSliderEdit() { sliderEnd(m_maxSlider, &CPenStyleEditorDlg::ChangeMax); }
void CPenStyleEditorDlg::EndSmoothSliderEdit() { sliderEnd(m_smoothSlider, &CPenStyleEditorDlg::setSmoothing); }

void CPenStyleEditorDlg::OnMinEdit(QString text)
{
    // Text that is no decimal number, the empty text included, counts as 0.
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    ChangeMin(ok ? v : 0);
    DoEditWithCommand(false, false);
}

void CPenStyleEditorDlg::OnMaxEdit(QString text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    ChangeMax(ok ? v : 0);
    DoEditWithCommand(false, false);
}

void CPenStyleEditorDlg::OnSmoothEdit(QString text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    setSmoothing(ok ? v : 0);
    DoEditWithCommand(false, false);
}

void CPenStyleEditorDlg::OnBrushShapeChanged(int index)
{
    // The index can be stored as the shape because the grid's rows follow the shape values. No
    // drag is under way, so the final flag changes no phase and the choice becomes one undo step.
    m_working.SetShape(index);
    DoEditWithCommand(false, true);
}

void CPenStyleEditorDlg::DoEditWithCommand(bool sliderMove, bool final)
{
    // A drag with three moves runs like this: the first goes from idle to kFirstMove and is
    // recorded, the second goes to kLaterMove, the third matches no branch and stays there, and
    // the release becomes kRelease. Typed values pass false twice and stay idle, so each is
    // recorded by itself.
    if (final && (m_phase == kFirstMove || m_phase == kLaterMove))
        m_phase = kRelease;
    else if (sliderMove && m_phase == kIdle)
        m_phase = kFirstMove;
    else if (sliderMove && m_phase == kFirstMove)
        m_phase = kLaterMove;
    // Built after the phase is settled, because the command carries it as its status. In
    // line-style mode the row is -1, as the edit then belongs to no row of the list.
    PenStyleCommand command(m_working, m_list, PenStyleCommand::kEdit, m_lineStyle ? -1 : m_currentRow, sceneId(),
                            m_phase);
    // A drag is recorded by its first move, whose inverse holds the pen as it
    // was; edits in line-style mode are recorded never.
    if (m_undo && !m_lineStyle && (m_phase == kIdle || m_phase == kFirstMove))
        m_undo->ExecuteCommand(&command, Tr("Edit Pen"));
    else
        std::unique_ptr<UT_Command>(command.Execute());
    // Reset only after the command has run with kRelease; the next drag needs idle to be
    // recognised as a first move.
    if (m_phase == kRelease)
        m_phase = kIdle;
}

// ---------------------------------------------------------------- following the pens

void CPenStyleEditorDlg::Notify()
{
    // The working copy becomes the pen in force except for its colour, which the assignment
    // overwrites and which is therefore saved and put back.
    if (CPenStyle* current = currentPen()) {
        const CM_ColorId_t colour = current->GetColorID();
        *current = m_working;
        current->SetColorID(colour);
    }
    // The editor is registered with this observable too, so its own widgets are refreshed by way
    // of OnUpdatePenstyleEditor; that is why callers of Notify do not call RefreshUI.
    OB_PenStyleUpdateData data;
    data.kind = OB_PenStyleUpdateData::PenChosen;
    data.value1 = 0;
    data.value2 = 1;
    GR_GlobalPenStyleObservable().UpdateAllObserver(nullptr, data);
}

// The row is found again by looking up the pen in force in the list, not remembered. It stays -1
// when the pen is not listed, when there is no list, and throughout line-style mode.
void CPenStyleEditorDlg::ChangeCurrentPos()
{
    m_currentRow = -1;
    const CPenStyle* current = currentPen();
    if (!m_list || m_lineStyle || !current)
        return;
    const auto found = m_list->Find(*current);
    if (found != m_list->End())
        m_currentRow = static_cast<int>(found - m_list->Begin());
}

void CPenStyleEditorDlg::OnSelChange()
{
    if (!m_listBox)
        return;
    m_currentRow = m_listBox->currentRow();
    // GetPenStyle treats a negative row as 0, so with no row selected the copy takes the first
    // pen. For an empty list it returns null and the copy keeps its values.
    if (const CPenStyle* pen = m_listBox->GetPenStyle(m_currentRow))
        m_working = *pen;
    Notify();
}

void CPenStyleEditorDlg::OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data)
{
    switch (data.kind) {
    case OB_PenStyleUpdateData::PressureToggled:
        // value2 of 0 means line-style mode. Any other value leaves it, and the sizes and
        // smoothing of the selected listed pen are put back into the pen in force, whose colour
        // and shape are left alone.
        m_lineStyle = data.value2 == 0;
        if (data.value2 != 0 && m_listBox) {
            {
                signalBlockerHelper<CPenSizeListBox> guard(m_listBox);
                guard->setCurrentRow(m_currentRow);
            }
            const CPenStyle* listed = m_listBox->GetPenStyle(m_listBox->currentRow());
            if (CPenStyle* current = currentPen(); listed && current) {
                current->SetMaxSize(listed->GetMaxSize());
                current->SetMinSize(listed->GetEffectiveMinSize());
                current->SetSmoothing(listed->GetSmoothing());
            }
        }
        // The fall-through is needed: the values just written to the pen in force reach the
        // working copy and the widgets only through the code below.
        [[fallthrough]];
    case OB_PenStyleUpdateData::PenChosen:
    case OB_PenStyleUpdateData::SelectionPen:
    case OB_PenStyleUpdateData::BrushEraserSwitch:
    case OB_PenStyleUpdateData::PenRenamed:
        if (const CPenStyle* current = currentPen())
            m_working = *current;
        ChangeCurrentPos();
        RefreshUI();
        break;
    // Other kinds only repaint and reshow; the working copy and the row are kept.
    default:
        RefreshUI();
        break;
    }
}

void CPenStyleEditorDlg::RefreshUI()
{
    // The maximum is shown in both modes, since it is the one size that stays editable in
    // line-style mode.
    ShowNumber(m_maxSlider, m_maxLineEdit, static_cast<int>(m_working.GetMaxSize()));
    if (m_shapeCombo)
        m_shapeCombo->setLinStyleMode(m_lineStyle);
    for (QWidget* w : std::initializer_list<QWidget*>{m_minLineEdit, m_minSlider, m_smoothSlider, m_smoothLineEdit})
        Enable(w, !m_lineStyle);
    // In line-style mode the disabled controls and the list selection keep what they last showed.
    if (!m_lineStyle) {
        if (m_listBox) {
            // Unblocked, the new row would call OnSelChange, whose Notify leads back into this
            // method.
            signalBlockerHelper<CPenSizeListBox> guard(m_listBox);
            guard->setCurrentRow(m_currentRow);
        }
        // Shows the effective minimum, which need not be the stored one.
        ShowNumber(m_minSlider, m_minLineEdit, static_cast<int>(m_working.GetEffectiveMinSize()));
        ShowNumber(m_smoothSlider, m_smoothLineEdit, static_cast<int>(m_working.GetSmoothing()));
        if (m_shapeCombo) {
            // Unblocked, the new index would arrive in OnBrushShapeChanged and be issued as an
            // edit.
            signalBlockerHelper<GTL_ShapeComboBox> guard(m_shapeCombo);
            guard->setCurrentIndex(m_working.GetShape());
        }
    }
    // An item view paints its rows on the viewport, so that is the widget to update when a pen
    // changes without its row changing.
    if (m_listBox)
        m_listBox->viewport()->update();
    // With a single pen left the button is disabled, which keeps the user from emptying the list.
    Enable(m_removeButton, m_list && m_list->Size() > 1);
    if (m_preview)
        m_preview->update();
    // The box paints the pen in force rather than its index, so it needs repainting even when the
    // index stays the same.
    if (m_shapeCombo)
        m_shapeCombo->update();
}

// ---------------------------------------------------------------- the list

UT_String CPenStyleEditorDlg::UniqueName(const CPenStyleList& list, const UT_String& wanted)
{
    // The list's own name check is handed over as the test for a name already taken.
    return UT_MakeUnique<CPenStyleList>(&list, &CPenStyleList::CheckNameExist).MakeUnique(wanted);
}

void CPenStyleEditorDlg::OnNewPen()
{
    if (!m_list)
        return;
    // A new pen starts from the sizes, smoothing and shape of the pen in force; its colour is not
    // taken over. Without a pen in force the constructor's defaults remain.
    CPenStyle pen;
    if (const CPenStyle* current = currentPen()) {
        pen.SetMaxSize(current->GetMaxSize());
        pen.SetMinSize(current->GetEffectiveMinSize());
        pen.SetSmoothing(current->GetSmoothing());
        pen.SetShape(current->GetShape());
    }
    pen.SetPressure(true);
    pen.SetName(UniqueName(*m_list, Tr("Pen 1")));
    // The command receives the editor so that it can report back through OnAddCommandExecute; the
    // list box and the working copy are updated there, not here.
    EditPenListCommand command(pen, m_list, this, EditPenListCommand::kAdd, -1, sceneId());
    execute(command, "New Pen");
}

void CPenStyleEditorDlg::OnDeletePen()
{
    if (!m_listBox || !m_list || m_listBox->currentRow() < 0)
        return;
    const CPenStyle* selected = m_listBox->GetPenStyle(m_listBox->currentRow());
    if (!selected)
        return;
    // Copied by value because selected points to the very pen that the command takes out of the
    // list.
    const CPenStyle pen(*selected);
    EditPenListCommand command(pen, m_list, this, EditPenListCommand::kRemove, -1, sceneId());
    execute(command, "Delete Pen");
}

void CPenStyleEditorDlg::OnAddCommandExecute(const CPenStyle&, int index)
{
    // The row is set first, since the lookup in the list below uses it. The added pen then becomes
    // the working copy, and Notify makes it the pen in force.
    m_currentRow = index;
    if (m_listBox) {
        // The selection change caused by the insertion must not reach OnSelChange, which would
        // notify the observers before the working copy is loaded.
        signalBlockerHelper<CPenSizeListBox> guard(m_listBox);
        guard->OnAdd(m_working, index);
    }
    if (m_list)
        if (const CPenStyle* pen = m_list->At(static_cast<unsigned>(m_currentRow)))
            m_working = *pen;
    Notify();
}

void CPenStyleEditorDlg::OnDeleteCommandExecute(int index)
{
    // The row the list shows selected after the removal is the pen edited.
    int row = index - 1 >= 0 ? index - 1 : 0;
    if (m_listBox) {
        signalBlockerHelper<CPenSizeListBox> guard(m_listBox);
        guard->OnRemove(index);
        row = guard->currentRow();
    }
    const int size = m_list ? static_cast<int>(m_list->Size()) : 0;
    // The row is clamped to the pens that remain: after removing index 2 with two pens left, row 1
    // is chosen; after removing index 0, row 0. An empty list gives -1, and the working copy is
    // then left as it was.
    m_currentRow = size > 0 ? std::clamp(row, 0, size - 1) : -1;
    if (m_list && m_currentRow >= 0)
        m_working = *m_list->At(static_cast<unsigned>(m_currentRow));
    Notify();
}

// m_tools is a QPointer and turns null when the manager is destroyed; the mode then stays as it
// was.
void CPenStyleEditorDlg::OnDrawingToolChanged()
{
    if (!m_tools)
        return;
    m_lineStyle = DrawsLineStyle(m_tools->GetDrawingToolID());
    RefreshUI();
}
