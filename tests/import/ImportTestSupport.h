#pragma once
// A project for the import tests: one scene with the element "Walk" (one
// drawing exposed at frame 0), the shared cursor on it, the framework's
// current project set; the stored bytes cover every scene and the palette
// list, so an undone import must give back its palettes too.
#include "sheetcommands/SheetTestSupport.h"
#include "support/UndoRoundTrip.h"

#include "document/drawings/AS_CommonDrawingLevel.h"

#include "import/plugins/IM_FrameworkImpl.h"
#include "import/plugins/IM_PaletteManagerImpl.h"

#include "core/base/UT_Progress.h"
#include "document/drawings/AS_CellIteratorObservable.h"

#include <QByteArray>

#include <string>

class ImportProject : public SheetProject {
public:
    ImportProject()
    {
        walk = AddVector("Walk");
        Expose(walk, AddDrawing(walk, 1, 3.0), 0, 1);
        project->SetCurrentDopeSheet(scene->GetDopeSheetId());
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        AS_GlobalCellIteratorObservable.SetSelection(walk);
        framework()->SetCurrentProject(project.get());
        spy.Clear();
    }
    ~ImportProject()
    {
        framework()->SetCurrentProject(nullptr);
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.resetSelection();
        AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(1, 0));
    }

    static IM_FrameworkImpl* framework() { return IM_FrameworkImpl::GetInstance(); }
    static IM_PaletteManagerImpl* palettes() { return framework()->GetPaletteManagerImpl(); }
    CM_PaletteList* paletteList() const { return project->GetCurrentPaletteList(); }

    // Every scene, then the palette list.
    QByteArray StoredAll() const
    {
        QByteArray out = Stored();
        DB_MemFile file;
        {
            CPersistentStore store(&file, true);
            store.SetFileVersion(CPersistentStore::kCurrentVersion);
            paletteList()->Store(store);
        }
        out += QByteArray(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<int>(file.Size()));
        return out;
    }

    // The id counters an undo may leave advanced.
    std::vector<UndoIdCounter> Counters() const
    {
        CDopeSheetObj* s = scene;
        AS_VectorGraphicLevelObj* w = walk;
        return {{"last level id", [s] { return static_cast<long long>(s->GetLastLevelId()); },
                 [s](long long v) { s->SetLastLevelId(static_cast<int32_t>(v)); }},
                {"drawing ids of Walk", [w] { return static_cast<long long>(w->GetCommon()->GetNextDrawingId()); },
                 [w](long long v) { w->GetCommon()->SetNextDrawingId(static_cast<int32_t>(v)); }}};
    }

    // The cursor on the cell of Walk at the frame.
    AS_CellIterator At(int frame) { return Select(walk, frame, frame); }

    AS_VectorGraphicLevelObj* walk = nullptr;
};

// A progress window without a window: counts pumps; from the given pump on
// the user has pressed cancel (observers told once).
class ScriptedProgress : public UT_Progress {
public:
    explicit ScriptedProgress(int cancelAtPump = -1) : m_cancelAt(cancelAtPump) {}
    void SetRange(unsigned, unsigned, unsigned) override {}
    unsigned GetLower() const override { return 0; }
    unsigned GetUpper() const override { return 0; }
    unsigned GetStep() const override { return 0; }
    void NextStep() override {}
    bool Cancelled() const override { return m_cancelled; }
    void SetPos(unsigned) override {}
    unsigned GetPos() const override { return 0; }
    void PeekAndPump() override
    {
        ++pumps;
        if (!m_cancelled && m_cancelAt >= 0 && pumps >= m_cancelAt) {
            m_cancelled = true;
            UpdateObserverForCancel();
        }
    }
    void SetMsg(const UT_String&) override {}
    void setCaption(const UT_String&) override {}
    void Show() override {}
    void Hide() override {}

    int pumps = 0;

private:
    int m_cancelAt;
    bool m_cancelled = false;
};

inline SDK_FileSpec MakeFileSpec(const std::string& path) { return IM_MakeFileSpec(UT_String(path.c_str())); }
