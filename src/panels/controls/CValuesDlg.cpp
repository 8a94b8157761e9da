/*
 * Lays out two value widgets, one with two fields and one with six, over a CValueFields object
 * that does the storing, reading and committing. Calls from outside are forwarded to it by field
 * number, and its onCommit callback comes back as ValuesChanged. The larger widget also adjusts
 * the text selection after a commit or an unchanged focus loss, and can rebuild its layout in
 * either direction without recreating its fields.
 */
#include "panels/controls/CValuesDlg.h"

#include "gui/fields/GUT_LineEdit.h"
#include "panels/controls/CValueFields.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

namespace {
// Indexed by field number: the small widget uses the first two, the large one all six. The
// distance and angle pictures appear twice, once for the left and once for the right group.
const char* const kPictures[6] = {"icons/SceneUILib/x_axis.png", "icons/SceneUILib/y_axis.png",
                                  "icons/SceneUILib/dist.png",   "icons/SceneUILib/angle.png",
                                  "icons/SceneUILib/dist.png",   "icons/SceneUILib/angle.png"};

QLabel* Title(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    return l;
}
} // namespace

// ---- C1DValuesDlg ----

C1DValuesDlg::C1DValuesDlg(QWidget* parent)
    : UI_MultipleDirectionWidgetInterface(parent), m_fields(new CValueFields(this, 2, _iDecimals))
{
    // A field index and an enFields_t value are the same number here and in the forwarding
    // methods, so the enumerators must follow the order of the fields, the frame being field 0.
    m_fields->onCommit = [this](int f, double v, CValueFields::Commit) {
        emit ValuesChanged(static_cast<enFields_t>(f), v);
    };
    auto* grid = new QGridLayout(this);
    grid->setColumnMinimumWidth(0, 20);
    grid->addWidget(Title(this, tr("Function Values")), 0, 0, 1, 2);
    for (int i = 0; i < 2; ++i) {
        // Row 0 holds the title, so field i sits in row i + 1.
        grid->addWidget(m_fields->Picture(this, kPictures[i]), i + 1, 0, Qt::AlignCenter);
        grid->addWidget(m_fields->GetLineEdit(i), i + 1, 1);
    }
}

void C1DValuesDlg::SetField(enFields_t field, double value, bool noValue) { m_fields->SetField(field, value, noValue); }
double C1DValuesDlg::GetField(enFields_t field) const { return m_fields->GetField(field); }
void C1DValuesDlg::EnableField(enFields_t field, bool enable) { m_fields->EnableField(field, enable); }
GUT_LineEdit* C1DValuesDlg::GetLineEdit(int field) const { return m_fields->GetLineEdit(field); }
// CValueFields already listens to its own edits. Connecting this slot to the same edit's
// returnPressed as well would commit each Return twice.
void C1DValuesDlg::OnFrameReturnPressed() { m_fields->ReturnPressed(eFrame); }
void C1DValuesDlg::OnValueReturnPressed() { m_fields->ReturnPressed(eValue); }
void C1DValuesDlg::OnFrameLostFocus() { m_fields->LostFocus(eFrame); }
void C1DValuesDlg::OnValueLostFocus() { m_fields->LostFocus(eValue); }

// The edits are children of this widget, so keys they ignore come up to it. Escape stays accepted
// and goes no further; ignore passes other keys on to the parent.
void C1DValuesDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        m_fields->RestoreAll();
    else
        event->ignore();
}

// ---- CValuesDlg ----

CValuesDlg::CValuesDlg(QWidget* parent)
    : UI_MultipleDirectionWidgetInterface(parent), m_fields(new CValueFields(this, 6, C1DValuesDlg::_iDecimals))
{
    m_fields->onCommit = [this](int f, double v, CValueFields::Commit how) {
        // The signal goes first: a receiver that sets the field's text again would undo a
        // selection made before it.
        emit ValuesChanged(static_cast<enFields_t>(f), v);
        AdjustEditBoxSelection(m_fields->GetLineEdit(f), how == CValueFields::Commit::byReturn);
    };
    m_fields->onFocusChecked = [this](int f) { AdjustEditBoxSelection(m_fields->GetLineEdit(f), false); };
    m_titles[0] = Title(this, tr("Function Values"));
    m_titles[1] = Title(this, tr("Left"));
    m_titles[2] = Title(this, tr("Right"));
    for (int i = 0; i < 6; ++i)
        m_pictures[i] = m_fields->Picture(this, kPictures[i]);
    // Comes last, because it places the titles, pictures and edits, which must all exist by then.
    UpdateLayout();
}

void CValuesDlg::UpdateLayout()
{
    // A widget holds one layout at a time, so the old one must go before the new one can be
    // installed. Deleting it removes the nested grids but not the widgets in them, which belong to
    // this widget and are placed again below.
    delete m_box;
    m_box = new QBoxLayout(layoutDirection() == eVertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    m_box->setSpacing(20);
    m_box->setContentsMargins(1, 1, 1, 1);
    m_box->setSpacing(3);
    for (int g = 0; g < 3; ++g) {
        auto* grid = new QGridLayout;
        grid->setContentsMargins(1, 1, 1, 1);
        grid->setSpacing(1);
        if (g == 0)
            grid->setColumnMinimumWidth(0, 20);
        grid->addWidget(m_titles[g], 0, 0, 1, 2);
        for (int r = 0; r < 2; ++r) {
            // Group g holds fields 2g and 2g + 1: Right is g = 2 and so gets fields 4 and 5.
            grid->addWidget(m_pictures[2 * g + r], r + 1, 0, Qt::AlignCenter);
            grid->addWidget(m_fields->GetLineEdit(2 * g + r), r + 1, 1);
        }
        m_box->addLayout(grid);
    }
    m_box->addStretch();
}

void CValuesDlg::SetField(enFields_t field, double value, bool noValue) { m_fields->SetField(field, value, noValue); }
double CValuesDlg::GetField(enFields_t field) const { return m_fields->GetField(field); }
void CValuesDlg::EnableField(enFields_t field, bool enable) { m_fields->EnableField(field, enable); }
GUT_LineEdit* CValuesDlg::GetLineEdit(int field) const { return m_fields->GetLineEdit(field); }

void CValuesDlg::EnableBezierFields(bool enable)
{
    // Counts through the enumerators from eDist1 to eAngle2, which must therefore stay
    // consecutive. Frame and value keep their state.
    for (int f = eDist1; f <= eAngle2; ++f)
        m_fields->EnableField(f, enable);
}

// After Return the whole text is selected, so the next typing replaces it. After a focus loss the
// selection is cleared instead.
void CValuesDlg::AdjustEditBoxSelection(QLineEdit* edit, bool select)
{
    if (!edit)
        return;
    if (select) {
        edit->selectAll();
    } else {
        edit->deselect();
        // With the cursor at the front, a text too long for the field shows its beginning.
        edit->setCursorPosition(0);
    }
}

// The Return slots commit even when the text is unchanged, so ValuesChanged is sent again with the
// same number.
void CValuesDlg::OnFrameReturnPressed() { m_fields->ReturnPressed(eFrame); }
void CValuesDlg::OnValueReturnPressed() { m_fields->ReturnPressed(eValue); }
void CValuesDlg::OnDist1ReturnPressed() { m_fields->ReturnPressed(eDist1); }
void CValuesDlg::OnAngle1ReturnPressed() { m_fields->ReturnPressed(eAngle1); }
void CValuesDlg::OnDist2ReturnPressed() { m_fields->ReturnPressed(eDist2); }
void CValuesDlg::OnAngle2ReturnPressed() { m_fields->ReturnPressed(eAngle2); }
// The focus slots commit only a changed number; otherwise they just clear the selection through
// onFocusChecked.
void CValuesDlg::OnFrameLostFocus() { m_fields->LostFocus(eFrame); }
void CValuesDlg::OnValueLostFocus() { m_fields->LostFocus(eValue); }
void CValuesDlg::OnDist1LostFocus() { m_fields->LostFocus(eDist1); }
void CValuesDlg::OnAngle1LostFocus() { m_fields->LostFocus(eAngle1); }
void CValuesDlg::OnDist2LostFocus() { m_fields->LostFocus(eDist2); }
void CValuesDlg::OnAngle2LostFocus() { m_fields->LostFocus(eAngle2); }

void CValuesDlg::keyPressEvent(QKeyEvent* event)
{
    // Brings back all six fields at once, not only the one being edited, and sends no
    // ValuesChanged.
    if (event->key() == Qt::Key_Escape)
        m_fields->RestoreAll();
    else
        event->ignore();
}
