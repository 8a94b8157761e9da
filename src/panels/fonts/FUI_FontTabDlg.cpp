#include "panels/fonts/FUI_FontTabDlg.h"

#include "core/geometry/VS_RGBA.h"
#include "gui/base/GUT_SignalBlockerHelper.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/forms/UI_DialogController.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/resource/RM_GuiResource.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QtDebug>

#include <cmath>

namespace {

const char* const kObjectName = "FUI_FontDlgForm";

const bool s_registered = [] {
    UI_WidgetFactory::RegisterClass("FUI_FontTabDlg", [](QWidget* parent, const QString& name) -> QWidget* {
        return new FUI_FontTabDlg(parent, name.toUtf8().constData());
    });
    return true;
}();

} // namespace

FUI_FontTabDlg::FUI_FontTabDlg(QWidget* parent, const char*) : GUT_PropertyPanel(parent, kObjectName)
{
    setObjectName(QString::fromLatin1(kObjectName));
}

FUI_FontTabDlg::~FUI_FontTabDlg()
{
    if (m_registered)
        FUI_GlobalFontPropObservableInstance().RemoveObserver(this);
}

void FUI_FontTabDlg::setSpin(QSpinBox* spin, int value)
{
    if (!spin)
        return;
    // Showing the record is no edit: editingFinished stays quiet.
    signalBlockerHelper<QSpinBox> guard(spin);
    guard->setValue(value);
}

void FUI_FontTabDlg::FinishCreate()
{
    // The form loader may have named the panel after the form's root.
    setObjectName(QString::fromLatin1(kObjectName));
    UI_DialogController::LoadToolTips(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
    const unsigned windowColour = static_cast<unsigned>(QColorToCOLORREF(palette().color(QPalette::Window)));

    auto find = [this]<class T>(T*& control, const char* name) { control = findChild<T*>(QString::fromLatin1(name)); };
    find(m_fontCombo, "m_fontCombo");
    find(m_sizeSpin, "m_sizeSpin");
    find(m_boldB, "m_boldB");
    find(m_italicB, "m_italicB");
    find(m_subscriptCombo, "m_subscriptCombo");
    find(m_subscriptLB, "m_subscriptLB");
    find(m_leftB, "m_leftB");
    find(m_centerB, "m_centerB");
    find(m_rightB, "m_rightB");
    find(m_justifyB, "m_justifyB");
    find(m_kernSpin, "m_kernSpin");
    find(m_autoKernCB, "m_autoKernCB");
    find(m_indentSpin, "m_indentSpin");
    find(m_lineSpacingSpin, "m_lineSpacingSpin");
    find(m_leftMarginSpin, "m_leftMarginSpin");
    find(m_rightMarginSpin, "m_rightMarginSpin");
    find(m_leftLB, "m_leftLB");
    find(m_rightLB, "m_rightLB");
    for (auto [control, name] : {std::pair<QObject*, const char*>{m_fontCombo, "m_fontCombo"},
                                 {m_sizeSpin, "m_sizeSpin"},
                                 {m_boldB, "m_boldB"},
                                 {m_italicB, "m_italicB"}})
        if (!control)
            qWarning("The font panel's form has no %s", name);

    if (m_fontCombo)
        connect(m_fontCombo, qOverload<int>(&QComboBox::activated), this, &FUI_FontTabDlg::OnFontSelChanged);
    if (m_sizeSpin)
        connect(m_sizeSpin, &QSpinBox::editingFinished, this, &FUI_FontTabDlg::OnSizeChanged);
    if (m_subscriptCombo) {
        m_subscriptCombo->hide();
        connect(m_subscriptCombo, qOverload<int>(&QComboBox::activated), this, &FUI_FontTabDlg::OnSubscriptSelChanged);
    }
    for (QWidget* hidden : std::initializer_list<QWidget*>{m_subscriptLB, m_leftMarginSpin, m_rightMarginSpin,
                                                           m_leftLB, m_rightLB})
        if (hidden)
            hidden->hide();

    struct Toggle {
        QToolButton* button;
        const char* icon;
        void (FUI_FontTabDlg::*slot)();
    };
    for (const Toggle& t : {Toggle{m_leftB, "icons/FontUI/toggle_leftAlign.png", &FUI_FontTabDlg::OnLeftAlign},
                            Toggle{m_centerB, "icons/FontUI/toggle_CenterAlign.png", &FUI_FontTabDlg::OnCenterAlign},
                            Toggle{m_rightB, "icons/FontUI/toggle_RightAlign.png", &FUI_FontTabDlg::OnRightAlign},
                            Toggle{m_justifyB, "icons/FontUI/toggle_JustifyAlign.png",
                                   &FUI_FontTabDlg::OnJustifyAlign}}) {
        if (!t.button)
            continue;
        t.button->setIcon(RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(UT_String(t.icon), windowColour));
        t.button->setIconSize(QSize(iconSize, iconSize));
        t.button->setAutoRaise(true);
        t.button->setCheckable(true);
        connect(t.button, &QToolButton::clicked, this, t.slot);
    }
    for (auto [spin, slot] : {std::pair{m_kernSpin, &FUI_FontTabDlg::OnKernChanged},
                              std::pair{m_indentSpin, &FUI_FontTabDlg::OnIndentChanged},
                              std::pair{m_lineSpacingSpin, &FUI_FontTabDlg::OnLineSpacingChanged},
                              std::pair{m_leftMarginSpin, &FUI_FontTabDlg::OnLeftMarginChanged},
                              std::pair{m_rightMarginSpin, &FUI_FontTabDlg::OnRightMarginChanged}})
        if (spin)
            connect(spin, &QSpinBox::editingFinished, this, slot);
    if (m_autoKernCB) {
        connect(m_autoKernCB, &QCheckBox::clicked, this, &FUI_FontTabDlg::OnAutoKern);
        m_autoKernCB->setChecked(true);
    }

    const FontManager::FontList* fonts = nullptr;
    FontManager::getAvailableFonts(fonts);
    m_fonts = fonts ? *fonts : FontManager::FontList();
    if (m_fontCombo) {
        signalBlockerHelper<QComboBox> guard(m_fontCombo);
        guard->clear();
        for (const auto& font : m_fonts)
            guard->addItem(font.first.ToQString());
    }
    OnFontSelChanged(0);

    if (m_leftB)
        m_leftB->setChecked(true);
    FUI_GlobalFontPropObservable& channel = FUI_GlobalFontPropObservableInstance();
    OB_FontProperties record = channel.GetFontProperties();
    record.m_kerning = true;
    record.m_size = 36.0f;
    channel.SetFontProperties(record);
    setSpin(m_sizeSpin, 36);

    if (!m_registered) {
        channel.AddObserver(this);
        m_registered = true;
    }
    GUT_ActionTargetList::GetInstance()->RegisterTarget(this);
    UI_DialogController::CorrectCustomFont(this);
}

void FUI_FontTabDlg::notify(int kind)
{
    FUI_GlobalFontPropObservableInstance().NotifyField(this, kind, true);
}

template <class Write>
void FUI_FontTabDlg::change(int kind, Write write)
{
    FUI_GlobalFontPropObservable& channel = FUI_GlobalFontPropObservableInstance();
    OB_FontProperties record = channel.GetFontProperties();
    write(record);
    channel.SetFontProperties(record);
    notify(kind);
}

// ---------------------------------------------------------------- font and style

void FUI_FontTabDlg::OnFontSelChanged(int index)
{
    // Taken as unsigned, so a negative index is out of range too.
    if (static_cast<unsigned>(index) >= m_fonts.size())
        return;
    SetCurrentFontStyle(index);
    change(OB_FontPropUpdateData::kFont, [&](OB_FontProperties& r) {
        r.m_font = static_cast<unsigned>(index);
        r.m_fontName = m_fonts[static_cast<size_t>(index)].first;
    });
}

void FUI_FontTabDlg::SetCurrentFontStyle(int index)
{
    if (static_cast<unsigned>(index) >= m_fonts.size())
        return;
    m_styleFlags = m_fonts[static_cast<size_t>(index)].second;
    if (m_fontCombo) {
        signalBlockerHelper<QComboBox> guard(m_fontCombo);
        guard->setCurrentIndex(index);
    }
    if (!m_boldB || !m_italicB)
        return;
    m_boldB->setEnabled(m_styleFlags & kHasBold);
    if (m_boldB->isChecked() && !m_boldB->isEnabled()) {
        m_boldB->setChecked(false);
        change(OB_FontPropUpdateData::kBold, [](OB_FontProperties& r) { r.m_bold = false; });
    }
    m_italicB->setEnabled(m_styleFlags & kHasItalic);
    if (m_italicB->isChecked() && !m_italicB->isEnabled()) {
        m_italicB->setChecked(false);
        change(OB_FontPropUpdateData::kItalic, [](OB_FontProperties& r) { r.m_italic = false; });
    }
    m_exclusion = !(m_styleFlags & kHasBoldItalic) && m_boldB->isChecked() && m_italicB->isChecked();
    // The commands toggle the button first: set against the wanted state,
    // it ends in it, with the command's rules applied on the way.
    if (m_exclusion) {
        if (m_styleFlags & kHasItalic) {
            m_boldB->setChecked(false);
            OnBold();
        } else if (m_styleFlags & kHasBold) {
            m_italicB->setChecked(false);
            OnItalic();
        }
    }
    // A font without a plain face needs bold or italic.
    if (!(m_styleFlags & kHasPlain)) {
        if (m_boldB->isEnabled() && !m_boldB->isChecked()) {
            m_boldB->setChecked(true);
            OnBold();
        } else if (m_italicB->isEnabled() && !m_italicB->isChecked()) {
            m_italicB->setChecked(true);
            OnItalic();
        }
    }
}

void FUI_FontTabDlg::OnBold()
{
    if (!m_boldB)
        return;
    // A click has toggled the checkable button already.
    if (sender() != m_boldB)
        m_boldB->setChecked(!m_boldB->isChecked());
    toggleStyle(true);
}

void FUI_FontTabDlg::OnItalic()
{
    if (!m_italicB)
        return;
    if (sender() != m_italicB)
        m_italicB->setChecked(!m_italicB->isChecked());
    toggleStyle(false);
}

// What follows the toggle of the bold (or italic) button: the exclusion of
// the other style, a face always chosen for a font without a plain one, and
// the record's value.
void FUI_FontTabDlg::toggleStyle(bool bold)
{
    if (!m_boldB || !m_italicB)
        return;
    QAbstractButton* own = bold ? m_boldB : m_italicB;
    QAbstractButton* other = bold ? m_italicB : m_boldB;
    const unsigned otherFlag = bold ? kHasItalic : kHasBold;
    const unsigned ownFlag = bold ? kHasBold : kHasItalic;
    const int otherKind = bold ? OB_FontPropUpdateData::kItalic : OB_FontPropUpdateData::kBold;
    const int ownKind = bold ? OB_FontPropUpdateData::kBold : OB_FontPropUpdateData::kItalic;
    auto write = [bold](bool ofOwn, bool value) {
        return [=](OB_FontProperties& r) { ((bold == ofOwn) ? r.m_bold : r.m_italic) = value; };
    };
    if (m_exclusion && own->isChecked() && (m_styleFlags & otherFlag)) {
        other->setChecked(false);
        change(otherKind, write(false, false));
    }
    if (!(m_styleFlags & kHasPlain) && !own->isChecked() && !other->isChecked()) {
        if (m_styleFlags & otherFlag) {
            other->setChecked(true);
            change(otherKind, write(false, true));
        } else if (m_styleFlags & ownFlag) {
            own->setChecked(true);
        }
    }
    change(ownKind, write(true, own->isChecked()));
}

void FUI_FontTabDlg::OnUpdateBold(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    cmd->SetEnabled(m_boldB && m_boldB->isEnabled());
    cmd->SetCheck(FUI_GlobalFontPropObservableInstance().GetFontProperties().m_bold);
}

void FUI_FontTabDlg::OnUpdateItalic(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    cmd->SetEnabled(m_italicB && m_italicB->isEnabled());
    cmd->SetCheck(FUI_GlobalFontPropObservableInstance().GetFontProperties().m_italic);
}

// ---------------------------------------------------------------- other fields

void FUI_FontTabDlg::OnSizeChanged()
{
    if (!m_sizeSpin)
        return;
    const int size = m_sizeSpin->value();
    change(OB_FontPropUpdateData::kFontSize, [size](OB_FontProperties& r) { r.m_size = static_cast<float>(size); });
}

void FUI_FontTabDlg::OnSubscriptSelChanged(int)
{
    if (!m_subscriptCombo)
        return;
    const QString text = m_subscriptCombo->currentText();
    int script = FUI_GlobalFontPropObservableInstance().GetFontProperties().m_script;
    if (text == QLatin1String("Normal"))
        script = 0;
    else if (text == QLatin1String("Superscript"))
        script = 2;
    else if (text == QLatin1String("Subscript"))
        script = 1;
    change(OB_FontPropUpdateData::kScript, [script](OB_FontProperties& r) { r.m_script = script; });
}

void FUI_FontTabDlg::align(int alignment, QToolButton* own)
{
    for (QToolButton* b : {m_leftB, m_centerB, m_rightB, m_justifyB})
        if (b)
            b->setChecked(b == own);
    m_alignment = alignment;
    change(OB_FontPropUpdateData::kAlign, [alignment](OB_FontProperties& r) { r.m_alignment = alignment; });
}

void FUI_FontTabDlg::OnLeftAlign() { align(0, m_leftB); }
void FUI_FontTabDlg::OnCenterAlign() { align(1, m_centerB); }
void FUI_FontTabDlg::OnRightAlign() { align(2, m_rightB); }
void FUI_FontTabDlg::OnJustifyAlign() { align(3, m_justifyB); }

void FUI_FontTabDlg::OnOutlineColor(QColor colour)
{
    change(OB_FontPropUpdateData::kOutlineColour, [colour](OB_FontProperties& r) { r.m_outlineColour = colour; });
}

void FUI_FontTabDlg::OnIndentChanged()
{
    if (m_indentSpin)
        change(OB_FontPropUpdateData::kIndent, [v = m_indentSpin->value()](OB_FontProperties& r) { r.m_indent = v; });
}

void FUI_FontTabDlg::OnLineSpacingChanged()
{
    if (m_lineSpacingSpin)
        change(OB_FontPropUpdateData::kLineSpacing,
               [v = m_lineSpacingSpin->value()](OB_FontProperties& r) { r.m_lineSpacing = v; });
}

void FUI_FontTabDlg::OnLeftMarginChanged()
{
    if (m_leftMarginSpin)
        change(OB_FontPropUpdateData::kLeftMargin,
               [v = m_leftMarginSpin->value()](OB_FontProperties& r) { r.m_leftMargin = v; });
}

void FUI_FontTabDlg::OnRightMarginChanged()
{
    if (m_rightMarginSpin)
        change(OB_FontPropUpdateData::kRightMargin,
               [v = m_rightMarginSpin->value()](OB_FontProperties& r) { r.m_rightMargin = v; });
}

void FUI_FontTabDlg::OnKernChanged()
{
    if (m_kernSpin)
        change(OB_FontPropUpdateData::kKerningAmount,
               [v = m_kernSpin->value()](OB_FontProperties& r) { r.m_kerningAmount = v; });
}

void FUI_FontTabDlg::OnAutoKern()
{
    if (m_autoKernCB)
        change(OB_FontPropUpdateData::kKerningOn, [v = m_autoKernCB->isChecked()](OB_FontProperties& r) { r.m_kerning = v; });
}

// ---------------------------------------------------------------- showing the record

void FUI_FontTabDlg::SetAlignment(int alignment)
{
    for (QToolButton* b : {m_leftB, m_centerB, m_rightB, m_justifyB})
        if (b)
            b->setChecked(false);
    QToolButton* on = alignment == 2 ? m_rightB : alignment == 3 ? m_justifyB : alignment == 1 ? m_centerB : m_leftB;
    if (on)
        on->setChecked(true);
    m_alignment = alignment;
}

void FUI_FontTabDlg::OnUpdateFontProperties(const OB_FontPropUpdateData& data)
{
    const int kind = data.m_kind;
    const OB_FontProperties& r = FUI_GlobalFontPropObservableInstance().GetFontProperties();
    auto shows = [kind](int own) { return kind == OB_FontPropUpdateData::kAllProperties || kind == own; };
    if (shows(OB_FontPropUpdateData::kFont))
        SetCurrentFontStyle(static_cast<int>(r.m_font));
    if (shows(OB_FontPropUpdateData::kFontSize))
        setSpin(m_sizeSpin, static_cast<int>(std::lround(r.m_size)));
    if (shows(OB_FontPropUpdateData::kBold) && m_boldB)
        m_boldB->setChecked(r.m_bold);
    if (shows(OB_FontPropUpdateData::kItalic) && m_italicB)
        m_italicB->setChecked(r.m_italic);
    if (shows(OB_FontPropUpdateData::kScript)) {
        if (m_subscriptCombo) {
            signalBlockerHelper<QComboBox> guard(m_subscriptCombo);
            guard->setCurrentIndex(r.m_script);
        }
        m_subscript = r.m_script == 1 || r.m_script == 2 ? r.m_script : 0;
    }
    if (shows(OB_FontPropUpdateData::kAlign))
        SetAlignment(r.m_alignment);
    if (shows(OB_FontPropUpdateData::kKerningAmount))
        setSpin(m_kernSpin, r.m_kerningAmount);
    if (shows(OB_FontPropUpdateData::kKerningOn) && m_autoKernCB && m_autoKernCB->isChecked() != r.m_kerning)
        m_autoKernCB->setChecked(!m_autoKernCB->isChecked());
    if (shows(OB_FontPropUpdateData::kIndent))
        setSpin(m_indentSpin, r.m_indent);
    if (shows(OB_FontPropUpdateData::kLineSpacing))
        setSpin(m_lineSpacingSpin, r.m_lineSpacing);
    if (shows(OB_FontPropUpdateData::kLeftMargin))
        setSpin(m_leftMarginSpin, r.m_leftMargin);
    if (shows(OB_FontPropUpdateData::kRightMargin))
        setSpin(m_rightMarginSpin, r.m_rightMargin);
}
