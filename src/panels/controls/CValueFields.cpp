/*
 * Runs a set of line edits, each with a stored number and a flag for having no value. SetField
 * writes the pair and its text, and GetField compares the text with what the pair would print to
 * tell untouched text from typing. Return commits in every case, while a focus loss, caught by the
 * event filter, commits only a changed number and otherwise calls onFocusChecked. A commit cuts
 * the text, stores the number and then calls onCommit.
 */
#include "panels/controls/CValueFields.h"

#include "core/settings/RM_CoreResource.h"
#include "gui/fields/GUT_LineEdit.h"
#include "panels/controls/DoubleRoundUp.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>

#include <cmath>

CValueFields::CValueFields(QWidget* owner, int count, int decimals) : QObject(owner), m_decimals(decimals)
{
    m_fields.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The edits are children of owner, and m_fields holds plain pointers to them, so they must
        // live as long as this object is used.
        auto* edit = new GUT_LineEdit(owner, QStringLiteral("valueField%1").arg(i));
        edit->setFixedWidth(80);
        // Field 0 is the frame, read as typed; the others are cut on commit.
        if (i == 0)
            edit->setValidator(new CDecimalValidator(edit));
        else
            edit->setValidator(new DoubleRoundUp(edit, decimals));
        edit->installEventFilter(this);
        // QLineEdit raises returnPressed only for text its validator accepts, whereas a focus loss
        // arrives with whatever text is there.
        connect(edit, &QLineEdit::returnPressed, this, [this, i] { ReturnPressed(i); });
        m_fields[static_cast<size_t>(i)].edit = edit;
    }
}

QString CValueFields::FieldText(double value, bool noValue, int decimals)
{
    if (noValue)
        return QStringLiteral("---");
    // Whole numbers print without decimals: with decimals at 3, 2.0 gives 2 and 2.5 gives 2.500.
    // The bound lies below the largest long long, about 9.22e18, so the cast cannot overflow.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.2e18)
        return QString::number(static_cast<long long>(value));
    return QString::number(value, 'f', decimals);
}

void CValueFields::SetField(int field, double value, bool noValue)
{
    if (field < 0 || field >= static_cast<int>(m_fields.size()))
        return;
    Field& f = m_fields[static_cast<size_t>(field)];
    f.edit->setText(FieldText(value, noValue, m_decimals));
    // Stored in full although the text is cut: with 3 decimals 1.23456 shows as 1.235, and
    // GetField still returns 1.23456.
    f.value = value;
    f.noValue = noValue;
}

double CValueFields::GetField(int field) const
{
    const GUT_LineEdit* e = GetLineEdit(field);
    if (!e)
        return 0.0;
    // Still the text the program put there: the exact value it was given.
    const Field& f = m_fields[static_cast<size_t>(field)];
    if (!f.noValue && e->text() == FieldText(f.value, false, m_decimals))
        return f.value;
    return CDecimalValidator::ReadNumber(e->text());
}

void CValueFields::EnableField(int field, bool enable)
{
    if (GUT_LineEdit* e = GetLineEdit(field))
        e->setEnabled(enable);
}

GUT_LineEdit* CValueFields::GetLineEdit(int field) const
{
    if (field < 0 || field >= static_cast<int>(m_fields.size()))
        return nullptr;
    return m_fields[static_cast<size_t>(field)].edit;
}

// The pair is that of the last SetField or commit, so only typing since then is dropped.
void CValueFields::RestoreAll()
{
    for (int i = 0; i < static_cast<int>(m_fields.size()); ++i)
        SetField(i, m_fields[static_cast<size_t>(i)].value, m_fields[static_cast<size_t>(i)].noValue);
}

QLabel* CValueFields::Picture(QWidget* parent, const char* resourceName) const
{
    auto* label = new QLabel(parent);
    const UT_String path = RM_CoreResource::RM_GetResourcePath(UT_String(resourceName));
    label->setPixmap(QPixmap(path.ToQString()));
    label->setObjectName(QString::fromUtf8(resourceName));
    return label;
}

void CValueFields::ReturnPressed(int field) { CommitField(field, Commit::byReturn); }

void CValueFields::LostFocus(int field)
{
    if (field < 0 || field >= static_cast<int>(m_fields.size()))
        return;
    const Field& f = m_fields[static_cast<size_t>(field)];
    // The text the program put there (a value cut to its decimals, or the
    // blank placeholder) is no change of the user's.
    const bool untouched = GetLineEdit(field)->text() == FieldText(f.value, f.noValue, m_decimals);
    // Text that differs but reads as the stored number is not committed either.
    const double shown = GetField(field);
    // NaN never equals: counted as a change.
    if (!untouched && !(shown == f.value))
        CommitField(field, Commit::byFocusLoss);
    else if (onFocusChecked)
        onFocusChecked(field);
}

void CValueFields::CommitField(int field, Commit how)
{
    GUT_LineEdit* e = GetLineEdit(field);
    if (!e)
        return;
    // The cut comes before GetField reads the text, so the stored number matches what the field
    // shows.
    if (const auto* cut = dynamic_cast<const DoubleRoundUp*>(e->validator())) {
        QString text = e->text();
        cut->roundDouble(text);
        e->setText(text);
    }
    Field& f = m_fields[static_cast<size_t>(field)];
    // Stored before the callback runs, so a receiver sees the new number, and the focus loss after
    // a Return finds nothing changed to commit again.
    f.value = GetField(field);
    f.noValue = false;
    if (onCommit)
        onCommit(field, f.value, how);
}

bool CValueFields::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        for (int i = 0; i < static_cast<int>(m_fields.size()); ++i)
            if (m_fields[static_cast<size_t>(i)].edit == watched) {
                LostFocus(i);
                break;
            }
    }
    // The base class returns false, so the edit still handles its own focus event, after the
    // commit.
    return QObject::eventFilter(watched, event);
}
