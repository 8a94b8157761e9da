/*
 * Shows and edits the drawing exposed at the shared cell cursor. The enable method reads the
 * cursor through isSelectionValid, rebuilds the name list when the element or drawing has changed,
 * and fills the labels. The name field and the slider both set m_drawing and end in notify, which
 * relabels the covered cells and looks after the undo step. Meanwhile m_currentName keeps the name
 * from before the edit, and m_relabelling holds off refreshes while a command runs. FinishCreate
 * has to come first, as it finds the controls and creates the canvas, renderer and timer.
 */
#include "exposuresheet/infopanel/DS_ElementInfoTabDlg.h"

#include "app/shell/MainApplication.h"
#include "canvas/software/SR_BitMapCanvas.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/geometry/VS_RGBA.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/media/AS_MediaName.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/forms/UI_DialogController.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/panels/TUI_DocumentInterface.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "render/frame/VS_FrameRenderer.h"
#include "sheetcommands/cells/DC_ReplaceCellsCommands.h"
#include "vector/drawing/GR_DrawingObj.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include <algorithm>

namespace {

// The constant exists for its initializer, which registers the class during static initialization
// so that a form can create the panel by name.
const bool s_registered = [] {
    UI_WidgetFactory::RegisterClass("DS_ElementInfoTabDlg", [](QWidget* parent, const QString& name) -> QWidget* {
        return new DS_ElementInfoTabDlg(parent, name.toUtf8().constData());
    });
    return true;
}();

// A stamp no drawing carries yet.
uint64_t freshStamp() { return ++GR_DrawingObjModif::m_globalVal; }

bool inPlayback()
{
    MainApplication* app = MainApplication::Instance();
    return app && app->InPlayback();
}

// No drawing yields the empty name, the same value that stands for an empty cell in m_names.
UT_String suffixOf(const AS_DopeSheetDrawingObj* drawing)
{
    return drawing ? drawing->GetNameSuffix() : UT_String();
}

} // namespace

DS_ElementInfoTabDlg::DS_ElementInfoTabDlg(QWidget* parent, const char* name)
    : GUT_PropertyPanel(parent, name), m_renderedStamp(freshStamp())
{
}

DS_ElementInfoTabDlg::~DS_ElementInfoTabDlg() = default;

void DS_ElementInfoTabDlg::FinishCreate()
{
    UI_DialogController::LoadToolTips(this);
    m_slider = findChild<QSlider*>(QStringLiteral("slider"));
    m_drawingName = findChild<QLineEdit*>(QStringLiteral("drawingName"));
    m_preview = findChild<QLabel*>(QStringLiteral("preview"));
    m_frameNb = findChild<QLabel*>(QStringLiteral("frameNb"));
    m_elementName = findChild<QLabel*>(QStringLiteral("elementName"));
    m_showPreview = findChild<QCheckBox*>(QStringLiteral("_showPreview"));
    if (m_slider) {
        connect(m_slider, &QSlider::sliderPressed, this, &DS_ElementInfoTabDlg::OnFrameSliderPressed);
        connect(m_slider, &QSlider::valueChanged, this, &DS_ElementInfoTabDlg::OnFrameSliderChange);
        connect(m_slider, &QSlider::sliderReleased, this, &DS_ElementInfoTabDlg::OnFrameSliderReleased);
        m_slider->setTickInterval(1);
        m_slider->setPageStep(1);
    }
    // Return and focus loss both end an edit; the field reports it once.
    if (m_drawingName)
        connect(m_drawingName, &QLineEdit::editingFinished, this, &DS_ElementInfoTabDlg::OnNameChange);
    if (m_showPreview)
        connect(m_showPreview, &QCheckBox::stateChanged, this, &DS_ElementInfoTabDlg::OnShowStateChanged);

    // One canvas and one renderer serve all previews; the canvas also keeps the last picture, so
    // it can be shown again without rendering.
    m_canvas = std::make_unique<SR_BitMapCanvasQImage>();
    m_renderer = std::make_unique<SR_BitMapRenderer>(true, true, false, false, true, true, false);
    m_canvas->Create(kPreviewSize, kPreviewSize, 32);
    m_canvas->SetWindowPos(0, 0, kPreviewSize, kPreviewSize);
    m_canvas->SetBackground(VS_RGBA(255, 255, 255, 255));
    if (m_preview) {
        m_preview->setPixmap(QPixmap());
        m_preview->setFixedSize(kPreviewSize, kPreviewSize);
    }
    UI_DialogController::CorrectCustomFont(this);

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &DS_ElementInfoTabDlg::UpdatePreview);
    // Polling picks up edits of the shown drawing that reach the panel by no other call. An
    // unchanged drawing costs a comparison and a new pixmap, not a render.
    m_timer->start(kPreviewPeriodMs);
    // m_controlsEnabled starts as true, so without a valid selection this first call really
    // switches the controls off.
    enable();
}

void DS_ElementInfoTabDlg::SetWorkingDoc(TUI_DocumentInterface* doc)
{
    m_project = doc ? doc->GetAnimationSet() : nullptr;
    enable();
}

void DS_ElementInfoTabDlg::Refresh(bool full)
{
    // The relabel command can trigger a refresh itself. Letting it through would drop
    // m_pendingUndo in the middle of a drag.
    if (m_relabelling)
        return;
    // With the pointers cleared, enable sees any selected element as new and reads its names
    // again, even if the cursor has not moved.
    if (full) {
        m_names.clear();
        m_level = nullptr;
        m_drawing = nullptr;
    }
    // A kept inverse belongs to the cells of an unfinished drag; after a refresh the cursor may be
    // elsewhere, so it must not enter a later undo step.
    m_pendingUndo.reset();
    enable();
    // Rendering waits until control is back in the event loop. With the panel as context object,
    // the call is dropped if the panel is deleted first.
    QTimer::singleShot(1, this, &DS_ElementInfoTabDlg::UpdatePreview);
}

void DS_ElementInfoTabDlg::RefreshForFrameChange()
{
    if (!inPlayback())
        Refresh();
}

// Accepts a selection that lies in one column, which must also be the cursor's current one, and
// whose element holds drawings. Besides the two results it sets m_cellCount, the number of cells a
// relabel covers; on failure that count keeps its old value. A true result can still come with a
// null drawing, for an empty cell.
bool DS_ElementInfoTabDlg::isSelectionValid(AS_DrawingLevelObj*& level, AS_DopeSheetDrawingObj*& drawing)
{
    level = nullptr;
    drawing = nullptr;
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    if (!m_project || cursor.IsEmptySelection() || !(cursor.GetLeftIdx() == cursor.GetRightIdx()) ||
        !(cursor.GetLeftIdx() == cursor.GetCurrentPos().m_visIdx))
        return false;
    auto* found = dynamic_cast<AS_DrawingLevelObj*>(cursor.GetCurrentLevelPtr());
    if (!found)
        return false;
    level = found;
    const int frame = cursor.GetCurrentFrame();
    drawing = frame >= 0 ? level->GetDrawing(static_cast<unsigned>(frame)) : nullptr;
    if (cursor.IsOneCellSelection() || cursor.IsWholeLevelsSelection()) {
        // From the current frame to the end of its run.
        int start = frame;
        const int length = level->GetCurrentExposure(start);
        // For a run that starts at frame 10 with length 5 and a cursor at 12, this is 10 + 5 - 12
        // = 3 cells: 12, 13 and 14. The lower bound keeps one cell when there is no run.
        m_cellCount = std::max(1, start + length - frame);
    } else {
        // Both ends are included: frames 4 to 9 are 6 cells.
        m_cellCount = cursor.GetBottomFrame() - cursor.GetTopFrame() + 1;
    }
    return true;
}

void DS_ElementInfoTabDlg::enable()
{
    AS_DrawingLevelObj* level = nullptr;
    AS_DopeSheetDrawingObj* drawing = nullptr;
    const bool valid = isSelectionValid(level, drawing);
    if (level != m_level || drawing != m_drawing) {
        m_level = level;
        m_drawing = drawing;
        // This is the baseline that later edits are compared with and that a slider drag returns
        // to.
        m_currentName = suffixOf(drawing);
        buildDrawingNames();
    }
    if (valid != m_controlsEnabled) {
        // The slider stays off while it has only the empty name.
        if (m_slider) {
            const QSignalBlocker block(m_slider);
            m_slider->setEnabled(valid && m_names.size() >= 2);
        }
        if (m_drawingName) {
            // Disabling a field that has the focus can end its edit; the blocked signal keeps that
            // from reaching OnNameChange.
            const QSignalBlocker block(m_drawingName);
            m_drawingName->setEnabled(valid);
        }
        m_controlsEnabled = valid;
    }
    if (valid) {
        const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
        // Frames count from 0 inside and from 1 on screen. Frame 12 with 3 cells gives first = 13
        // and an end of 13 + 3 - 1 = 15, shown as "Frames 13 to 15".
        const int first = cursor.GetCurrentFrame() + 1;
        if (m_elementName)
            m_elementName->setText(m_level->GetLevelName().ToQString());
        if (m_frameNb) {
            const UT_String from = UT_FormatMessage("%i", first);
            UT_String text;
            if (m_cellCount == 1) {
                text = UT_FormatMessage(UT_String(tr("Frame %S")).c_str(), from.c_str());
            } else {
                const UT_String to = UT_FormatMessage("%i", first + m_cellCount - 1);
                text = UT_FormatMessage(UT_String(tr("Frames %S to %S")).c_str(), from.c_str(), to.c_str());
            }
            m_frameNb->setText(text.ToQString());
        }
    } else {
        if (m_elementName)
            m_elementName->clear();
        if (m_frameNb)
            m_frameNb->clear();
    }
    // Runs for valid and invalid selections alike, so the field is emptied when there is no
    // drawing, and a name typed but not yet confirmed is replaced.
    updateEdit();
}

void DS_ElementInfoTabDlg::updateEdit()
{
    if (!m_drawingName)
        return;
    const QSignalBlocker block(m_drawingName);
    m_drawingName->setText(suffixOf(m_drawing).ToQString());
}

void DS_ElementInfoTabDlg::buildDrawingNames()
{
    // Index 0 is the empty name, meaning no drawing. Labels A, B and C give four entries and a
    // slider range of 0 to 3, with B at position 2.
    m_names.assign(1, UT_String());
    int position = 0;
    if (m_level) {
        std::vector<AS_MediaName> collection;
        m_level->GetNameCol(collection);
        if (!collection.empty())
            for (const UT_String& name : collection.front().GetLabels())
                m_names.push_back(name);
        if (m_drawing) {
            const auto it = std::find(m_names.begin(), m_names.end(), m_drawing->GetNameSuffix());
            position = it == m_names.end() ? 0 : static_cast<int>(it - m_names.begin());
        }
    }
    if (!m_slider)
        return;
    // Changing the range or value would emit valueChanged, and OnFrameSliderChange would then
    // relabel cells just because the cursor moved.
    const QSignalBlocker block(m_slider);
    if (m_names.size() < 2) {
        m_slider->setRange(0, 0);
        m_slider->setEnabled(false);
    } else {
        m_slider->setEnabled(true);
        m_slider->setRange(0, static_cast<int>(m_names.size()) - 1);
    }
    m_slider->setValue(position);
    // A slider not laid out yet (narrower than 8 pixels) counts as 8 wide.
    m_slider->setTickInterval(m_slider->maximum() / std::max(1, m_slider->width() / 8) + 1);
}

void DS_ElementInfoTabDlg::OnNameChange()
{
    // This also drops a second editingFinished that arrives while the warning or a relabel is
    // still running.
    if (m_relabelling || !m_drawingName)
        return;
    const UT_String name(m_drawingName->text());
    // An empty name is a valid entry: it leaves found null without a warning and clears the cells.
    AS_DopeSheetDrawingObj* found = m_level && !name.empty() ? m_level->GetDrawing(name) : nullptr;
    if (!found && !name.empty()) {
        // Refreshes the message causes are not ours to answer.
        m_relabelling = true;
        UT_WarningMessage(UT_String(tr("Drawing not found.")));
        m_relabelling = false;
        updateEdit();
        return;
    }
    if (!m_level)
        return;
    m_drawing = found;
    const UT_String newName = suffixOf(found);
    // Leaving the field without a change ends here, so it adds no undo step.
    if (newName == m_currentName)
        return;
    updateEdit();
    UpdatePreview();
    if (m_slider) {
        const auto it = std::find(m_names.begin(), m_names.end(), newName);
        // Without the block the slider's own handler would relabel the same cells a second time.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(it == m_names.end() ? 0 : static_cast<int>(it - m_names.begin()));
    }
    notify(true, newName);
    m_currentName = newName;
}

void DS_ElementInfoTabDlg::OnFrameSliderPressed() { m_sliderDown = true; }

void DS_ElementInfoTabDlg::OnFrameSliderReleased()
{
    m_sliderDown = false;
    // The flag is cleared first, so this repeated call with the final value takes the recording
    // branch.
    if (m_slider)
        OnFrameSliderChange(m_slider->value());
}

void DS_ElementInfoTabDlg::OnFrameSliderChange(int value)
{
    if (!m_level || value < 0 || static_cast<size_t>(value) >= m_names.size())
        return;
    const UT_String name = m_names[static_cast<size_t>(value)];
    m_drawing = name.empty() ? nullptr : m_level->GetDrawing(name);
    updateEdit();
    UpdatePreview();
    // During a drag the cells follow the slider at once, but nothing is put on the undo list yet.
    if (m_sliderDown) {
        notify(false, name);
        return;
    }
    // Take cells at A, dragged over B to C. The drag relabels to B, then C, and keeps only the
    // first inverse, which leads back to A. On release the cells return to A, the recorded change
    // sets C with that first inverse as its undo step, and C becomes the new baseline.
    if (m_currentName != name) {
        // The cells go back to the name before the drag so that the one
        // recorded step undoes the whole drag.
        notify(false, m_currentName);
        notify(true, name);
        m_currentName = name;
    } else {
        // The drag ended on its starting name. The call puts the cells back and uses up the kept
        // inverse, so the next edit starts with none.
        notify(true, m_currentName);
    }
}

void DS_ElementInfoTabDlg::notify(bool record, const UT_String& name)
{
    if (!m_project)
        return;
    // A copy is narrowed to the covered cells, so the user's own selection stays as it is.
    AS_CellIterator cells(AS_GlobalCellIteratorObservable);
    // A whole-column selection would otherwise start at the column's top; the relabel has to start
    // at the current frame, as m_cellCount assumes.
    if (cells.IsOneCellSelection() || cells.IsWholeLevelsSelection())
        cells.SetSelectionToCurrentPos();
    cells.TopLeft();
    const int top = cells.GetTopFrame();
    cells.SetSelection(top, cells.GetLeftIdx(), top + std::max(1, m_cellCount) - 1, cells.GetRightIdx());

    m_relabelling = true;
    CDopeSheetObj* scene = m_project->GetCurrentDopeSheet();
    DC_ReLabelCellCommand command(m_project, true, cells, name, scene ? scene->GetDopeSheetId() : AS_DopeSheetId(-1),
                                  false);
    // Execute makes the change and hands back the command that reverses it, which is owned here.
    std::unique_ptr<UT_Command> inverse(command.Execute());
    if (record) {
        // The inverse kept since the drag began wins over the new one, since only it leads back to
        // the state before the drag. The new one is then freed on return.
        std::unique_ptr<UT_Command> entry = m_pendingUndo ? std::move(m_pendingUndo) : std::move(inverse);
        if (entry)
            m_project->GetUndoRedoManager()->AddUndo(std::move(entry), UT_String(tr("Rename Cell")));
    } else if (!m_pendingUndo) {
        m_pendingUndo = std::move(inverse);
    }
    m_relabelling = false;
}

void DS_ElementInfoTabDlg::UpdatePreview()
{
    // The timer calls this all the time, so it gives up early when the picture could not be seen
    // or playback is running.
    if (!m_preview || !m_canvas || !isVisible() || isHidden() || !isEnabled() || inPlayback() || !m_showPreview ||
        !m_showPreview->isChecked())
        return;
    if (window() && (window()->windowState() & Qt::WindowMinimized))
        return;
    CDopeSheetObj* scene = m_project ? m_project->GetCurrentDopeSheet() : nullptr;
    if (!scene)
        return;
    CPersistentObjBase* object = m_drawing && m_level ? m_drawing->GetDrawingObj() : nullptr;
    if (!object) {
        m_preview->clear();
        // Resetting key and stamp makes the next drawing render, even if it is the one shown
        // before.
        m_renderedKey = AS_DrawingKey();
        m_renderedStamp = freshStamp();
        return;
    }
    const AS_DrawingKey key(scene->GetDopeSheetId(), m_level->GetCommonLevelId(), m_drawing->GetDrawingId(), UT_Id(-1));
    auto* vector = dynamic_cast<GR_DrawingObj*>(object);
    // Vector drawings count their own modifications; for other kinds the cell drawing's stamp is
    // used.
    const uint64_t stamp = vector ? vector->GetModifCounter().GetValue() : m_drawing->GetModificationStamp();
    // The key tells which drawing is on the canvas, the stamp whether it has been edited since.
    if (key != m_renderedKey || stamp != m_renderedStamp) {
        m_renderedKey = key;
        m_renderedStamp = stamp;
        m_renderer->FreeTextureMemory();
        const QColor colour = m_preview->palette().color(QPalette::Active, QPalette::Window);
        VS_RenderUtil::RenderDrawing(m_drawing, scene, m_canvas.get(),
                                     VS_RGBA(static_cast<unsigned char>(colour.red()),
                                             static_cast<unsigned char>(colour.green()),
                                             static_cast<unsigned char>(colour.blue()), 255),
                                     m_renderer.get(), true, true);
        ++m_renderCount;
    }
    // The label is filled from the canvas even when nothing was rendered, because the check box
    // may have emptied it in the meantime.
    m_preview->clear();
    if (QImage* image = m_canvas->GetImage())
        m_preview->setPixmap(QPixmap::fromImage(*image));
}

void DS_ElementInfoTabDlg::OnShowStateChanged(int)
{
    // Switching the preview on shows it without waiting for the timer. Switching it off empties
    // only the label, so an unchanged drawing comes back without a render.
    if (m_showPreview && m_showPreview->isChecked())
        UpdatePreview();
    else if (m_preview)
        m_preview->clear();
}
