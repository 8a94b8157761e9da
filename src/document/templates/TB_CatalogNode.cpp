/*
 * Keeps a tree of library entries in which a catalog owns its direct children through raw pointers
 * and answers most requests by passing them down with virtual calls. A node built here for a file
 * or payload already has this catalog as its parent, but it is in no child list until AddChild
 * puts it there and enters its subtree in the media manager's table of ids. Move finds its target
 * through that table, so a catalog that is not registered cannot receive anything. Deleting an
 * entry or taking it to another library only notes its file names on the root's delete list, which
 * must happen while the node still has those names and still hangs under the old root.
 */
#include "document/templates/TB_CatalogNode.h"

#include "core/commands/UT_Command.h"
#include "core/settings/UT_ConfigCore.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "document/media/AS_MediaObj.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragUtil.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/CAnimationSetObj.h"
#include "document/templates/TB_CatalogRootNode.h"
#include "document/templates/TB_TemplateKinds.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {
// Borrowed pointer: whoever installs a maker must keep it alive until it is replaced or removed
// with null.
TB_NewNodeCommandMaker* s_maker = nullptr;

// A catalog file is outside input: its nesting is bounded so that reading
// (and every walk of the tree afterwards) stays within the stack.
constexpr int kMaxDepth = 200;
// Counts the catalog loads now nested on this thread, so loads on different threads do not use up
// each other's limit.
thread_local int t_loadDepth = 0;

// Holds one level of nesting for the length of a Load call and gives it back on return or on an
// exception.
struct DepthGuard {
    explicit DepthGuard(CPersistentStore& store)
    {
        if (++t_loadDepth > kMaxDepth) {
            // A constructor that throws gets no destructor call, so the level is given back by
            // hand. With 200 loads open, the next one counts to 201, drops back to 200 and is
            // refused; without this step later loads on the thread would start with a count too
            // high.
            --t_loadDepth;
            store.ThrowDamaged();
        }
    }
    ~DepthGuard() { --t_loadDepth; }
};

AS_MediaManager* Media() { return AS_MediaManager::GetInstance(); }

// Without a media manager nothing is registered, and the callers go on as usual.
void Register(TB_Node* node)
{
    if (AS_MediaManager* media = Media())
        media->InsertTemplateNode(node);
}

void Unregister(const TB_Node* node)
{
    AS_MediaManager* media = Media();
    // Only the node's own entry goes: another node read with the same id
    // keeps its registration.
    if (media && media->GetTemplateNode(node->GetId()) == node)
        media->RemoveTemplateNode(node->GetId());
}

// The media manager's table is asked first; the open project's own search is used only when there
// is no manager or it does not know the id.
TB_Node* FindInProject(const UT_Id& id)
{
    if (AS_MediaManager* media = Media())
        if (TB_Node* node = media->GetTemplateNode(id))
            return node;
    if (CAnimationSetObj::s_pAS)
        return static_cast<TB_Node*>(CAnimationSetObj::s_pAS->FindTemplateNode(id));
    return nullptr;
}

UT_String TemplateExtension() { return UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kString8_TemplateExtension); }
} // namespace

TB_NewNodeCommandMaker::~TB_NewNodeCommandMaker() = default;

// The previous maker is handed back so that a caller can install its own for a while and then
// restore the old one.
TB_NewNodeCommandMaker* TB_NewNodeCommandMaker::SetInstance(TB_NewNodeCommandMaker* maker)
{
    TB_NewNodeCommandMaker* previous = s_maker;
    s_maker = maker;
    return previous;
}

TB_NewNodeCommandMaker* TB_NewNodeCommandMaker::GetInstance() { return s_maker; }

TB_RightListCtrlIntr::~TB_RightListCtrlIntr() = default;
TB_LeftTreeCtrlIntr::~TB_LeftTreeCtrlIntr() = default;

// The parent is recorded in the new node only. The parent's child list stays as it is until the
// node is added there.
TB_CatalogNode::TB_CatalogNode(TB_CatalogNode* parent, const UT_String& name, bool modified)
    : TB_Node(parent, name, kCatalog, modified)
{
}

// This base constructor takes no type, so the type is set in the body, as in the default
// constructor below.
TB_CatalogNode::TB_CatalogNode(const UT_Id& id, const UT_String& name, TB_Node* parent) : TB_Node(id, name, parent)
{
    m_type = kCatalog;
}

TB_CatalogNode::TB_CatalogNode() { m_type = kCatalog; }

// Deleting a child catalog deletes its own children in turn. No file name is put on a delete list
// here; that is the work of DeleteChild.
TB_CatalogNode::~TB_CatalogNode()
{
    for (TB_Node* child : m_children)
        delete child;
}

// Reads in the order Store writes: count, children, own record. A child catalog comes back into
// this method through LoadDynamic, which is why the depth guard must stay alive for the whole
// call.
void TB_CatalogNode::Load(CPersistentStore& store)
{
    DepthGuard depth(store);
    // A second Load replaces the old content instead of adding to it.
    for (TB_Node* child : m_children)
        delete child;
    m_children.clear();
    // Each child takes at least its 2-byte type id.
    const uint32_t count = store.ReadCount(2);
    for (uint32_t i = 0; i < count; ++i) {
        // The smart pointer frees the object if the check below throws. Children accepted earlier
        // are already in m_children and go with this catalog.
        std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
        auto* node = dynamic_cast<TB_Node*>(object.get());
        // Only catalogs and items live below a root.
        if (!node || dynamic_cast<TB_CatalogRootNode*>(node))
            store.ThrowDamaged();
        // Ownership passes to m_children only after the type check.
        object.release();
        m_children.push_back(node);
    }
    TB_Node::Load(store);
    // Set again after the base record has been read, so that the node is a catalog whatever type
    // the base part left.
    m_type = kCatalog;
}

// The child count and the children must stay ahead of the base record, or Load would take one for
// the other.
void TB_CatalogNode::Store(CPersistentStore& store) const
{
    store << static_cast<uint32_t>(m_children.size());
    for (const TB_Node* child : m_children)
        store.StoreObject(child);
    TB_Node::Store(store);
}

DD_DragFileDescriptor* TB_CatalogNode::CreateDragFileDescriptor() const { return new DD_DragCatalogFileDescriptor; }

// Gives an empty catalog with the same name and parent pointer, which the parent does not list.
// CopyChildren fills it and corrects the parent.
TB_Node* TB_CatalogNode::DuplicateNode() const
{
    return new TB_CatalogNode(GetParentCatalog(), GetName(), false);
}

// The catalog's own flag is tested first, and the walk below stops at the first modified node.
bool TB_CatalogNode::IsSomethingModified() const
{
    if (IsModif())
        return true;
    return std::any_of(m_children.begin(), m_children.end(),
                       [](const TB_Node* child) { return child->IsSomethingModified(); });
}

void TB_CatalogNode::SaveWasSuccessfull()
{
    TB_Node::SaveWasSuccessfull();
    for (TB_Node* child : m_children)
        child->SaveWasSuccessfull();
}

// Sets the link of each child to this catalog again, and through child catalogs that of the whole
// subtree. One call from the root after loading therefore repairs every parent pointer below it.
void TB_CatalogNode::SetParentNode(TB_CatalogNode* parent)
{
    for (TB_Node* child : m_children)
        child->SetParentNode(this);
    TB_Node::SetParentNode(parent);
}

void TB_CatalogNode::RemoveFromOldPath(const PL_FileSpec& folder)
{
    for (TB_Node* child : m_children)
        child->RemoveFromOldPath(folder);
}

// A name is free when no node below claims it, so an empty catalog answers true. The two overloads
// that follow walk the same way with the comparison prepared by the caller.
bool TB_CatalogNode::IsUniqueSavePath(const UT_String& name) const
{
    return std::all_of(m_children.begin(), m_children.end(),
                       [&](const TB_Node* child) { return child->IsUniqueSavePath(name); });
}

bool TB_CatalogNode::IsUniqueSavePath(const QString& name, const QCollator& collator) const
{
    return std::all_of(m_children.begin(), m_children.end(),
                       [&](const TB_Node* child) { return child->IsUniqueSavePath(name, collator); });
}

// The root uses this form when it has no index: the probe carries a hash or sort key made once for
// the whole walk.
bool TB_CatalogNode::IsUniqueSavePath(const TB_SavePathProbe& probe) const
{
    return std::all_of(m_children.begin(), m_children.end(),
                       [&](const TB_Node* child) { return child->IsUniqueSavePath(probe); });
}

// Gathers the nodes from which the root builds its index of save paths.
void TB_CatalogNode::CollectSavePathNodes(std::vector<const TB_Node*>& nodes) const
{
    for (const TB_Node* child : m_children)
        child->CollectSavePathNodes(nodes);
}

// The root takes this set before and after storing; a name found only in the earlier set belongs
// to a file no longer used.
void TB_CatalogNode::GetAllSavePath(std::set<UT_String>& paths) const
{
    for (const TB_Node* child : m_children)
        child->GetAllSavePath(paths);
}

bool TB_CatalogNode::HasChildren() const
{
    return std::any_of(m_children.begin(), m_children.end(),
                       [](const TB_Node* child) { return dynamic_cast<const TB_CatalogNode*>(child) != nullptr; });
}

// Looks at direct children only, so the same name may occur again in a deeper catalog.
bool TB_CatalogNode::IsPresentInVisibleList(const UT_String& name) const
{
    return std::any_of(m_children.begin(), m_children.end(),
                       [&](const TB_Node* child) { return UT_CompareNoCase(child->GetName(), name) == 0; });
}

// Starts at the parent, so a catalog does not count as its own ancestor. Move tests that case
// separately.
bool TB_CatalogNode::IsAParent(const TB_Node* node) const
{
    for (const TB_Node* p = GetParent(); p; p = p->GetParent())
        if (p == node)
            return true;
    return false;
}

// Compares full display names, so each step down starts again with the whole path, not with the
// rest of it.
TB_Node* TB_CatalogNode::Find(const UT_String& path)
{
    if (GetFullDisplayName() == path)
        return this;
    for (TB_Node* child : m_children) {
        const UT_String full = child->GetFullDisplayName();
        // A child leads to path when path is its name or continues it with
        // "/": "Lib/Bird" does not lead to "Lib/Birds/x.vzt".
        const bool equal = full == path;
        // The size test comes first and keeps path[full.size()] within the string.
        const bool continues = path.size() > full.size() && path.compare(0, full.size(), full) == 0 &&
                               path[full.size()] == '/';
        if (!equal && !continues)
            continue;
        // The first child that leads to the path decides, and later siblings are not tried. An
        // item has nothing below it, so it counts only when its name is the whole path.
        if (auto* catalog = dynamic_cast<TB_CatalogNode*>(child))
            return catalog->Find(path);
        return equal ? child : nullptr;
    }
    return nullptr;
}

// Counts up the number after the last "(" or adds "(2)" when there is none. "Bird(2).vzt" splits
// into "Bird" and 2 and becomes "Bird(3)" with ".vzt" put back; "Bird(old).vzt" reads as 0 and
// becomes "Bird(1).vzt".
void TB_CatalogNode::GetNewName(UT_String& name) const
{
    UT_String stem;
    const size_t paren = name.rfind('(');
    if (paren == UT_String::npos) {
        const size_t dot = name.rfind('.');
        stem = dot == UT_String::npos ? name : name.substr(0, dot);
        stem += "(2)";
    } else {
        // The number as atoi reads it; kept within int so that +1 is defined.
        const long long number = std::strtoll(name.substr(paren + 1).utf8().c_str(), nullptr, 10);
        // A number such as 9999999999 is cut to 2147483646, so the result is 2147483647 and still
        // fits the int cast below.
        const long long next = std::clamp(number, -2147483647LL, 2147483646LL) + 1;
        const UT_String before = name.substr(0, paren);
        stem = UT_FormatMessage("%S(%i)", before.c_str(), static_cast<int>(next));
    }
    const size_t dot = name.rfind('.');
    const UT_String extension = dot == UT_String::npos ? UT_String() : name.substr(dot + 1);
    // A bare dot at the end is dropped: "Bird." becomes "Bird(2)".
    if (!extension.empty()) {
        stem += ".";
        stem += extension;
    }
    name = stem;
}

// With children "bird.vzt" and "Bird(2).vzt", asking for "Bird.vzt" takes two steps and gives
// "Bird(3).vzt", because case is ignored.
UT_String TB_CatalogNode::GetUniqName(const UT_String& name) const
{
    UT_String candidate = name;
    // Each candidate differs from the last, and only the children's names
    // can be taken: the loop ends after at most one step per child.
    for (size_t tries = 0; IsPresentInVisibleList(candidate) && tries <= m_children.size() + 1; ++tries)
        GetNewName(candidate);
    return candidate;
}

// The parent pointer is not touched, so the node must already have been made for this catalog or
// been given it. When the id is already listed the list stays as it is, but registering and
// marking still take place.
void TB_CatalogNode::AddChild(TB_Node* node)
{
    if (!node)
        return;
    if (std::none_of(m_children.begin(), m_children.end(), NodeEqual(node->GetId())))
        m_children.push_back(node);
    Register(node);
    if (auto* catalog = dynamic_cast<TB_CatalogNode*>(node)) {
        // The subtree arrives with its catalog: register it all.
        std::vector<TB_CatalogNode*> pending{catalog};
        // Walks the subtree with its own stack instead of recursion. Each catalog found is marked
        // modified, while items are only registered.
        while (!pending.empty()) {
            TB_CatalogNode* current = pending.back();
            pending.pop_back();
            current->SetModif(true);
            for (TB_Node* child : current->m_children) {
                Register(child);
                if (auto* sub = dynamic_cast<TB_CatalogNode*>(child))
                    pending.push_back(sub);
            }
        }
    }
    SetModif(true);
}

// Returns end() when child is not a direct child, and then changes nothing.
TB_CatalogNode::iterator TB_CatalogNode::DeleteChild(TB_Node* child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return m_children.end();
    if (auto* catalog = dynamic_cast<TB_CatalogNode*>(child)) {
        // Each call removes the front entry, so the loop ends with an empty catalog. Going through
        // DeleteChild lets every descendant be unregistered and its files noted, which the
        // destructor alone would not do.
        while (!catalog->m_children.empty())
            catalog->DeleteChild(catalog->m_children.front());
    }
    Unregister(child);
    // The root and the file names must be read before the node is deleted. Without a root there is
    // no list to put them on.
    if (TB_CatalogRootNode* root = GetRoot()) {
        if (!child->GetSavePath().empty())
            root->AddToDelList(child->GetFileName().GetName(true));
        const PL_FileSpec thumbnail = child->GetThumbnailFile();
        if (thumbnail.IsValid())
            root->AddToDelList(thumbnail.GetName(true));
    }
    delete child;
    // The iterator is still valid, since the loop above changed only the child's own list.
    it = m_children.erase(it);
    SetModif(true);
    return it;
}

// The content is loaded first, while the item still knows its file. Then the old names go on the
// delete list, and only after that are the paths cleared; any other order would lose the content
// or the names.
void TB_CatalogNode::DetachFromFile(TB_Node* item, TB_CatalogRootNode* oldRoot)
{
    if (auto* templateNode = dynamic_cast<TB_TemplateNode*>(item))
        templateNode->AutoLoadFromFile();
    item->SetModif(true);
    if (oldRoot) {
        if (!item->GetSavePath().empty())
            oldRoot->AddToDelList(item->GetFileName().GetName(true));
        const PL_FileSpec thumbnail = item->GetThumbnailFile();
        if (thumbnail.IsValid())
            oldRoot->AddToDelList(thumbnail.GetName(true));
    }
    item->SetSavePath(UT_String());
    item->SetThumbnailSavePath(UT_String());
}

// Catalogs are only passed through; the items at every depth are detached. Call it before the
// subtree gets its new parent, so that GetRoot still gives the old library.
void TB_CatalogNode::LoadAllChild()
{
    TB_CatalogRootNode* root = GetRoot();
    for (TB_Node* child : m_children) {
        if (auto* catalog = dynamic_cast<TB_CatalogNode*>(child))
            catalog->LoadAllChild();
        else
            DetachFromFile(child, root);
    }
}

// Does nothing when the child is not listed here, or when the target is unknown, is not a catalog,
// is this catalog or lies inside the child. The node object and its id stay the same, so its
// registration needs no change.
void TB_CatalogNode::Move(const UT_Id& childId, const UT_Id& targetId)
{
    auto it = std::find_if(m_children.begin(), m_children.end(), NodeEqual(childId));
    if (it == m_children.end())
        return;
    AS_MediaManager* media = Media();
    auto* target = media ? dynamic_cast<TB_CatalogNode*>(media->GetTemplateNode(targetId)) : nullptr;
    TB_Node* child = *it;
    // A catalog cannot go below itself.
    if (!target || target == child || target == this || target->IsAParent(child))
        return;
    // Within one library the files stay where they are; only a change of root detaches them.
    if (target->GetRoot() != GetRoot()) {
        if (auto* catalog = dynamic_cast<TB_CatalogNode*>(child))
            catalog->LoadAllChild();
        else
            DetachFromFile(child, GetRoot());
    }
    target->m_children.push_back(child);
    target->SetModif(true);
    child->SetParentNode(target);
    m_children.erase(std::find(m_children.begin(), m_children.end(), child));
    SetModif(true);
}

// Walking backwards while appending reverses the order: A, B, C arrive as C, B, A. The copies are
// not registered here; AddChild does that when the catalog holding them is added.
void TB_CatalogNode::CopyChildren(TB_CatalogNode* destination) const
{
    if (!destination || m_children.empty())
        return;
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        const TB_Node* child = *it;
        TB_Node* copy = child->DuplicateNode();
        if (!copy)
            continue;
        // DuplicateNode may leave the copy pointing at the source's parent, as it does for
        // catalogs, so the parent is set here.
        copy->SetParentNode(destination);
        copy->SetLinkSrcId(child->GetId());
        destination->m_children.push_back(copy);
        // A duplicated catalog is empty, so its children are copied in a further call. Should the
        // copy not be a catalog, the null passed on ends that call at once.
        if (auto* catalog = dynamic_cast<const TB_CatalogNode*>(child))
            catalog->CopyChildren(dynamic_cast<TB_CatalogNode*>(copy));
        else if (auto* item = dynamic_cast<TB_TemplateNode*>(copy))
            item->SetVersionId(static_cast<const TB_TemplateNode*>(child)->GetVersionId());
    }
}

// The name is made unique among the children before the node is built. The caller owns the result.
TB_Node* TB_CatalogNode::CreateNodeFromFile(const PL_FileSpec& file, int kind, const UT_String& name)
{
    const UT_String nodeName = GetUniqName(name.empty() ? file.GetName(true) : name);
    switch (kind) {
    case kTemplateKind:
        try {
            return new TB_VorlZaskTemplate(this, nodeName, file, false);
        } catch (const DB_Exception&) {
            return nullptr;
        }
    case kImageKind:
        return new TB_ImageFileNode(this, nodeName, file, false);
    case kMovieKind:
        return new TB_MovieFileNode(this, nodeName, file, false);
    case kSoundKind:
        return new TB_SoundFileNode(this, nodeName, file, false);
    default: {
        const UT_String format(QCoreApplication::translate("QObject", "Unable to open the file %S."));
        UT_WarningMessage(UT_FormatMessage(format.c_str(), file.GetFilePath().c_str()));
        return nullptr;
    }
    }
}

// A payload with a file descriptor stands for an existing library node, and the descriptor's class
// picks the kind of the new one. A payload with levels and their descriptors becomes a new
// template. The name is used as given, so the caller must make it unique.
TB_Node* TB_CatalogNode::CreateFileNode(const UT_String& name, DD_DragObject& payload, TB_Node* source)
{
    const DD_DragParts parts = DD_DragUtil::GetDragParts(payload);
    if (parts.fileDescriptor) {
        if (!parts.file)
            return nullptr;
        if (!FindInProject(parts.file->GetGuid()))
            throw std::runtime_error("can't paste");
        const DD_DragFileDescriptor* descriptor = parts.fileDescriptor;
        if (dynamic_cast<const DD_DragMovieFileDescriptor*>(descriptor))
            return new TB_MovieFileNode(this, name, parts.file, false);
        if (dynamic_cast<const DD_DragSoundFileDescriptor*>(descriptor))
            return new TB_SoundFileNode(this, name, parts.file, false);
        if (dynamic_cast<const DD_DragImageFileDescriptor*>(descriptor))
            return new TB_ImageFileNode(this, name, parts.file, false);
        if (dynamic_cast<const DD_DragTemplateFileDescriptor*>(descriptor))
            return new TB_VorlZaskTemplate(this, name, parts.file, true);
        if (dynamic_cast<const DD_DragCatalogFileDescriptor*>(descriptor)) {
            // The catalog keeps the id of the one it was copied from. It stays empty when source
            // is null or not a catalog.
            auto* catalog = new TB_CatalogNode(this, name, false);
            catalog->SetLinkSrcId(parts.file->GetGuid());
            if (auto* sourceCatalog = dynamic_cast<TB_CatalogNode*>(source))
                sourceCatalog->CopyChildren(catalog);
            return catalog;
        }
        return nullptr;
    }
    if (parts.levels && parts.levelDescriptors)
        return new TB_VorlZaskTemplate(this, name, payload, true);
    return nullptr;
}

UT_String TB_CatalogNode::DetermineFileName(UT_String& name, DD_DragObject& payload, const DD_DropMode& mode,
                                            const TB_Node* over, bool& rename)
{
    rename = false;
    const DD_DragParts parts = DD_DragUtil::GetDragParts(payload);
    if (parts.fileDescriptor && parts.file) {
        // When dropped over a node, the new entry takes that node's name instead of the dragged
        // one's.
        const UT_String base = over ? over->GetName() : parts.file->GetName();
        const size_t dot = base.rfind('.');
        UT_String result;
        // "Bird.vzt" gives the name "Bird" and returns "vzt"; "Bird" stays whole and returns an
        // empty extension.
        if (dot != UT_String::npos) {
            name = base.substr(0, dot);
            result = base.substr(dot + 1);
        } else {
            name = base;
        }
        // A move keeps the name; other modes make a second entry, which needs a unique one.
        rename = !mode.IsMove();
        return result;
    }
    // Levels bring no file name, so the extension comes from the settings.
    if (!parts.fileDescriptor && parts.levels && parts.levelDescriptors) {
        rename = true;
        name = parts.levels->GetName();
        return TemplateExtension();
    }
    return name;
}

std::unique_ptr<TB_VorlZaskTemplate> TB_CatalogNode::CreateTemplate(const UT_String& name,
                                                                    const DD_DragObject& payload)
{
    auto node = std::make_unique<TB_VorlZaskTemplate>(this, name, payload, true);
    // Returning null here also destroys the node just built.
    if (!node->HoldsData())
        return nullptr;
    return node;
}

std::unique_ptr<UT_Command> TB_CatalogNode::MakeNewNodeCommand(std::unique_ptr<TB_Node> node,
                                                               TB_RightListCtrlIntr* list, TB_LeftTreeCtrlIntr* tree,
                                                               const UT_Id& catalogId, const UT_String& name,
                                                               const AS_DopeSheetId& scene)
{
    TB_NewNodeCommandMaker* maker = TB_NewNodeCommandMaker::GetInstance();
    // The node was passed by value, so without a maker it is destroyed on return and the caller
    // cannot use it again.
    if (!maker)
        return nullptr;
    return maker->MakeNewNodeCommand(*this, std::move(node), list, tree, catalogId, name, scene);
}
