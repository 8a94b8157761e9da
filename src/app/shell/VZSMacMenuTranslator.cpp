/*
 * Matches a few menu bar and wizard texts by exact context and source text, and answers each with
 * a tr() lookup in this class's own context. That lookup may come back through translate, but its
 * context matches neither branch, so it falls through to QTranslator instead of recursing.
 */
#include "app/shell/VZSMacMenuTranslator.h"

#include <cstring>

VZSMacMenuTranslator::VZSMacMenuTranslator(QObject* parent) : QTranslator(parent) {}

QString VZSMacMenuTranslator::translate(const char* context, const char* sourceText, const char* disambiguation,
                                        int n) const
{
    if (context && sourceText) {
        if (std::strcmp(context, "QMenuBar") == 0) {
            if (std::strcmp(sourceText, "Preference") == 0)
                return tr("Preference");
            if (std::strcmp(sourceText, "About") == 0)
                return tr("About");
            // The placeholder stays outside the translated word for the caller to fill: a
            // translation "Info" gives "Info %1".
            if (std::strcmp(sourceText, "About %1") == 0)
                return tr("About") + QStringLiteral(" %1");
            if (std::strcmp(sourceText, "Exit") == 0)
                return tr("E&xit");
        } else if (std::strcmp(context, "Q3Wizard") == 0) {
            if (std::strcmp(sourceText, "&Cancel") == 0)
                return tr("C&ancel");
            if (std::strcmp(sourceText, "< &Back") == 0)
                return tr("< Back");
            if (std::strcmp(sourceText, "&Next >") == 0)
                return tr("&Next >");
            if (std::strcmp(sourceText, "&Finish") == 0)
                return tr("&Finish");
        }
    }
    return QTranslator::translate(context, sourceText, disambiguation, n);
}
