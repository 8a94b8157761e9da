/*
 * Builds the global state a rename runs against and takes it down again. RenameProject opens a
 * project, adds two levels, selects the first in the global iterator and registers a factory; a
 * rename then gets its command from that factory as a RenameThroughDocument, which the project's
 * undo manager can execute. The open project, the iterator, the factory and the executed counter
 * are shared by the whole process, so only one RenameProject may live at a time.
 */
#pragma once
// An open project with elements A and B in its current scene, the global
// cursor on A, and a rename command double installed: it renames through
// the document and returns its inverse, as the exposure sheet's command does.

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/fields/GUT_RenameLineEdit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class RenameThroughDocument : public UT_Command {
public:
    RenameThroughDocument(CDopeSheetObj* scene, DopeSheetLevelId level, UT_String name)
        : m_scene(scene), m_level(level), m_name(std::move(name))
    {
    }
    UT_Command* Execute() override
    {
        AS_DopeSheetLevelObj* level = m_scene->GetLevelPtr(m_level);
        if (!level) {
            SetChangedNothing(true);
            return nullptr;
        }
        // Reads the current name before SetLevelName overwrites it. Running the inverse restores
        // that name and returns a command for the opposite change.
        auto* inverse = new RenameThroughDocument(m_scene, m_level, level->GetLevelName());
        level->SetLevelName(m_name);
        ++executed;
        return inverse;
    }
    // Counts runs of inverses as well, so a test that prepares history resets it before measuring.
    static inline int executed = 0;

private:
    CDopeSheetObj* m_scene;
    DopeSheetLevelId m_level;
    UT_String m_name;
};

class RenameProject {
public:
    RenameProject()
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim("Scene");
        scene = project->GetCurrentDopeSheet();
        a = AddVector("A");
        b = AddVector("B");
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        AS_GlobalCellIteratorObservable.SetSelection(a);
        RenameThroughDocument::executed = 0;
        // The lambda captures this, so the factory must not outlive the fixture; the destructor
        // clears it first.
        GUT_RenameLineEdit::SetRenameCommandFactory(
            [this](CAnimationSetObj* p, bool notify, const DopeSheetLevelId& level, const UT_String& name,
                   const AS_DopeSheetId& sceneId) -> UT_Command* {
                EXPECT_EQ(p, project.get());
                EXPECT_TRUE(notify);
                EXPECT_EQ(sceneId, scene->GetDopeSheetId());
                return new RenameThroughDocument(scene, level, name);
            });
    }
    ~RenameProject()
    {
        GUT_RenameLineEdit::SetRenameCommandFactory({});
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.resetSelection();
        AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(1, 0));
        // Runs before the project member is destroyed, so the global pointer never refers to a
        // dead project.
        CAnimationSetObj::SetOpenProject(nullptr);
    }

    AS_VectorGraphicLevelObj* AddVector(const char* name)
    {
        AS_VectorGraphicLevelObj* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String(name), scene->GetNextLevelId());
        scene->AddLevel(level, false);
        return level;
    }

    std::string NameOf(AS_DopeSheetLevelObj* level) const { return UT_String(level->GetLevelName()).utf8(); }
    UT_UndoRedoManager& Undo() const { return *project->GetUndoRedoManager(); }

    std::unique_ptr<CAnimationSetObj> project;
    CDopeSheetObj* scene = nullptr;
    AS_VectorGraphicLevelObj* a = nullptr;
    AS_VectorGraphicLevelObj* b = nullptr;
};
