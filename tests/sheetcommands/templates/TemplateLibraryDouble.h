/*
 * Templates are written to bytes once and parsed again on every read, so a test gets fresh payload
 * objects instead of the ones it put in. StoredTemplate also remembers the drawing ids by level
 * and drawing name, and patches them into the frames it reads. CatalogDouble owns its nodes and
 * hands out an add command, which changes nothing until it is executed. Add and remove are each
 * other's inverse: the node is owned by the catalog while it is listed there and by the add
 * command while it is not. Both commands refer to the catalog directly, so it has to outlive them.
 */
#pragma once
// A template library for the template command tests: templates whose
// content is a payload kept as the bytes of the object store (as a library
// file keeps it), read back on every use, and a catalog that names, makes
// unique, builds and adds such templates with an undoable new-node command.

#include "core/commands/UT_Command.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/templates/TB_CatalogNode.h"
#include "document/templates/TB_TemplateKinds.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Every frame of a payload's levels: f(level index, frame).
template <class F>
void ForEachDragFrame(const DD_DragLevelList& levels, F&& f)
{
    // The index counts a null level too, although that level is skipped. Saving and reading
    // therefore agree on the level number as long as the list keeps its order. Sequences and
    // frames of other types are passed over.
    for (unsigned i = 0; i < levels.CountLevel(); ++i) {
        DD_DragLevel* level = levels.GetLevel(i);
        for (unsigned s = 0; level && s < level->CountSequences(); ++s)
            if (auto* sequence = dynamic_cast<DD_DragSequence*>(level->GetSequence(s)))
                for (unsigned k = 0; k < sequence->CountFrames(); ++k)
                    if (auto* frame = dynamic_cast<DD_DragFrame*>(sequence->GetFrame(k)))
                        f(i, *frame);
    }
}

// A library keeps the ids of its templates' drawings; the store does not
// carry them, so the double puts them back on every read, by level and
// drawing name.
class StoredTemplate : public TB_VorlZaskTemplate {
public:
    // The list behind reads is optional and stays the caller's. When it is given, each read
    // appends this template's id.
    StoredTemplate(const UT_String& name, const DD_DragObject& payload, std::vector<UT_Id>* reads = nullptr)
        : TB_VorlZaskTemplate(UT_Id(), name), m_version(UT_Id()), m_reads(reads)
    {
        SetContent(payload);
    }
    // New content makes a new version.
    void SetContent(const DD_DragObject& payload)
    {
        DB_MemFile file;
        {
            // The inner block destroys the store before the buffer is copied, so anything it still
            // writes on closing is part of the bytes.
            CPersistentStore store(&file, true);
            store.SetFileVersion(CPersistentStore::kCurrentVersion);
            DD_DragUtilCmd::StoreDragObjectToStore(store, payload, DD_DropMode());
        }
        // The file is local to this call, so the bytes are copied out of it.
        m_bytes.assign(file.GetBuffer(), file.GetBuffer() + file.GetLength());
        m_version = UT_Id();
        // Names of the previous content must not lend their ids to the new one.
        m_drawingIds.clear();
        if (auto* levels = dynamic_cast<DD_DragLevelList*>(payload.GetDragDataObject()))
            ForEachDragFrame(*levels, [&](unsigned level, DD_DragFrame& frame) {
                // The key is level and drawing name, for example {0, "1"}. A drawing shown in
                // several cells writes the same entry again; if one name came with different ids,
                // the last would win.
                m_drawingIds[{level, frame.GetLabel().utf8()}] = frame.GetDrawingId();
            });
    }
    void GetDragLevelList(std::unique_ptr<DD_DragLevelList>& levels,
                          std::unique_ptr<DD_DragLevelDescriptorList>& descriptors,
                          std::unique_ptr<DD_DragBmpList>& bitmaps, int& version) const override
    {
        // Noted before parsing, so a read that yields no payload is recorded as well.
        if (m_reads)
            m_reads->push_back(GetId());
        // Each read builds its own file from the kept bytes; the stored content is never handed
        // out itself.
        DB_MemFile file;
        file.Write(m_bytes.data(), static_cast<unsigned long>(m_bytes.size()));
        file.Reset();
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        DD_DropMode mode;
        std::unique_ptr<DD_DragObject> payload(DD_DragUtilCmd::GetDragObjectFromStore(store, mode, false));
        // Without a payload the output arguments stay as the caller passed them, version included.
        if (!payload)
            return;
        // The payload owns its parts until they are released. If the cast succeeds, the part now
        // belongs to the caller and the payload lets go, which avoids a double delete. If the cast
        // fails, the caller gets null and the payload still frees the part. The level list below
        // is handled the same way.
        descriptors.reset(dynamic_cast<DD_DragLevelDescriptorList*>(payload->GetDragObjectDescriptor()));
        if (descriptors)
            payload->ReleaseDragObjectDescriptor();
        levels.reset(dynamic_cast<DD_DragLevelList*>(payload->GetDragDataObject()));
        if (levels) {
            payload->ReleaseDragDataObject();
            ForEachDragFrame(*levels, [&](unsigned level, DD_DragFrame& frame) {
                const auto id = m_drawingIds.find({level, frame.GetLabel().utf8()});
                // A frame whose level and name were not in the saved content keeps what the store
                // gave it.
                if (id == m_drawingIds.end())
                    return;
                // The frame is replaced by one with the same data and the remembered drawing id.
                // Its ownership is switched off first, so that the assignment does not free the
                // data the new frame points to; the saved flag then passes the ownership on.
                const bool owns = frame.OwnsData();
                frame.SetOwnsData(false);
                frame = DD_DragFrame(frame.GetDataFrame(), owns, frame.GetLabel(), id->second, frame.GetTemplateId(),
                                     frame.GetTemplateVersionId(), frame.GetAnnotation());
            });
        }
        bitmaps.reset(payload->ReleaseDragBmpList());
        version = CPersistentStore::kCurrentVersion;
    }
    UT_Id GetVersionId() const override { return m_version; }
    UT_String GetFileExtension() const override { return UT_String("tpl"); }
    const std::vector<unsigned char>& Bytes() const { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
    // Drawing ids by level index and drawing name, rebuilt with each new content.
    std::map<std::pair<unsigned, std::string>, UT_Id> m_drawingIds;
    UT_Id m_version;
    // Not owned, may be null.
    std::vector<UT_Id>* m_reads;
};

// Declared ahead because the commands hold a reference to it. Their Execute bodies stand below the
// class, where Put and Take are known.
class CatalogDouble;

// Puts a node into the catalog; undone by taking it out again.
class CatalogAddCommand : public UT_Command {
public:
    CatalogAddCommand(CatalogDouble& catalog, std::unique_ptr<TB_Node> node)
        : m_catalog(catalog), m_node(std::move(node))
    {
    }
    UT_Command* Execute() override;

private:
    CatalogDouble& m_catalog;
    // Owned until Execute passes it on, null afterwards. A command that is dropped without being
    // run deletes the node with it.
    std::unique_ptr<TB_Node> m_node;
};

// Takes a listed node out and moves it into a new add command, so a redo puts back the same object
// and not a copy.
class CatalogRemoveCommand : public UT_Command {
public:
    CatalogRemoveCommand(CatalogDouble& catalog, const TB_Node* node) : m_catalog(catalog), m_node(node) {}
    UT_Command* Execute() override;

private:
    CatalogDouble& m_catalog;
    // Serves as identity for the lookup; the catalog owns the node.
    const TB_Node* m_node;
};

class CatalogDouble : public TB_CatalogNode {
public:
    CatalogDouble() : TB_CatalogNode(UT_Id(), UT_String("Local")) {}

    // The arguments of one MakeNewNodeCommand call, kept for checking. The two control pointers
    // are recorded and not used.
    struct NewNodeCall {
        UT_String name;
        UT_Id catalogId;
        AS_DopeSheetId scene;
        TB_RightListCtrlIntr* list;
        TB_LeftTreeCtrlIntr* tree;
    };

    // The name is replaced by that of the level list if the payload has one and left alone
    // otherwise. Whatever the payload, the answer is a template with the extension "tpl".
    UT_String DetermineFileName(UT_String& name, DD_DragObject& payload, const DD_DropMode&, const TB_Node*,
                                bool& isTemplate) override
    {
        if (auto* levels = dynamic_cast<DD_DragLevelList*>(payload.GetDragDataObject()))
            name = levels->GetName();
        isTemplate = true;
        return UT_String("tpl");
    }
    UT_String GetUniqName(const UT_String& name) const override
    {
        if (!Has(name))
            return name;
        const std::string text = name.utf8();
        // The number goes before the last dot so that the extension survives: "Walk.tpl" becomes
        // "Walk 1.tpl", then "Walk 2.tpl". A name without a dot gets it at the end.
        const size_t dot = text.rfind('.');
        const std::string stem = dot == std::string::npos ? text : text.substr(0, dot);
        const std::string extension = dot == std::string::npos ? std::string() : text.substr(dot);
        // Ends at the first free number; the catalog holds a finite number of nodes, so one is
        // found.
        for (int i = 1;; ++i) {
            const UT_String candidate((stem + " " + std::to_string(i) + extension).c_str());
            if (!Has(candidate))
                return candidate;
        }
    }
    std::unique_ptr<TB_VorlZaskTemplate> CreateTemplate(const UT_String& name, const DD_DragObject& payload) override
    {
        // Lets a test prove that a refused command never got as far as building a template.
        ++created;
        return std::make_unique<StoredTemplate>(name, payload);
    }
    std::unique_ptr<UT_Command> MakeNewNodeCommand(std::unique_ptr<TB_Node> node, TB_RightListCtrlIntr* list,
                                                   TB_LeftTreeCtrlIntr* tree, const UT_Id& catalogId,
                                                   const UT_String& name, const AS_DopeSheetId& scene) override
    {
        // The call is recorded when the command is made, not when it runs, so an entry here does
        // not mean that the node is in the catalog.
        calls.push_back({name, catalogId, scene, list, tree});
        return std::make_unique<CatalogAddCommand>(*this, std::move(node));
    }

    bool Has(const UT_String& name) const
    {
        // Case is ignored: "walk.tpl" counts as taken when "Walk.tpl" is there.
        return std::any_of(m_nodes.begin(), m_nodes.end(),
                           [&](const std::unique_ptr<TB_Node>& n) { return UT_CompareNoCase(n->GetName(), name) == 0; });
    }
    // A node already in the catalog (not through a command).
    void Put(std::unique_ptr<TB_Node> node) { m_nodes.push_back(std::move(node)); }
    const std::vector<std::unique_ptr<TB_Node>>& Nodes() const { return m_nodes; }
    // Hands the ownership of the node to the caller; null if the catalog does not hold this very
    // object.
    std::unique_ptr<TB_Node> Take(const TB_Node* node)
    {
        auto it = std::find_if(m_nodes.begin(), m_nodes.end(),
                               [&](const std::unique_ptr<TB_Node>& n) { return n.get() == node; });
        if (it == m_nodes.end())
            return nullptr;
        // Moved out before the erase, which would otherwise destroy the node along with its slot.
        std::unique_ptr<TB_Node> out = std::move(*it);
        m_nodes.erase(it);
        return out;
    }

    std::vector<NewNodeCall> calls;
    int created = 0;

private:
    std::vector<std::unique_ptr<TB_Node>> m_nodes;
};

inline UT_Command* CatalogAddCommand::Execute()
{
    // The node left with the first run, so a second run does nothing and returns no inverse.
    if (!m_node)
        return nullptr;
    // The address is taken before the move, because m_node is null afterwards and the inverse
    // needs it to find the node.
    const TB_Node* added = m_node.get();
    m_catalog.Put(std::move(m_node));
    return new CatalogRemoveCommand(m_catalog, added);
}

inline UT_Command* CatalogRemoveCommand::Execute()
{
    std::unique_ptr<TB_Node> node = m_catalog.Take(m_node);
    // If the node is no longer listed there is nothing to undo, hence no inverse.
    return node ? new CatalogAddCommand(m_catalog, std::move(node)) : nullptr;
}
