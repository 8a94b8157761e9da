#pragma once
// What the document's commands need of a catalog of the template library:
// it names the file of a new template for a payload, makes a name unique
// among its entries, builds a template entry holding a payload and makes the
// undoable command that adds an entry to it (and shows it in the library's
// two panels). The library derives its catalogs from this class; until it
// runs, tests use doubles.

#include "core/base/AS_DopeSheetId.h"
#include "core/base/UT_Id.h"
#include "core/strings/UT_String.h"
#include "document/templates/TB_TemplateNode.h"

#include <memory>

class DD_DragObject;
class DD_DropMode;
class TB_VorlZaskTemplate;
class UT_Command;

// The library's item list and folder tree, as the commands hand them on
// to the library (which knows what they are).
class TB_RightListCtrlIntr {
public:
    virtual ~TB_RightListCtrlIntr();
};

class TB_LeftTreeCtrlIntr {
public:
    virtual ~TB_LeftTreeCtrlIntr();
};

class TB_CatalogNode : public TB_Node {
public:
    using TB_Node::TB_Node;

    // The file extension of a new entry made from payload dropped with mode
    // (over the node, null for the catalog itself). For a cells payload the
    // name becomes the payload's element name and the template extension
    // comes back; isTemplate tells whether the entry is a template.
    virtual UT_String DetermineFileName(UT_String& name, DD_DragObject& payload, const DD_DropMode& mode,
                                        const TB_Node* over, bool& isTemplate) = 0;
    // name when no entry of the catalog uses it (any case), else a variant
    // of it that none uses.
    virtual UT_String GetUniqName(const UT_String& name) const = 0;
    // A new template entry of this catalog under name (a file name) holding
    // payload, not yet added (the caller owns it until the new-node command
    // takes it); null when the payload cannot be stored.
    virtual std::unique_ptr<TB_VorlZaskTemplate> CreateTemplate(const UT_String& name, const DD_DragObject& payload) = 0;
    // The command that adds node to the catalog of catalogId under name and
    // shows it in the two panels (either may be null). It owns node; run,
    // it gives back the command that deletes the node again.
    virtual std::unique_ptr<UT_Command> MakeNewNodeCommand(std::unique_ptr<TB_Node> node, TB_RightListCtrlIntr* list,
                                                           TB_LeftTreeCtrlIntr* tree, const UT_Id& catalogId,
                                                           const UT_String& name, const AS_DopeSheetId& scene) = 0;
};
