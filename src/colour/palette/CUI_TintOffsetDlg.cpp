#include "colour/palette/CUI_TintOffsetDlg.h"

#include "colour/painters/CUI_DrawHelperQt.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/colour/CM_Palette.h"
#include "gui/base/GUT_SignalBlockerHelper.h"
#include "gui/widgets/UI_OKCancelButtons.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <QStackedWidget>

#include <cmath>
#include <stdexcept>

namespace {

template <class T>
T* Find(QDialog* dialog, const char* name)
{
    T* w = dialog->findChild<T*>(QString::fromLatin1(name));
    if (w == nullptr)
        throw std::runtime_error(std::string("The tint form lacks the control ") + name);
    return w;
}

// Text that is not a whole number (empty, a lone minus sign) counts as 0.
int ToInt(const QString& text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

} // namespace

CUI_TintOffsetDlg::CUI_TintOffsetDlg(QWidget* parent, CUI_TintOffsetDlgInterface* listener, CM_Palette* palette)
    : UI_DialogController(parent, "CUI_TintOffsetDlg"), m_offsetListener(listener)
{
    SetPalette(palette);
    InitInterface(parent);
}

CUI_TintOffsetDlg::CUI_TintOffsetDlg(QWidget* parent, CUI_TintBlendDlgInterface* listener, CM_Palette* palette)
    : UI_DialogController(parent, "CUI_TintOffsetDlg"), m_blendListener(listener)
{
    SetPalette(palette);
    InitInterface(parent);
}

CUI_TintOffsetDlg::~CUI_TintOffsetDlg() = default;

void CUI_TintOffsetDlg::SetPalette(CM_Palette* palette)
{
    m_palette.reset();
    if (palette == nullptr)
        return;
    // A deep copy through the object store, without colour context: same
    // ids, its own colour objects.
    DB_MemFile file;
    {
        CPersistentStore out(&file, true);
        out.StoreObject(palette);
    }
    file.Reset();
    CPersistentStore in(&file, true);
    m_palette.reset(in.LoadDynamicAs<CM_Palette>());
}

void CUI_TintOffsetDlg::SetPair(QSlider* slider, QLineEdit* edit, int minimum, int maximum, int start, bool setStart)
{
    signalBlockerHelper<QSlider> s(slider);
    signalBlockerHelper<QLineEdit> e(edit);
    slider->setRange(minimum, maximum);
    edit->setValidator(new QIntValidator(minimum, maximum, edit));
    if (setStart)
        slider->setValue(start);
    edit->setText(QString::number(slider->value()));
}

void CUI_TintOffsetDlg::InitInterface(QWidget* parent)
{
    LoadDialog("forms/CUI_OffsetTintDlg.ui", parent, true);
    QDialog* d = GetDialog();
    m_colorBox = Find<QLabel>(d, "colorBox");
    m_colorBox->setFixedSize(22, 22);
    m_alphaSlider = Find<QSlider>(d, "alphaSlider");
    m_alphaEdit = Find<QLineEdit>(d, "alphaLineEdit");
    m_blendingSlider = Find<QSlider>(d, "blendingSlider");
    m_blendingEdit = Find<QLineEdit>(d, "blendingLineEdit");
    m_blendingEdit->setValidator(new QIntValidator(0, 100, m_blendingEdit));
    m_rSlider = Find<QSlider>(d, "rSlider");
    m_gSlider = Find<QSlider>(d, "gSlider");
    m_bSlider = Find<QSlider>(d, "bSlider");
    m_rEdit = Find<QLineEdit>(d, "rLineEdit");
    m_gEdit = Find<QLineEdit>(d, "gLineEdit");
    m_bEdit = Find<QLineEdit>(d, "bLineEdit");
    m_hSlider = Find<QSlider>(d, "hSlider");
    m_sSlider = Find<QSlider>(d, "sSlider");
    m_vSlider = Find<QSlider>(d, "vSlider");
    m_hEdit = Find<QLineEdit>(d, "hLineEdit");
    m_sEdit = Find<QLineEdit>(d, "sLineEdit");
    m_vEdit = Find<QLineEdit>(d, "vLineEdit");
    m_stack = Find<QStackedWidget>(d, "widgetStack");
    QWidget* groupBox = Find<QWidget>(d, "buttonGroup");
    auto* rgbRadio = Find<QAbstractButton>(d, "rgbRadioButton");
    auto* hsvRadio = Find<QAbstractButton>(d, "hsvRadioButton");

    const bool blend = IsBlendMode();
    if (blend) {
        d->setWindowTitle(tr("Tint Blend"));
        SetPair(m_alphaSlider, m_alphaEdit, 0, 255, 255, true);
        SetPair(m_blendingSlider, m_blendingEdit, 0, 100, 50, true);
        for (auto [s, e] : {std::pair{m_rSlider, m_rEdit}, {m_gSlider, m_gEdit}, {m_bSlider, m_bEdit}})
            SetPair(s, e, 0, 255, 0, false);
        SetPair(m_hSlider, m_hEdit, 0, 360, 0, false);
        SetPair(m_sSlider, m_sEdit, 0, 100, 100, true);
        SetPair(m_vSlider, m_vEdit, 0, 100, 100, true);
    } else {
        m_colorBox->hide();
        d->setWindowTitle(tr("Tint Offset"));
        SetPair(m_alphaSlider, m_alphaEdit, -255, 255, 0, true);
        SetPair(m_blendingSlider, m_blendingEdit, 0, 100, 100, true);
        for (auto [s, e] : {std::pair{m_rSlider, m_rEdit}, {m_gSlider, m_gEdit}, {m_bSlider, m_bEdit}})
            SetPair(s, e, -255, 255, 0, false);
        SetPair(m_hSlider, m_hEdit, -360, 360, 0, false);
        SetPair(m_sSlider, m_sEdit, -100, 100, 0, true);
        SetPair(m_vSlider, m_vEdit, -100, 100, 0, true);
    }
    // The blending line edit takes 0 to 100 in both modes.
    m_blendingEdit->setValidator(new QIntValidator(0, 100, m_blendingEdit));

    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));

    // RGB first, then the panel's first preview: one notification before
    // the user touches anything.
    m_rgb = true;
    Reset();
    Reset();
    CM_TintOffsetParam record;
    SetCurrentParam(record);
    NotifyParent(record, false);

    m_group = new QButtonGroup(groupBox);
    m_group->setObjectName(QStringLiteral("m_rgbHsvGroup"));
    m_group->addButton(rgbRadio, 0);
    m_group->addButton(hsvRadio, 1);
    rgbRadio->setChecked(true);
    m_stack->setCurrentIndex(0);

    connect(m_rSlider, &QSlider::valueChanged, this, &CUI_TintOffsetDlg::OnRGBRedSlider);
    connect(m_gSlider, &QSlider::valueChanged, this, &CUI_TintOffsetDlg::OnRGBGreenSlider);
    connect(m_bSlider, &QSlider::valueChanged, this, &CUI_TintOffsetDlg::OnRGBBlueSlider);
    connect(m_rEdit, &QLineEdit::textChanged, this, &CUI_TintOffsetDlg::OnRGBRedLineEdit);
    connect(m_gEdit, &QLineEdit::textChanged, this, &CUI_TintOffsetDlg::OnRGBGreenLineEdit);
    connect(m_bEdit, &QLineEdit::textChanged, this, &CUI_TintOffsetDlg::OnRGBBlueLineEdit);
    connect(m_hSlider, &QSlider::valueChanged, this, &CUI_TintOffsetDlg::OnHSVHSlider);
    connect(m_sSlider, &QSlider::valueChanged, this, &CUI_TintOffsetDlg::OnHSVSSlider);
    connect(m_vSlider, &QSlider::valueChanged, this, &CUI_TintOffsetDlg::OnHSVVSlider);
    connect(m_hEdit, &QLineEdit::textChanged, this, &CUI_TintOffsetDlg::OnHSVHLineEdit);
    connect(m_sEdit, &QLineEdit::textChanged, this, &CUI_TintOffsetDlg::OnHSVSLineEdit);
    connect(m_vEdit, &QLineEdit::textChanged, this, &CUI_TintOffsetDlg::OnHSVVLineEdit);
    connect(m_alphaSlider, &QSlider::valueChanged, this, &CUI_TintOffsetDlg::OnAlphaSlider);
    connect(m_alphaEdit, &QLineEdit::textChanged, this, &CUI_TintOffsetDlg::OnAlphaLineEdit);
    connect(m_blendingSlider, &QSlider::valueChanged, this, &CUI_TintOffsetDlg::OnBlendingSlider);
    connect(m_blendingEdit, &QLineEdit::textChanged, this, &CUI_TintOffsetDlg::OnBlendingLineEdit);
    connect(m_group, &QButtonGroup::idClicked, this, &CUI_TintOffsetDlg::OnRGBHSVSwitch);
    connect(m_group, &QButtonGroup::idClicked, m_stack, &QStackedWidget::setCurrentIndex);
    d->adjustSize();
}

void CUI_TintOffsetDlg::SetCurrentParam(CM_TintOffsetParam& record)
{
    record.m_alphaOffset = m_alphaSlider->value();
    record.m_blending = static_cast<float>(m_blendingSlider->value() / 100.0);
    if (m_rgb) {
        record.m_mode = 0;
        record.m_offsets.rgb[0] = m_rSlider->value();
        record.m_offsets.rgb[1] = m_gSlider->value();
        record.m_offsets.rgb[2] = m_bSlider->value();
    } else {
        record.m_mode = 1;
        record.m_offsets.hsv[0] = static_cast<float>(m_hSlider->value());
        record.m_offsets.hsv[1] = static_cast<float>(m_sSlider->value() / 100.0);
        record.m_offsets.hsv[2] = static_cast<float>(m_vSlider->value() / 100.0);
    }
}

void CUI_TintOffsetDlg::UpdateColor(const CM_TintOffsetParam& record)
{
    const auto low = [](int v) { return static_cast<unsigned char>(v & 0xFF); };
    if (record.m_mode == 0) {
        m_swatchColor = CM_Rgba(low(record.m_offsets.rgb[0]), low(record.m_offsets.rgb[1]),
                                low(record.m_offsets.rgb[2]), low(record.m_alphaOffset));
    } else {
        HSV hsv;
        hsv.h = record.m_offsets.hsv[0];
        hsv.s = record.m_offsets.hsv[1];
        hsv.v = record.m_offsets.hsv[2];
        unsigned long packed = 0;
        HSVtoRGB(hsv, packed);
        m_swatchColor = CM_Rgba(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF, low(record.m_alphaOffset));
    }
    if (m_colorBox == nullptr)
        return;
    const QSize size = m_colorBox->contentsRect().size();
    if (size.isEmpty())
        return;
    QPixmap swatch(size);
    swatch.fill(Qt::white);
    {
        QPainter painter(&swatch);
        CUI_DrawHelperQt::DrawSolidColorRect(QRect(QPoint(0, 0), size), painter, m_swatchColor);
    }
    m_colorBox->setPixmap(swatch);
}

void CUI_TintOffsetDlg::NotifyParent(CM_TintOffsetParam& record, bool commit)
{
    if (m_offsetListener != nullptr) {
        m_offsetListener->OnTintOffset(m_palette.get(), record, commit);
        return;
    }
    if (m_blendListener == nullptr)
        return;
    UpdateColor(record);
    // Rounded, not truncated: 0.57f * 100 lies just below 57.
    const int percent = static_cast<int>(std::lround(record.m_blending * 100.0f));
    m_blendListener->OnTintBlend(m_palette.get(), m_swatchColor, percent, commit);
}

void CUI_TintOffsetDlg::OnRgbChange(const CM_TintRgbParam& rgb)
{
    CM_TintOffsetParam record;
    record.m_alphaOffset = m_alphaSlider->value();
    record.m_blending = static_cast<float>(m_blendingSlider->value() / 100.0);
    record.m_mode = 0;
    record.m_offsets.rgb[0] = rgb.red;
    record.m_offsets.rgb[1] = rgb.green;
    record.m_offsets.rgb[2] = rgb.blue;
    NotifyParent(record, false);
}

void CUI_TintOffsetDlg::OnHsvChange(const CM_TintHsvParam& hsv)
{
    CM_TintOffsetParam record;
    record.m_alphaOffset = m_alphaSlider->value();
    record.m_blending = static_cast<float>(m_blendingSlider->value() / 100.0);
    record.m_mode = 1;
    record.m_offsets.hsv[0] = hsv.hue;
    record.m_offsets.hsv[1] = hsv.saturation;
    record.m_offsets.hsv[2] = hsv.value;
    NotifyParent(record, false);
}

void CUI_TintOffsetDlg::Reset()
{
    const bool blend = IsBlendMode();
    {
        signalBlockerHelper<QSlider> a(m_alphaSlider);
        signalBlockerHelper<QLineEdit> ae(m_alphaEdit);
        signalBlockerHelper<QSlider> b(m_blendingSlider);
        signalBlockerHelper<QLineEdit> be(m_blendingEdit);
        m_alphaSlider->setValue(blend ? 255 : 0);
        m_alphaEdit->setText(QString::number(m_alphaSlider->value()));
        m_blendingSlider->setValue(blend ? 50 : 100);
        m_blendingEdit->setText(QString::number(m_blendingSlider->value()));
    }
    if (blend) {
        CM_TintOffsetParam record;
        SetCurrentParam(record);
        UpdateColor(record);
    }
}

void CUI_TintOffsetDlg::SliderMoved(QLineEdit* edit, int value)
{
    signalBlockerHelper<QLineEdit> guard(edit);
    edit->setText(QString::number(value));
}

void CUI_TintOffsetDlg::TextTyped(QSlider* slider, const QString& text)
{
    signalBlockerHelper<QSlider> guard(slider);
    slider->setValue(ToInt(text));
}

void CUI_TintOffsetDlg::RgbChanged()
{
    OnRgbChange(CM_TintRgbParam{m_rSlider->value(), m_gSlider->value(), m_bSlider->value()});
}

void CUI_TintOffsetDlg::HsvChanged()
{
    OnHsvChange(CM_TintHsvParam{static_cast<float>(m_hSlider->value()), static_cast<float>(m_sSlider->value() / 100.0),
                                static_cast<float>(m_vSlider->value() / 100.0)});
}

void CUI_TintOffsetDlg::OnRGBRedSlider(int v) { SliderMoved(m_rEdit, v), RgbChanged(); }
void CUI_TintOffsetDlg::OnRGBGreenSlider(int v) { SliderMoved(m_gEdit, v), RgbChanged(); }
void CUI_TintOffsetDlg::OnRGBBlueSlider(int v) { SliderMoved(m_bEdit, v), RgbChanged(); }
void CUI_TintOffsetDlg::OnRGBRedLineEdit(const QString& t) { TextTyped(m_rSlider, t), RgbChanged(); }
void CUI_TintOffsetDlg::OnRGBGreenLineEdit(const QString& t) { TextTyped(m_gSlider, t), RgbChanged(); }
void CUI_TintOffsetDlg::OnRGBBlueLineEdit(const QString& t) { TextTyped(m_bSlider, t), RgbChanged(); }
void CUI_TintOffsetDlg::OnHSVHSlider(int v) { SliderMoved(m_hEdit, v), HsvChanged(); }
void CUI_TintOffsetDlg::OnHSVSSlider(int v) { SliderMoved(m_sEdit, v), HsvChanged(); }
void CUI_TintOffsetDlg::OnHSVVSlider(int v) { SliderMoved(m_vEdit, v), HsvChanged(); }
void CUI_TintOffsetDlg::OnHSVHLineEdit(const QString& t) { TextTyped(m_hSlider, t), HsvChanged(); }
void CUI_TintOffsetDlg::OnHSVSLineEdit(const QString& t) { TextTyped(m_sSlider, t), HsvChanged(); }
void CUI_TintOffsetDlg::OnHSVVLineEdit(const QString& t) { TextTyped(m_vSlider, t), HsvChanged(); }

void CUI_TintOffsetDlg::PreviewCurrent()
{
    CM_TintOffsetParam record;
    SetCurrentParam(record);
    NotifyParent(record, false);
}

void CUI_TintOffsetDlg::OnAlphaSlider(int v)
{
    SliderMoved(m_alphaEdit, v);
    PreviewCurrent();
}

void CUI_TintOffsetDlg::OnAlphaLineEdit(const QString& t)
{
    TextTyped(m_alphaSlider, t);
    PreviewCurrent();
}

void CUI_TintOffsetDlg::OnBlendingSlider(int v)
{
    SliderMoved(m_blendingEdit, v);
    PreviewCurrent();
}

void CUI_TintOffsetDlg::OnBlendingLineEdit(const QString& t)
{
    TextTyped(m_blendingSlider, t);
    PreviewCurrent();
}

void CUI_TintOffsetDlg::OnRGBHSVSwitch(int id)
{
    m_rgb = id == 0;
    Reset();
    PreviewCurrent();
}

void CUI_TintOffsetDlg::Accept()
{
    CM_TintOffsetParam record;
    SetCurrentParam(record);
    NotifyParent(record, true);
    UI_DialogController::Accept();
}

void CUI_TintOffsetDlg::Reject()
{
    CM_TintOffsetParam record;
    record.m_alphaOffset = 0;
    record.m_mode = 0;
    record.m_offsets.rgb[0] = record.m_offsets.rgb[1] = record.m_offsets.rgb[2] = 0;
    record.m_blending = IsBlendMode() ? 0.0f : 1.0f;
    NotifyParent(record, false);
    UI_DialogController::Reject();
}
