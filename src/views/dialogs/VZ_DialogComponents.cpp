// The views' dialogs the application shell asks for by kind.
#include "app/shell/VZS_ComponentFactory.h"
#include "views/dialogs/DT_SoftenEdgeDlg.h"

namespace {

struct DialogComponents {
    DialogComponents()
    {
        VZS_ComponentFactory::Instance().softenEdges = VZS_ComponentFactory::SoftenEdges{
            [](QWidget* parent) -> DT_SoftenEdgeDlgInterface* { return new DT_SoftenEdgeDlg(parent); }};
    }
};

const DialogComponents g_dialogComponents;

} // namespace
