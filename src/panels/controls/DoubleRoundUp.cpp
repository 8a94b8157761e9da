/*
 * Checks and rewrites the numbers typed into text fields. The validator accepts any number in C
 * notation, exponents included, and takes a comma as the decimal point. roundDouble reads a
 * committed text through ReadNumber, under the same comma rule, then builds the result from
 * decimal digits instead of doing arithmetic on the double.
 */
#include "panels/controls/DoubleRoundUp.h"

#include <QLocale>

#include <limits>

CDecimalValidator::CDecimalValidator(QObject* parent) : QDoubleValidator(parent)
{
    setRange(-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 1000);
    setNotation(QDoubleValidator::ScientificNotation);
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    setLocale(c);
}

QValidator::State CDecimalValidator::validate(QString& input, int& pos) const
{
    // The text is changed in place, one character for one, so the cursor position pos stays valid.
    input.replace(QLatin1Char(','), QLatin1Char('.'));
    return QDoubleValidator::validate(input, pos);
}

double CDecimalValidator::ReadNumber(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

DoubleRoundUp::DoubleRoundUp(QObject* parent, int decimals) : CDecimalValidator(parent), m_decimals(decimals) {}

void DoubleRoundUp::roundDouble(QString& text) const
{
    if (m_decimals < 0)
        return;
    const double v = ReadNumber(text);
    // The shortest fixed text that reads back as v: the digits the user typed
    // for any number typed in plain decimals.
    QString digits = QString::number(v, 'f', QLocale::FloatingPointShortest);
    bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? digits : digits.left(dot);
    QString fraction = dot < 0 ? QString() : digits.mid(dot + 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    // Digits are cut, not rounded: with four decimals 1.23456 gives 1.2345, and 1.5 is padded to
    // 1.5000.
    fraction = fraction.left(m_decimals).leftJustified(m_decimals, QLatin1Char('0'));
    // A number cut to zero has no sign.
    bool allZero = true;
    for (QChar ch : whole + fraction)
        if (ch != QLatin1Char('0'))
            allZero = false;
    // With four decimals, -0.00004 therefore becomes 0.0000 and not -0.0000.
    if (allZero)
        negative = false;
    text = (negative ? QStringLiteral("-") : QString()) + whole
           + (m_decimals > 0 ? QStringLiteral(".") + fraction : QString());
}
