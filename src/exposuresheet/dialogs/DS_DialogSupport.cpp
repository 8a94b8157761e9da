/*
 * Shares one pattern, one trim and one caution between the dialogs, so a name is typed, tidied and
 * refused the same way in each.
 */
#include "exposuresheet/dialogs/DS_DialogSupport.h"

#include "core/settings/UT_MessageHandler.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace DS_Dialogs {

const QString& ElementNamePattern()
{
    static const QString pattern =
        QStringLiteral(R"(^[^\s.*/\\<>:?\"\|][^.*/\\<>:?\"\|]{0,18}[^\s.*/\\<>:?\"\|]$)");
    return pattern;
}

QValidator* MakeElementNameValidator(QObject* parent)
{
    return new QRegularExpressionValidator(QRegularExpression(ElementNamePattern()), parent);
}

UT_String TrimEdit(QLineEdit* edit)
{
    // A dialog whose form lacks the edit gets an empty name here, which a caller can refuse like a
    // blank entry.
    if (edit == nullptr)
        return UT_String();
    UT_String name(edit->text());
    name.TrimLeft();
    name.TrimRight();
    edit->setText(name.ToQString());
    return name;
}

void Refuse(const QString& title, const QString& text)
{
    UT_MessageBox(UT_MessageHandler::kWarning, UT_String(title), UT_String(text), UT_String(), UT_String(),
                  UT_String());
}

} // namespace DS_Dialogs
