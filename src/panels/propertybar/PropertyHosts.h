#pragma once
// Fills the shell's property-bar kind (docking mode) with CPropertyBar and
// its properties-window kind (the other layouts) with CPropertyTabsWindow.
// Runs when the library loads; tests that emptied the factory call it again.
namespace PropertyHosts {
void Install();
}
