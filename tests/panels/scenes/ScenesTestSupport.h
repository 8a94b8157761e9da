#pragma once
// The scene manager's and the drop-downs' tests: a project of named scenes
// (each with its default camera), the program's actions registry, a record
// of the message boxes and of the document channel, and a user answering
// the properties dialog each time it shows.

#include "support/UndoRoundTrip.h"
#include "support/WaitFor.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/colour/CM_PaletteList.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "motion/AS_CameraLevelObj.h"
#include "sheetcommands/DC_SceneCommands.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the document channel said, in order.
class ChannelSpy : public AS_DopeSheetObserverInterface {
public:
    struct Heard {
        int category;
        int kind;
        CDopeSheetObj* scene;
    };
    std::vector<Heard> heard;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override
    {
        heard.push_back({data.m_category, static_cast<int>(data.m_kind), data.m_scene});
    }
    std::vector<int> Kinds() const
    {
        std::vector<int> kinds;
        for (const Heard& h : heard)
            kinds.push_back(h.kind);
        return kinds;
    }
};

class BoxRecorder : public UT_MessageHandler {
public:
    struct Box {
        int type;
        std::string title, text;
    };
    std::vector<Box> boxes;
    int HandleMessage(MessageType type, const UT_String& title, const UT_String& text, const UT_String&,
                      const UT_String&, const UT_String&) override
    {
        boxes.push_back({type, title.utf8(), text.utf8()});
        return 1;
    }
};

// Answers every showing of a modal dialog, the same dialog shown again
// included, with the next queued answer; a showing left without answer past
// the deadline is rejected and reported.
class DialogUser : public QObject {
public:
    using Answer = std::function<void(QDialog*)>;
    explicit DialogUser(int deadlineMs = 15000) : m_deadline(deadlineMs)
    {
        qApp->installEventFilter(this);
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }
    ~DialogUser() override { qApp->removeEventFilter(this); }
    void Then(Answer answer) { m_answers.push_back(std::move(answer)); }
    int Showings() const { return m_showings; }
    size_t Pending() const { return m_answers.size(); }
    std::vector<std::string> failures;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isModal()) {
                m_shown.push_back(dialog);
                ++m_showings;
                m_waiting.restart();
            }
        return false;
    }

private:
    void poll()
    {
        while (!m_shown.empty() && (!m_shown.front() || !m_shown.front()->isVisible()))
            m_shown.pop_front();
        if (m_shown.empty())
            return;
        QDialog* dialog = m_shown.front();
        if (m_answers.empty()) {
            if (m_waiting.elapsed() > m_deadline) {
                failures.push_back("unanswered dialog " + dialog->windowTitle().toStdString());
                dialog->reject();
            }
            return;
        }
        m_shown.pop_front();
        Answer answer = std::move(m_answers.front());
        m_answers.pop_front();
        answer(dialog);
    }

    QTimer m_timer;
    QElapsedTimer m_waiting;
    int m_deadline;
    int m_showings = 0;
    std::deque<QPointer<QDialog>> m_shown;
    std::deque<Answer> m_answers;
};

// A project of scenes named as given (the first one current), the program's
// actions and a channel spy.
class ScenesProject {
public:
    explicit ScenesProject(const std::vector<const char*>& names = {"Scene-1"})
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        // The scenes come in as the scene manager's do, through the add
        // command's stream; the new project's own first scene then goes.
        project->InitializeEmptyAnim(UT_String("Initial scene"));
        const AS_DopeSheetId initial = project->GetCurrentDopeSheet()->GetDopeSheetId();
        for (const char* name : names)
            AddScene(name);
        project->DeleteDopeSheet(initial, false);
        project->SetCurrentDopeSheet(project->GetDopeSheetOrder().front(), CAnimationSetObj::ProjectScene);
        AS_GlobalCellIteratorObservable.Initialize(Current(), Current()->GetSPCompositionOrder());
        RM_GuiResource::RM_LoadActions(UT_String("actions.xml"), registry, &owner);
        previousRegistry = UI_Accelerators::GetInstance();
        UI_Accelerators::SetInstance(&registry);
        project->GetDopeSheetNotifProxy()->AddObserver(&spy);
    }
    ~ScenesProject()
    {
        project->GetDopeSheetNotifProxy()->RemoveObserver(&spy);
        UI_Accelerators::SetInstance(previousRegistry);
        AS_GlobalCellIteratorObservable.Initialize(nullptr, nullptr);
        CAnimationSetObj::SetOpenProject(nullptr);
    }

    CDopeSheetObj* AddScene(const char* name)
    {
        CDopeSheetObj made;
        made.Initialize(project->GetNextDopeSheetId(), UT_String(name), project->GetMainPaletteList());
        made.AddDefaultLevelsForNewScene(project->GetCameraWidth(), project->GetCameraHeight());
        DC_AddSceneCommand add(project.get(), 1000000, &made, nullptr);
        std::unique_ptr<UT_Command> inverse(add.Execute());
        EXPECT_NE(inverse, nullptr) << name;
        CDopeSheetObj* scene = project->GetDopeSheetOrder().back();
        project->GetMainPaletteList()->AddNewScene(scene->GetDopeSheetId());
        return scene;
    }
    AS_CameraLevelObj* AddCamera(CDopeSheetObj* scene, const char* name)
    {
        AS_CameraLevelObj* camera = AS_CameraLevelObj::BuildCamera(UT_String(name), scene->GetNextLevelId(), 20, 500, 375);
        EXPECT_TRUE(scene->AddLevel(camera, false));
        return camera;
    }
    CDopeSheetObj* Current() const { return project->GetCurrentDopeSheet(); }
    CDopeSheetObj* Scene(size_t i) const { return project->GetDopeSheetOrder().at(i); }
    std::string Names() const
    {
        std::string out;
        for (CDopeSheetObj* s : project->GetDopeSheetOrder())
            out += (out.empty() ? "" : ",") + s->GetName().utf8();
        return out;
    }
    UT_UndoRedoManager& Undo() const { return *project->GetUndoRedoManager(); }
    // Every scene in order, each storing itself into one stream (as the
    // scene commands' own tests store them: a scene deleted and added back
    // is a new object, which the object store would number anew).
    UndoRoundTrip Trip() const
    {
        UndoRoundTrip trip(*project);
        CAnimationSetObj* const stored = project.get();
        trip.SetStore([stored] {
            DB_MemFile file;
            {
                CPersistentStore store(&file, true);
                store.SetFileVersion(CPersistentStore::kCurrentVersion);
                for (CDopeSheetObj* scene : stored->GetDopeSheetOrder())
                    scene->Store(store);
            }
            return UndoRoundTrip::Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
        });
        return trip;
    }

    std::unique_ptr<CAnimationSetObj> project;
    UI_Accelerators registry;
    UI_Accelerators* previousRegistry = nullptr;
    QObject owner;
    ChannelSpy spy;
};
