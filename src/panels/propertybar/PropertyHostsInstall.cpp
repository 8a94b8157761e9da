// The shell's property-bar and properties-window kinds, filled when this
// library loads. They replace the plain scene-panel stack, whichever of the
// two registrations runs first.
#include "app/editors/VZS_EditorInterfaces.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "panels/propertybar/CPropertyBar.h"
#include "panels/propertybar/CPropertyTabsWindow.h"
#include "panels/propertybar/PropertyHosts.h"

#include <QPointer>

namespace {

// The window as the shell holds it. The layout may delete the window with its
// wrapper before the shell lets go of this handle, so it is watched.
class CPropertyTabsHandle : public CPropertyTabsWindowInterface {
public:
    CPropertyTabsHandle(QWidget* parent, const char* name) : m_window(new CPropertyTabsWindow(parent, name)) {}
    ~CPropertyTabsHandle() override { delete m_window.data(); }
    QWidget* widget() override { return m_window; }
    void SetWorkingDoc(TUI_DocumentInterface* doc) override
    {
        if (m_window)
            m_window->SetWorkingDoc(doc);
    }

private:
    QPointer<CPropertyTabsWindow> m_window;
};

const bool s_installed = [] {
    PropertyHosts::Install();
    return true;
}();

} // namespace

void PropertyHosts::Install()
{
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    factory.propertyBar = VZS_ComponentFactory::PropertyBar{
        [](QWidget* parent, const char* name) -> GUT_PropertyPanel* {
            return new CPropertyBar(parent, name ? name : "ElementProperties");
        }};
    factory.propertyTabs = VZS_ComponentFactory::PropertyTabs{
        [](QWidget* parent, const char* name) -> CPropertyTabsWindowInterface* {
            return new CPropertyTabsHandle(parent, name ? name : "ElementProperties");
        }};
}
