#include "exposuresheet/dialogs/DS_AdvancedColumnateDlg.h"

#include "canvas/software/SR_BitMapCanvas.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/media/AS_MediaObj.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/commands/GUT_CommandContext.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "render/frame/VS_FrameRenderer.h"
#include "sheetcommands/cells/DC_ReplaceCellsCommands.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

enum LoopMode { kNoLoop = 0, kContinuous = 1, kForwardBackward = 2 };

template <class T>
T* Find(QDialog* dialog, const char* name)
{
    return dialog != nullptr ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

void SetUp(QLineEdit* edit, int bottom, int top, const char* text)
{
    if (edit == nullptr)
        return;
    edit->setValidator(new QIntValidator(bottom, top, edit));
    edit->setText(QString::fromLatin1(text));
}

int Value(const QLineEdit* edit) { return edit != nullptr ? edit->text().toInt() : 0; }

void Enable(QWidget* widget, bool on)
{
    if (widget != nullptr)
        widget->setEnabled(on);
}

VS_RGBA Colour(const QColor& c)
{
    return VS_RGBA(static_cast<unsigned char>(c.red()), static_cast<unsigned char>(c.green()),
                   static_cast<unsigned char>(c.blue()), static_cast<unsigned char>(c.alpha()));
}

} // namespace

DS_AdvancedColumnateDlg::DS_AdvancedColumnateDlg(const AS_CellIterator& cells, CAnimationSetObj* project,
                                                 QWidget* parent)
    : UI_DialogController(nullptr, "Advanced Columnate Dialog"), m_cells(cells), m_project(project)
{
    LoadDialog("forms/DS_AdvancedColumnateDlg.ui", parent, true);
    QDialog* dialog = GetDialog();
    m_from = {Find<QLabel>(dialog, "m_fromPreviewLabel"), Find<QSlider>(dialog, "m_fromSlider"),
              Find<QLabel>(dialog, "m_fromMediaLabel"), Find<QLineEdit>(dialog, "m_fromNameEdit")};
    m_to = {Find<QLabel>(dialog, "m_toPreviewLabel"), Find<QSlider>(dialog, "m_toSlider"),
            Find<QLabel>(dialog, "m_toMediaLabel"), Find<QLineEdit>(dialog, "m_toNameEdit")};
    m_exposeEachEdit = Find<QLineEdit>(dialog, "m_exposeEachEdit");
    m_exposeLastEdit = Find<QLineEdit>(dialog, "m_exposeLastEdit");
    m_loopCountEdit = Find<QLineEdit>(dialog, "m_loopCountEdit");
    m_frameCountEdit = Find<QLineEdit>(dialog, "m_frameCountEdit");

    m_loopsBox = Find<QGroupBox>(dialog, "m_loopsButtonGroup");
    m_loops = new QButtonGroup(m_loopsBox != nullptr ? static_cast<QObject*>(m_loopsBox) : dialog);
    m_loops->setExclusive(true);
    const std::pair<const char*, int> loopButtons[] = {
        {"m_noneRadioButton", kNoLoop}, {"m_continuousRadioButton", kContinuous},
        {"m_forwardBackwardRadioButton", kForwardBackward}};
    for (const auto& b : loopButtons)
        if (auto* radio = Find<QRadioButton>(dialog, b.first))
            m_loops->addButton(radio, b.second);
    if (QAbstractButton* none = m_loops->button(kNoLoop))
        none->setChecked(true);

    m_whereBox = Find<QGroupBox>(dialog, "m_whereButtonGroup");
    m_where = new QButtonGroup(m_whereBox != nullptr ? static_cast<QObject*>(m_whereBox) : dialog);
    if (auto* overwrite = Find<QRadioButton>(dialog, "m_overwriteRadioButton"))
        m_where->addButton(overwrite, 0);
    if (auto* insert = Find<QRadioButton>(dialog, "m_insertRadioButton"))
        m_where->addButton(insert, 1);
    if (QAbstractButton* overwrite = m_where->button(0))
        overwrite->setChecked(true);

    m_buttons = InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    if (m_buttons != nullptr)
        m_buttons->SetOKDefault(false);

    SetUp(m_exposeEachEdit, 1, 999, "1");
    SetUp(m_exposeLastEdit, 0, 999, "1");
    SetUp(m_loopCountEdit, 0, 999, "0");
    SetUp(m_frameCountEdit, 0, 99999, "0");

    // editingFinished comes on Return and on a focus loss after a change:
    // one connection handles a Return once.
    for (Side* side : {&m_from, &m_to})
        if (side->preview != nullptr) {
            side->preview->setAutoFillBackground(true);
            QPalette palette = side->preview->palette();
            palette.setColor(QPalette::Window, palette.color(QPalette::Current, QPalette::Base));
            side->preview->setPalette(palette);
        }
    if (m_from.name != nullptr)
        connect(m_from.name, &QLineEdit::editingFinished, this, &DS_AdvancedColumnateDlg::OnFromNameChanged);
    if (m_to.name != nullptr)
        connect(m_to.name, &QLineEdit::editingFinished, this, &DS_AdvancedColumnateDlg::OnToNameChanged);
    if (m_from.slider != nullptr)
        connect(m_from.slider, &QSlider::valueChanged, this, &DS_AdvancedColumnateDlg::OnFromSliderValueChanged);
    if (m_to.slider != nullptr)
        connect(m_to.slider, &QSlider::valueChanged, this, &DS_AdvancedColumnateDlg::OnToSliderValueChanged);
    if (m_exposeEachEdit != nullptr)
        connect(m_exposeEachEdit, &QLineEdit::editingFinished, this, &DS_AdvancedColumnateDlg::OnExposeEachChanged);
    if (m_exposeLastEdit != nullptr)
        connect(m_exposeLastEdit, &QLineEdit::editingFinished, this, &DS_AdvancedColumnateDlg::OnExposeLastChanged);
    if (m_loopCountEdit != nullptr)
        connect(m_loopCountEdit, &QLineEdit::editingFinished, this, &DS_AdvancedColumnateDlg::OnLoopCountChanged);
    if (m_frameCountEdit != nullptr)
        connect(m_frameCountEdit, &QLineEdit::editingFinished, this, &DS_AdvancedColumnateDlg::OnFrameCountChanged);
    connect(m_loops, &QButtonGroup::idClicked, this, &DS_AdvancedColumnateDlg::OnLoopModeChanged);

    m_level = m_cells.GetNamedCellLevel();
    if (m_level != nullptr)
        m_level->GetNameCol(m_names);

    EnableAll(!m_names.empty());
    if (!m_names.empty()) {
        Enable(m_loopCountEdit, false);
        Enable(m_frameCountEdit, false);
        m_canvas = std::make_unique<SR_BitMapCanvasQImage>();
        m_adaptor = std::make_unique<SR_BitMapRenderer>(true, true, false, false, true, true, false);
        m_frameRenderer = std::make_unique<VS_FrameRenderer>();
        m_canvas->SetBackground(VS_RGBA(255, 255, 255, 255));
        const int width = m_from.preview != nullptr ? std::max(1, m_from.preview->minimumWidth()) : 1;
        const int height = m_from.preview != nullptr ? std::max(1, m_from.preview->minimumHeight()) : 1;
        m_frameRenderer->Setup(true, static_cast<unsigned>(width), static_cast<unsigned>(height), m_canvas.get(),
                               nullptr, m_adaptor.get(), 32);
        SetUpSlider(m_from);
        SetUpSlider(m_to);
    } else {
        for (Side* side : {&m_from, &m_to})
            if (side->media != nullptr)
                side->media->clear();
    }
}

DS_AdvancedColumnateDlg::~DS_AdvancedColumnateDlg()
{
    // The frame renderer's context refers to the adaptor and the canvas.
    m_frameRenderer.reset();
    m_adaptor.reset();
    m_canvas.reset();
}

void DS_AdvancedColumnateDlg::EnableAll(bool on)
{
    for (Side* side : {&m_from, &m_to}) {
        Enable(side->preview, on);
        Enable(side->slider, on);
        Enable(side->name, on);
    }
    Enable(m_exposeEachEdit, on);
    Enable(m_exposeLastEdit, on);
    Enable(m_loopsBox, on);
    Enable(m_whereBox, on);
    Enable(m_loopCountEdit, on);
    Enable(m_frameCountEdit, on);
    if (m_buttons != nullptr)
        m_buttons->EnableBtnOK(on);
}

// ---- the global name index ----------------------------------------------

unsigned DS_AdvancedColumnateDlg::GetNameCount() const
{
    unsigned count = 0;
    for (const AS_MediaName& entry : m_names)
        count += static_cast<unsigned>(entry.GetLabels().size());
    return count;
}

unsigned DS_AdvancedColumnateDlg::GetMedia(unsigned index) const
{
    unsigned cumulated = 0;
    for (size_t m = 0; m < m_names.size(); ++m) {
        cumulated += static_cast<unsigned>(m_names[m].GetLabels().size());
        if (cumulated > index)
            return static_cast<unsigned>(m);
    }
    return 0;
}

unsigned DS_AdvancedColumnateDlg::GetOffsetInMedia(unsigned index) const
{
    if (index >= GetNameCount())
        return 0;
    return index - GetMediaOffset(GetMedia(index));
}

unsigned DS_AdvancedColumnateDlg::GetMediaOffset(unsigned media) const
{
    unsigned offset = 0;
    for (size_t m = 0; m < media && m < m_names.size(); ++m)
        offset += static_cast<unsigned>(m_names[m].GetLabels().size());
    return offset;
}

UT_String DS_AdvancedColumnateDlg::NameAt(unsigned index) const
{
    if (m_names.empty())
        return UT_String();
    return m_names[GetMedia(index)].GetLabel(static_cast<int>(GetOffsetInMedia(index)));
}

// ---- the two ends ---------------------------------------------------------

void DS_AdvancedColumnateDlg::SetUpSlider(Side& side)
{
    const unsigned count = GetNameCount();
    if (count == 0) {
        if (side.media != nullptr)
            side.media->clear();
        if (side.slider != nullptr) {
            side.slider->setValue(0);
            side.slider->setEnabled(false);
        }
        if (side.name != nullptr) {
            side.name->setEnabled(false);
            side.name->clear();
        }
        return;
    }
    if (side.slider != nullptr) {
        side.slider->setEnabled(true);
        const QSignalBlocker quiet(side.slider);
        side.slider->setValue(0);
        side.slider->setRange(0, static_cast<int>(count) - 1);
    }
    if (side.name != nullptr) {
        side.name->setEnabled(true);
        side.name->setText(NameAt(0).ToQString());
    }
    if (side.media != nullptr)
        side.media->setText(m_names[0].GetName().ToQString());
    Preview(side.preview, 0);
}

void DS_AdvancedColumnateDlg::SliderMoved(Side& side, int value)
{
    const unsigned index = value < 0 ? 0u : static_cast<unsigned>(value);
    if (side.name != nullptr)
        side.name->setText(NameAt(index).ToQString());
    if (side.media != nullptr && !m_names.empty())
        side.media->setText(m_names[GetMedia(index)].GetName().ToQString());
    Preview(side.preview, index);
    UpdateCounts();
}

void DS_AdvancedColumnateDlg::NameTyped(Side& side)
{
    if (m_typing > 0 || side.name == nullptr || side.slider == nullptr || m_names.empty())
        return;
    ++m_typing;
    const QString typed = side.name->text();
    if (!typed.isEmpty()) {
        // Only the entry the slider is in is searched.
        const unsigned media = GetMedia(static_cast<unsigned>(std::max(0, side.slider->value())));
        const std::vector<UT_String>& labels = m_names[media].GetLabels();
        size_t found = labels.size();
        for (size_t k = 0; k < labels.size(); ++k)
            if (labels[k].ToQString().compare(typed, Qt::CaseInsensitive) == 0) {
                found = k;
                break;
            }
        if (found < labels.size()) {
            const unsigned index = static_cast<unsigned>(found) + GetMediaOffset(media);
            {
                const QSignalBlocker quiet(side.slider);
                side.slider->setValue(static_cast<int>(index));
            }
            side.name->setText(labels[found].ToQString());
            UpdateCounts();
            Preview(side.preview, index);
        } else {
            UT_WarningMessage(UT_String(tr("Drawing not found.")));
        }
    }
    --m_typing;
}

void DS_AdvancedColumnateDlg::Preview(QLabel* label, unsigned index)
{
    if (label == nullptr)
        return;
    bool rendered = false;
    if (m_level != nullptr && m_canvas != nullptr && index < GetNameCount()) {
        const AS_MediaName& entry = m_names[GetMedia(index)];
        const unsigned offset = GetOffsetInMedia(index);
        auto* media = dynamic_cast<AS_MediaObj*>(entry.GetMedia().get());
        if (media == nullptr) {
            auto* drawings = dynamic_cast<AS_DrawingLevelObj*>(m_level);
            AS_DopeSheetDrawingObj* drawing =
                drawings != nullptr ? drawings->GetDrawing(entry.GetLabel(static_cast<int>(offset))) : nullptr;
            if (drawing != nullptr) {
                m_adaptor->FreeTextureMemory();
                VS_RenderUtil::RenderDrawing(drawing, m_cells.GetDopeSheet(), m_canvas.get(),
                                             Colour(label->palette().color(QPalette::Current, QPalette::Window)),
                                             m_adaptor.get(), true, true);
                rendered = true;
            }
        } else {
            rendered = VS_RenderUtil::RenderMedia(*m_frameRenderer, media, offset);
        }
    }
    if (rendered && m_canvas->GetImage() != nullptr) {
        label->clear();
        label->setPixmap(QPixmap::fromImage(m_canvas->GetImage()->copy()));
    } else {
        label->setPixmap(QPixmap());
    }
}

void DS_AdvancedColumnateDlg::OnFromSliderValueChanged(int value) { SliderMoved(m_from, value); }
void DS_AdvancedColumnateDlg::OnToSliderValueChanged(int value) { SliderMoved(m_to, value); }
void DS_AdvancedColumnateDlg::OnFromNameChanged() { NameTyped(m_from); }
void DS_AdvancedColumnateDlg::OnToNameChanged() { NameTyped(m_to); }
void DS_AdvancedColumnateDlg::OnExposeEachChanged() { UpdateCounts(); }
void DS_AdvancedColumnateDlg::OnExposeLastChanged() { UpdateCounts(); }

void DS_AdvancedColumnateDlg::OnLoopModeChanged(int newMode)
{
    const bool looping = newMode == kContinuous || newMode == kForwardBackward;
    Enable(m_loopCountEdit, looping);
    Enable(m_frameCountEdit, looping);
    UpdateCounts();
}

void DS_AdvancedColumnateDlg::OnLoopCountChanged()
{
    const int value = Value(m_loopCountEdit);
    if (value > 0) {
        m_loopCountSet = true;
        m_frameCountSet = false;
        m_loopCount = value;
        UpdateCounts();
    } else {
        m_loopCountSet = false;
        m_frameCountSet = false;
        if (m_frameCountEdit != nullptr)
            m_frameCountEdit->clear();
    }
}

void DS_AdvancedColumnateDlg::OnFrameCountChanged()
{
    const int value = Value(m_frameCountEdit);
    if (value > 0) {
        m_frameCountSet = true;
        m_loopCountSet = false;
        m_frameCount = value;
        UpdateCounts();
    } else {
        m_loopCountSet = false;
        m_frameCountSet = false;
        if (m_loopCountEdit != nullptr)
            m_loopCountEdit->clear();
    }
}

// ---- counts -----------------------------------------------------------------

void DS_AdvancedColumnateDlg::UpdateCounts()
{
    const unsigned from = m_from.slider != nullptr ? static_cast<unsigned>(std::max(0, m_from.slider->value())) : 0;
    const unsigned to = m_to.slider != nullptr ? static_cast<unsigned>(std::max(0, m_to.slider->value())) : 0;
    const int n = static_cast<int>(from > to ? from - to : to - from) + 1;
    m_startMedia = GetMedia(from);
    m_startOffset = GetOffsetInMedia(from);
    m_endMedia = GetMedia(to);
    m_endOffset = GetOffsetInMedia(to);

    int each = Value(m_exposeEachEdit);
    if (each <= 0) {
        if (m_exposeEachEdit != nullptr)
            m_exposeEachEdit->setText(QStringLiteral("1"));
        each = 1;
    }
    int last = Value(m_exposeLastEdit);
    if (last < 0) {
        if (m_exposeLastEdit != nullptr)
            m_exposeLastEdit->setText(QString::number(each));
        last = each;
    }
    m_exposeEach = static_cast<unsigned>(each);
    m_exposeLast = static_cast<unsigned>(last);
    m_forwardBackward = false;

    const int mode = m_loops->checkedId();
    bool looping = false;
    int between = n - 1;
    if (mode == kContinuous) {
        looping = true;
    } else if (mode == kForwardBackward) {
        m_forwardBackward = true;
        looping = true;
        between = n == 1 ? 0 : 2 * n - 3;
    }

    const int pass = last + between * each;
    int loops = 1;
    int total = pass;
    if (looping) {
        if (pass == 0) {
            // One drawing held for no frames: nothing to repeat.
            loops = 0;
            total = 0;
        } else if (m_frameCountSet) {
            if (pass > m_frameCount)
                m_frameCount = pass + (m_forwardBackward ? 1 : 0);
            loops = m_frameCount / pass;
            total = m_frameCount;
        } else {
            if (m_loopCountSet) {
                loops = m_loopCount;
                total = pass * loops;
            } else {
                total = pass;
            }
            if (m_forwardBackward)
                total += each;
        }
    }
    m_frameCount = total;
    if (m_frameCountEdit != nullptr)
        m_frameCountEdit->setText(QString::number(total));
    if (m_loopCountEdit != nullptr)
        m_loopCountEdit->setText(QString::number(loops));
}

void DS_AdvancedColumnateDlg::Accept()
{
    // A field still being typed in runs its slot first.
    InsureFocusLoss();
    if (!m_names.empty() && m_project != nullptr && m_frameCount > 0) {
        CDopeSheetObj* scene = m_project->GetCurrentDopeSheet();
        const GUT_CommandContext context(scene != nullptr ? scene->GetDopeSheetId() : AS_DopeSheetId());
        const bool insert = m_where != nullptr && m_where->checkedId() == 1;
        UT_Command* inverse = DC_AdvancedColumnate(m_project, m_cells, m_names, m_startMedia, m_startOffset,
                                                   m_endMedia, m_endOffset, m_exposeEach, m_exposeLast,
                                                   static_cast<unsigned>(m_frameCount),
                                                   m_forwardBackward ? 1u : 0u, insert, context);
        if (inverse != nullptr)
            m_project->GetUndoRedoManager()->AddUndo(inverse, UT_String(tr("Advanced Cycle")));
    }
    UI_DialogController::Accept();
}
