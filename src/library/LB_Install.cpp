// What the library installs when it loads: the maker of the command that
// adds a node to a catalog, the announcement of every library folder the
// manager opens to the drop path guard, the library window as the shell's
// template-library kind (with the mark of the former default global library
// when the global library location changes) and the art-library panel as
// its artLibrary kind.

#include "library/commands/TB_Commands.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "library/artlibrary/TB_ArtLibrary.h"
#include "library/browser/TB_Frame.h"
#include "views/tools/DT_DrawingToolManager.h"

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

// The one library window the shell makes (the previous one, if any, is
// already deleted when a new one is asked for).
TB_Frame* g_window = nullptr;

void InstallWindow()
{
    VZS_ComponentFactory::TemplateLibrary kind;
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    if (factory.templateLibrary)
        kind = *factory.templateLibrary; // keeps what others filled in
    kind.createBrowser = [](QWidget* parent, bool compact, const UT_String& text, bool preview,
                            bool listFlag) -> TB_FrameInterface* {
        auto* frame = new TB_Frame(parent, compact, text, preview, listFlag);
        // Made hidden like every panel: Window > Library shows it.
        frame->hide();
        g_window = frame;
        QObject::connect(frame, &QObject::destroyed, [frame] {
            if (g_window == frame)
                g_window = nullptr;
        });
        return frame;
    };
    kind.keepOutOfStoredLocations = [](const QString& previous) { TB_Frame::KeepOutOfStoredLocations(previous); };
    kind.browserExists = [] { return g_window != nullptr; };
    kind.reloadTemplates = [] {
        if (g_window)
            g_window->ReloadVZSTemplates();
    };
    VZS_ComponentFactory::Instance().templateLibrary = kind;
}

// The art-library panel as the shell's artLibrary kind.
void InstallArtLibrary()
{
    VZS_ComponentFactory::Instance().artLibrary = VZS_ComponentFactory::ArtLibrary{
        [](DT_DrawingToolManagerInterface* tools, QWidget* parent) -> TB_ArtLibraryInterface* {
            return new TB_ArtLibrary(dynamic_cast<DT_DrawingToolManager*>(tools), parent);
        }};
}

struct Installer {
    Installer()
    {
        static NewNodeMaker maker;
        TB_NewNodeCommandMaker::SetInstance(&maker);
        TB_TemplateMgr::SetFolderListener(&DD_DropPathGuard::AddLibraryFolder);
        InstallWindow();
        InstallArtLibrary();
    }
} s_installer;
} // namespace
