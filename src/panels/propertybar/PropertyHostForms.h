#pragma once
// What the property bar and the properties window share: loading a hosted
// panel's form, and the effect kind of the current level.

#include <QString>

class GUT_PropertyPanel;
class QWidget;

namespace PropertyHostForms {

// Builds the top-level panel of a form of the resources with `parent`,
// calls its FinishCreate and hides it. A form that cannot be read or whose
// top-level widget is no panel gives null and one console line naming it.
GUT_PropertyPanel* LoadPanel(const char* form, QWidget* parent);

// The console line of a form that gave no panel.
QString MissingFormLine(const char* form);

// 1 when the cursor's current level is an effect level whose effect is a
// colour transform, 2 for a drop shadow, 0 for any other effect, -1 when the
// current level is no effect level.
int CurrentEffectKind();
enum { kNoEffectLevel = -1, kOtherEffect = 0, kColorTransformEffect = 1, kDropShadowEffect = 2 };

// A plain page standing where nothing else shows (minimum size 128 by 200).
QWidget* MakeBlankPage(QWidget* parent, const char* name);

// Title "Properties", the product's small icon, and a palette that does not
// grey out while the window is inactive.
void DressHostWindow(QWidget* window, const QString& title);

} // namespace PropertyHostForms
