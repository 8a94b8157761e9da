#pragma once
// Shared pieces of the export tests: a preference store in a temporary
// folder, a recorder of the messages shown, a progress window that cancels
// on demand and a small two-scene project.
#include "core/base/UT_Progress.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "document/project/CAnimationSetObj.h"
#include "render/SceneTestSupport.h"
#include "support/PreferencesTestEnv.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace extest {

class Messages : public UT_MessageHandler {
public:
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        types.push_back(type);
        shown.push_back(text.utf8());
        return 1;
    }
    std::vector<MessageType> types;
    std::vector<std::string> shown;
};

// Records every message with its title, answering from a queue (1 the
// first button, 0 the second; 1 when the queue is empty).
class ScriptedMessages : public UT_MessageHandler {
public:
    int HandleMessage(MessageType type, const UT_String& title, const UT_String& text, const UT_String&,
                      const UT_String&, const UT_String&) override
    {
        types.push_back(type);
        titles.push_back(title.utf8());
        shown.push_back(text.utf8());
        if (replies.empty())
            return 1;
        const int r = replies.front();
        replies.pop_front();
        return r;
    }
    std::deque<int> replies;
    std::vector<MessageType> types;
    std::vector<std::string> titles, shown;
};

// Reports cancellation from the n-th question on (never when n < 0).
class Progress : public UT_Progress {
public:
    explicit Progress(int cancelFrom = -1) : m_cancelFrom(cancelFrom) {}
    void SetRange(unsigned, unsigned, unsigned) override {}
    unsigned GetLower() const override { return 0; }
    unsigned GetUpper() const override { return 0; }
    unsigned GetStep() const override { return 1; }
    void NextStep() override {}
    bool Cancelled() const override { return m_cancelFrom >= 0 && ++m_asked > m_cancelFrom; }
    void SetPos(unsigned) override {}
    unsigned GetPos() const override { return 0; }
    void PeekAndPump() override {}
    void SetMsg(const UT_String&) override {}
    void setCaption(const UT_String&) override {}
    void Show() override {}
    void Hide() override {}

private:
    int m_cancelFrom;
    mutable int m_asked = 0;
};

// Two scenes of one element each, a square held over frames; scene 1 red,
// scene 2 blue; a camera in each.
class TwoScenes {
public:
    TwoScenes()
    {
        project.SettingsChanged(12, 320, 240);
        for (int i = 0; i < 2; ++i) {
            auto* scene = new CDopeSheetObj;
            scene->Initialize(project.GetNextDopeSheetId(), UT_String(i == 0 ? "One" : "Two"), &palettes);
            builders.push_back(std::make_unique<st::SceneBuilder>(scene->GetDopeSheetId(), scene, &palettes));
            st::SceneBuilder& b = *builders.back();
            b.Drawing(i == 0 ? "Red" : "Blue", 0, 0, 0, 0,
                      i == 0 ? CM_Rgba(200, 40, 40, 255) : CM_Rgba(40, 40, 200, 255), 600, 3 + i);
            b.Scene().SetCurrentCamera(b.Camera("camera"));
            project.AddDopeSheet(scene, 1000);
        }
        project.SetCurrentDopeSheet(&builders.front()->Scene(), CAnimationSetObj::ProjectScene);
        CAnimationSetObj::SetOpenProject(&project);
    }
    ~TwoScenes() { CAnimationSetObj::SetOpenProject(nullptr); }

    AS_SceneExportIterator WholeAnimation()
    {
        AS_SceneExportIterator it;
        it.InitIterator(&project, AS_SceneExportIterator::kNoData);
        return it;
    }

    CM_PaletteList palettes;
    CAnimationSetObj project;
    std::vector<std::unique_ptr<st::SceneBuilder>> builders;
};

} // namespace extest
