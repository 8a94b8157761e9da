#pragma once
// Media test helpers: library nodes, a template drop that fills a media
// scene with one element of a chosen length, and an observer that records
// the media manager's notices.

#include "DocumentTestSupport.h"

#include "document/media/AS_MediaObj.h"
#include "document/templates/AS_NodeMap.h"
#include "document/project/CDopeSheetObj.h"
#include "document/templates/TB_TemplateNode.h"

#include <map>
#include <utility>
#include <vector>

namespace media_test {

// Fills a media scene with one top-level element whose frames run 0..length-1
// (length from the node's name, e.g. "clip-20"; 0 leaves the scene empty);
// a node named "broken" fails.
class FakeTemplateDrop : public DD_DropTemplateNodeInterface {
public:
    FakeTemplateDrop() { DD_DropTemplateNodeInterface::_instance = this; }
    ~FakeTemplateDrop() override { DD_DropTemplateNodeInterface::_instance = nullptr; }

    bool DropTemplateToDopeSheet(const TB_TemplateNode& node, CDopeSheetObj& scene, AS_SPCompositionOrder&,
                                 CAnimationSetObj*, DD_DragFileDescriptor*, const DD_DropMode&, int, int, int,
                                 bool) override
    {
        ++drops;
        const std::string name = node.GetName().utf8();
        if (name == "broken")
            return false;
        const size_t dash = name.rfind('-');
        const int length = dash == std::string::npos ? 0 : std::stoi(name.substr(dash + 1));
        if (length > 0) {
            auto* level = new TestLevel(new TestCommonLevel(AS_CommonLevelId(1)), 1, 0);
            level->last = length - 1;
            scene.AddLevel(level, false);
        }
        return true;
    }

    int drops = 0;
};

class Recorder : public AS_MediaManagerObserverInterface {
public:
    void OnUpdateMediaManager(const AS_MediaManagerUpdateData& data) override
    {
        AS_MediaObj* media = data.GetMediaObj();
        // The object must still be alive when it is announced.
        events.emplace_back(data.GetOperation(), media ? media->GetName().utf8() : std::string());
    }
    std::vector<std::pair<int, std::string>> events;
};

// A small library: a root ("Local" or "Global") owning its children.
class Library {
public:
    explicit Library(const char* root) : m_root(UT_Id(), UT_String(root)) {}
    TB_TemplateNode* Add(const char* name, TB_Node* parent = nullptr)
    {
        m_nodes.push_back(std::make_unique<TB_TemplateNode>(UT_Id(), UT_String(name), parent ? parent : &m_root));
        return m_nodes.back().get();
    }
    TB_Node* Folder(const char* name)
    {
        m_folders.push_back(std::make_unique<TB_Node>(UT_Id(), UT_String(name), &m_root));
        return m_folders.back().get();
    }
    TB_Node& Root() { return m_root; }

private:
    TB_Node m_root;
    std::vector<std::unique_ptr<TB_Node>> m_folders;
    std::vector<std::unique_ptr<TB_TemplateNode>> m_nodes;
};

} // namespace media_test
