// What the library installs when it loads: the maker of the command that
// adds a node to a catalog, and the announcement of every library folder the
// manager opens to the drop path guard.

#include "library/commands/TB_Commands.h"

#include "document/templates/TB_CatalogNode.h"
#include "document/templates/TB_TemplateNode.h"
#include "sheetcommands/dragdrop/DD_DropPathGuard.h"

namespace {
class NewNodeMaker : public TB_NewNodeCommandMaker {
public:
    std::unique_ptr<UT_Command> MakeNewNodeCommand(TB_CatalogNode&, std::unique_ptr<TB_Node> node,
                                                   TB_RightListCtrlIntr* list, TB_LeftTreeCtrlIntr* tree,
                                                   const UT_Id& catalogId, const UT_String& name,
                                                   const AS_DopeSheetId& scene) override
    {
        return std::make_unique<TB_NewNodeCommand>(node.get(), list, tree, catalogId, name, scene);
    }
};

struct Installer {
    Installer()
    {
        static NewNodeMaker maker;
        TB_NewNodeCommandMaker::SetInstance(&maker);
        TB_TemplateMgr::SetFolderListener(&DD_DropPathGuard::AddLibraryFolder);
    }
} s_installer;
} // namespace
