#include "document/templates/TB_TemplateNode.h"

namespace {
TB_TemplateMgr* s_manager = nullptr;
}

TB_Node::TB_Node(const UT_Id& id, const UT_String& name, TB_Node* parent) : m_id(id), m_name(name), m_parent(parent)
{
}

TB_Node::~TB_Node() = default;

UT_String TB_Node::GetFullDisplayName() const
{
    if (!m_parent)
        return m_name;
    UT_String name = m_parent->GetFullDisplayName();
    name += "/";
    name += m_name;
    return name;
}

unsigned char* TB_TemplateNode::CloneFileBuffer() const { return nullptr; }
unsigned long TB_TemplateNode::GetSize() const { return 0; }
UT_String TB_TemplateNode::GetFileExtension() const { return UT_String(); }
DD_DragFileDescriptor* TB_TemplateNode::CreateDragFileDescriptor() const { return nullptr; }
UT_Id TB_TemplateNode::GetVersionId() const { return UT_Id(0); }
PL_FileSpec TB_TemplateNode::GetOrigFile() const { return PL_FileSpec(); }

TB_TemplateMgr::~TB_TemplateMgr() = default;
TB_Node* TB_TemplateMgr::TryRecover(const UT_String&, bool) const { return nullptr; }
void TB_TemplateMgr::SetRootNode(const UT_String&, bool) {}
void TB_TemplateMgr::LoadPreferedGlobals() {}
void TB_TemplateMgr::LoadGlobals() {}
void TB_TemplateMgr::SaveTemplates(bool, bool) {}
bool TB_TemplateMgr::AreGlobalsTemplateModified() const { return false; }
bool TB_TemplateMgr::IsSomethingModified() const { return false; }
void TB_TemplateMgr::SaveWasSuccessfull(bool) {}
void TB_TemplateMgr::Clear() {}
TB_TemplateMgr* TB_TemplateMgr::GetInstance() { return s_manager; }
void TB_TemplateMgr::SetInstance(TB_TemplateMgr* manager) { s_manager = manager; }
