#pragma once
// Translates the few fixed texts the toolkit's menu bar and wizard classes
// look up in their own contexts, by the program's own translations (this
// class's context). Installed when the preferred localisation is not English.

#include <QTranslator>

class VZSMacMenuTranslator : public QTranslator {
    Q_OBJECT
public:
    explicit VZSMacMenuTranslator(QObject* parent = nullptr);

    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
};
