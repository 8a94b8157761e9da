#pragma once
// Painters with a look of their own (the timeline's rows, the exposure
// sheet's cells, the views' surround) keep it under a skin that names no
// colours, and take the skin's palette under one that does, so a dark skin
// is dark everywhere and its text stays readable.

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QVariant>

// Set on the application when a skin is applied (see UI_StyleSheet::applyOn).
inline constexpr const char* kUI_SkinColoursProperty = "vzSkinNamesColours";

inline bool UI_SkinNamesColours()
{
    return qApp != nullptr && qApp->property(kUI_SkinColoursProperty).toBool();
}

// The skin's colour for role, or the painter's own when the skin names none.
inline QColor UI_SkinColour(QPalette::ColorRole role, const QColor& own)
{
    return UI_SkinNamesColours() ? QApplication::palette().color(role) : own;
}
