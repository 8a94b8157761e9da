#pragma once
// The element, camera and peg panels on a real project: each built from its
// form through the widget factory, hosted in a window beside a second field
// that takes the focus away, shown for the global cell iterator's selection.
// Every command a panel executes is recorded with its label; typing goes
// through QTest key presses and commits by Return or by a focus change.

#include "panels/PanelsTestSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/geometry/UT_Measure.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "gui/fields/FieldTestSupport.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/panels/PanelTestSupport.h"
#include "panels/scene/CScenePanelBase.h"
#include "scenetools/DC_UpdateCameraCommand.h"
#include "scenetools/DC_UpdateElementCommand.h"
#include "scenetools/DC_UpdatePegCommand.h"
#include "support/UndoRoundTrip.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// All three unit preferences for the lifetime of the object.
class UnitPreferences {
public:
    UnitPreferences(int coordinateUnit, int angleUnit, bool showUnits)
    {
        PR_Preferences* p = PR_Preferences::GetInstance();
        m_saved = {p->m_coordinateUnit, p->m_angleUnit, p->m_showUnits};
        p->m_coordinateUnit = coordinateUnit;
        p->m_angleUnit = angleUnit;
        p->m_showUnits = showUnits;
    }
    ~UnitPreferences()
    {
        PR_Preferences* p = PR_Preferences::GetInstance();
        p->m_coordinateUnit = m_saved.coordinate;
        p->m_angleUnit = m_saved.angle;
        p->m_showUnits = m_saved.show;
    }

private:
    struct {
        int coordinate, angle;
        bool show;
    } m_saved{};
};

struct Units {
    int coordinate = 3;
    int angle = 0;
    bool show = true;
};

// A panel form built the way the shell builds it.
template <class Panel>
Panel* LoadScenePanel(const char* form, QStringList* unknown = nullptr)
{
    const UT_String path = RM_CoreResource::RM_GetResourcePath(UT_String(form));
    QFile file(path.ToQString());
    if (path.empty() || !file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no form " << form;
        return nullptr;
    }
    UI_WidgetFactory factory;
    QWidget* root = factory.load(&file, nullptr);
    if (unknown)
        *unknown = factory.UnknownClasses();
    auto* panel = dynamic_cast<Panel*>(root);
    if (!panel) {
        delete root;
        ADD_FAILURE() << form << " did not build its panel";
        return nullptr;
    }
    panel->FinishCreate();
    return panel;
}

// What a panel handed to the undo manager.
struct RecordedCommand {
    std::string label;
    std::optional<DC_UpdateElementCommand::enElementDataType> elementKind;
    DC_UpdateElementCommand::stElementData_t element;
    std::optional<DC_UpdateCameraCommand::enCameraDataType> cameraKind;
    DC_UpdateCameraCommand::stCAMERA_DATA_t camera;
    bool cameraHasFunction = false;
    std::optional<DC_UpdatePegCommand::enPegDataType> pegKind;
    DC_UpdatePegCommand::stPegData_t peg;
};

class ScenePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CAnimationSetObj::SetOpenProject(doc.project.get());
        AS_GlobalCellIteratorObservable.Initialize(doc.scene, doc.scene->GetSPCompositionOrder());
        CScenePanelBase::SetCommandObserver([this](const UT_Command& command, const UT_String& label) {
            RecordedCommand r;
            r.label = label.utf8();
            if (auto* e = dynamic_cast<const DC_UpdateElementCommand*>(&command)) {
                r.elementKind = e->GetKind();
                r.element = e->GetData();
            } else if (auto* c = dynamic_cast<const DC_UpdateCameraCommand*>(&command)) {
                r.cameraKind = c->GetKind();
                r.camera = c->GetData();
                r.cameraHasFunction = r.camera.function != nullptr;
            } else if (auto* p = dynamic_cast<const DC_UpdatePegCommand*>(&command)) {
                r.pegKind = p->GetKind();
                r.peg = p->GetData();
            }
            commands.push_back(r);
        });
    }
    void TearDown() override
    {
        CScenePanelBase::SetCommandObserver({});
        if (panel)
            panel->Initialize(nullptr);
        host.reset();
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.resetSelection();
        AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(1, 0));
        CAnimationSetObj::SetOpenProject(nullptr);
    }

    // Selects level, builds the panel from form, shows it in a window beside
    // the focus sink and waits until the window is active.
    template <class Panel>
    Panel* Show(const char* form, AS_DopeSheetLevelObj* level)
    {
        AS_GlobalCellIteratorObservable.SetSelection(level);
        host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host.get());
        Panel* p = LoadScenePanel<Panel>(form);
        if (!p)
            return nullptr;
        panel = p;
        layout->addWidget(p);
        sink = new QLineEdit(host.get());
        sink->setObjectName("sink");
        layout->addWidget(sink);
        p->Initialize(&doc);
        host->show();
        host->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(host.get()));
        return p;
    }

    QLineEdit* Field(const char* name) const { return panel->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    std::string Text(const char* name) const
    {
        QLineEdit* f = Field(name);
        return f ? f->text().toStdString() : std::string("<no field>");
    }

    // Replaces the field's text by key presses and commits it.
    enum class Commit { Return, FocusOut, ReturnThenFocusOut };
    void Type(const char* name, const char* text, Commit commit = Commit::Return)
    {
        QLineEdit* field = Field(name);
        ASSERT_NE(field, nullptr) << name;
        field->setFocus(Qt::MouseFocusReason);
        VZ_WAIT_TRUE(field->hasFocus());
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, QString::fromUtf8(text));
        if (commit != Commit::FocusOut)
            QTest::keyClick(field, Qt::Key_Return);
        if (commit != Commit::Return) {
            sink->setFocus(Qt::TabFocusReason);
            VZ_WAIT_TRUE(sink->hasFocus());
        }
        QApplication::processEvents();
    }

    UT_UndoRedoManager& Undo() const { return *doc.project->GetUndoRedoManager(); }

    // Every notification the panels hear, from the cursor and the document.
    void SendEveryNotification()
    {
        using S = AS_CellIteratorObserverData;
        for (S::State state : {S::FrameMoved, S::PageElementPicked, S::SelectionChanged, S::SceneReset,
                               S::PlaybackTick, S::PlaybackStep, S::PlaybackStopped}) {
            S data(state);
            AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
        }
        for (int category = 0; category <= 8; ++category)
            for (int kind = 0; kind <= 45; ++kind) {
                if (kind == AS_DopeSheetUpdateData::CurrentSceneChanging)
                    continue;
                doc.Notify(category, static_cast<AS_DopeSheetUpdateData::enNotifKind>(kind));
            }
    }

    TestDocument doc;
    std::unique_ptr<QWidget> host;
    GUT_PropertyPanel* panel = nullptr;
    QLineEdit* sink = nullptr;
    std::vector<RecordedCommand> commands;
};

// The world-unit value of v given in unit.
inline double World(double v, UT_Coordinate::Units unit)
{
    UT_Coordinate c;
    c.SetValue(v, unit);
    return c.GetValue(UT_Coordinate::eWorldUnits);
}
