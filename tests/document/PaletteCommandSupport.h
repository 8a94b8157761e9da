#pragma once
// A real open project whose palette list is watched by a recording observer,
// for the palette and colour commands and colour recovery: one palette
// "Base" with two styles and eight colours, two scenes, and the list's
// stored bytes.

#include "ProjectTestSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"
#include "core/store/DB_MemFile.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"
#include "document/colour/CM_RecoverColors.h"
#include "document/colour/CUI_PaletteCommands.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Every notification of the palette channel, in order.
class RecordingPaletteObserver : public CM_PaletteListObserverInterface {
public:
    void OnUpdatePaletteList(const CM_PaletteListData& data) override { got.push_back(data); }
    std::vector<int> Kinds() const
    {
        std::vector<int> kinds;
        for (const CM_PaletteListData& d : got)
            kinds.push_back(d.m_kind);
        return kinds;
    }
    std::vector<CM_PaletteListData> got;
};

// The list box as the palette panel shows a palette: its non-correction
// colours in palette order.
class PaletteListBox : public CU_ColorListBoxIntrf {
public:
    explicit PaletteListBox(const CM_Palette* palette) : shown(palette) {}
    CM_ColorId_t GetColorID(int index) override
    {
        int row = 0;
        for (const CM_BaseColorObj* c : shown->GetColors()) {
            if (c->IsCorrection())
                continue;
            if (row++ == index)
                return c->GetColorId();
        }
        return CM_ColorId_t(-1);
    }
    const CM_Palette* shown;
};

class PaletteCommandTest : public ProjectTest {
public:
    void SetUp() override
    {
        ProjectTest::SetUp();
        project = NewProject(UT_String("One"));
        list = project->GetMainPaletteList();
        scene = project->GetCurrentDopeSheet()->GetDopeSheetId();
        second = AddScene("Two");
        // Palettes of the new project go; one known palette instead.
        while (list->GetNumberOfPalettes() > 0)
            list->RemovePalette(list->GetPalette(0u)->GetPaletteId());
        base = list->CreateNewPalette(UT_String("Base"), UT_String("Day"));
        base->AddColors({CM_Rgba(10, 0, 0, 255), CM_Rgba(20, 0, 0, 255), CM_Rgba(30, 0, 0, 255),
                         CM_Rgba(40, 0, 0, 255), CM_Rgba(50, 0, 0, 255), CM_Rgba(60, 0, 0, 255),
                         CM_Rgba(70, 0, 0, 255), CM_Rgba(80, 0, 0, 255)});
        baseId = base->GetPaletteId();
        base->Clone(UT_String("Night"));
        base->SetCurrentType(0);
        list->SetPaletteStyleFor(scene, base->GetPaletteId(), Style(0));
        list->SetPaletteStyleFor(second, base->GetPaletteId(), Style(1));
        list->AddObserver(&observer);
        undo()->ClearAll();
    }
    void TearDown() override
    {
        list->RemoveObserver(&observer);
        project.reset();
        ProjectTest::TearDown();
    }

    AS_DopeSheetId AddScene(const char* name)
    {
        auto* s = new CDopeSheetObj();
        s->Initialize(project->GetNextDopeSheetId(), UT_String(name), list);
        project->AddDopeSheet(s, -1);
        list->AddNewScene(s->GetDopeSheetId());
        return s->GetDopeSheetId();
    }
    // A snapshot may have replaced the palette object.
    void Refresh() { base = list->GetPalette(baseId); }
    UT_UndoRedoManager* undo() const { return project->GetUndoRedoManager(); }
    CM_StyleId Style(unsigned int index) const { return base->GetStyleFromNdx(index); }
    CM_BaseColorObj* ColorAt(const CM_Palette* p, size_t i) const { return p->GetColors().at(i); }
    CM_ColorId_t IdAt(const CM_Palette* p, size_t i) const { return ColorAt(p, i)->GetColorId(); }
    std::vector<CM_ColorId_t> Ids(const CM_Palette* p) const
    {
        std::vector<CM_ColorId_t> ids;
        for (const CM_BaseColorObj* c : p->GetColors())
            ids.push_back(c->GetColorId());
        return ids;
    }
    CM_Rgba Value(const CM_BaseColorObj* c, const CM_StyleId& s) const
    {
        return static_cast<const CM_Color*>(c)->GetColor(s);
    }

    // The palette list's record, as the project stores it.
    std::vector<unsigned char> ListBytes() const
    {
        DB_MemFile file;
        {
            CPersistentStore store(&file, true);
            store.SetFileVersion(CPersistentStore::kCurrentVersion);
            store.SetColorContext(list, scene);
            list->Store(store);
        }
        return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    }

    // A copy of a palette (same ids), as the tint dialog keeps one.
    std::unique_ptr<CM_Palette> CopyOf(const CM_Palette& p) const
    {
        DB_MemFile file;
        CPersistentStore out(&file, true);
        out.SetColorContext(list, scene);
        out.StoreObject(&p);
        file.Reset();
        CPersistentStore in(&file, true);
        in.SetColorContext(list, scene);
        return std::unique_ptr<CM_Palette>(in.LoadDynamicAs<CM_Palette>());
    }

    CM_Texture* NewTexture(const char* name) const
    {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(qRgba(1, 2, 3, 255));
        return new CM_Texture(base->GetCurrentStyleId(), UT_String(name), image, true);
    }

    std::unique_ptr<CAnimationSetObj> project;
    CM_PaletteList* list = nullptr;
    CM_Palette* base = nullptr; // Refresh() after an undo that may replace it
    CM_ColorId_t baseId;
    AS_DopeSheetId scene = 0;
    AS_DopeSheetId second = 0;
    RecordingPaletteObserver observer;
};
