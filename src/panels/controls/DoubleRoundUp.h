#pragma once
// Validators of the curve editor's number fields. Bounds and decimals are set
// explicitly (the toolkit's defaults changed between versions) and a ","
// typed as the decimal point is taken as ".".

#include <QDoubleValidator>
#include <QString>

class CDecimalValidator : public QDoubleValidator {
public:
    explicit CDecimalValidator(QObject* parent);
    State validate(QString& input, int& pos) const override;

    // The number a field's text stands for; text that is not a number is 0.
    static double ReadNumber(const QString& text);
};

// Cuts a committed number to a number of decimals on its decimal text, so the
// digits typed stay as typed (0.57 stays 0.57, never 0.5699).
class DoubleRoundUp : public CDecimalValidator {
public:
    DoubleRoundUp(QObject* parent, int decimals);

    int DecimalsKept() const { return m_decimals; }
    // Fixed notation with exactly n decimals, digits past them dropped (toward
    // zero). A negative n leaves the text alone.
    void roundDouble(QString& text) const;

private:
    int m_decimals;
};
