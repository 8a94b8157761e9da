#pragma once
// The program's localizer for the widget kit: display texts without their
// mnemonic ampersands, skin resources by name, help texts from the help
// string table translated in the "Context Help" context.

#include "gui/kit/DUV_Localizer.h"

class TUI_Localizer : public DUV_Localizer {
public:
    QString GetString(const QString& text) const override;
    QString GetResourcePath(const QString& name) const override;
    QString GetHelpString(const QString& key) const override;
};
