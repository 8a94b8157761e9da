/*
 * Builds small palettes in memory and reads them back as plain ids and values that tests can
 * compare. The fixture owns the palette list, and the palettes it hands out as raw pointers are
 * made through that list. Corrections point back to their original by colour id, so they still
 * find it after the order changes. CopyOf goes through the persistent store, which gives an
 * independent object that the caller owns.
 */
#pragma once
// A palette list without a project (scene -1 shows each palette's current
// style), an undo manager, and the helpers the palette widgets' tests share.

#include "core/commands/UT_UndoRedoManager.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Tint.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace colourtest {

class PaletteFixture {
public:
    PaletteFixture() : list(std::make_unique<CM_PaletteList>()) {}

    // A palette of solid colours named "C0", "C1", ...
    CM_Palette* MakePalette(const char* name, const std::vector<CM_Rgba>& colours)
    {
        CM_Palette* p = list->CreateNewPalette(UT_String(name), UT_String("Normal"));
        // The new palette may start with colours of its own. Emptying it first makes index 0 hold
        // "C0", index 1 "C1" and so on.
        while (p->Size() > 0)
            p->RemoveColor(p->GetColors().front()->GetColorId());
        int i = 0;
        for (const CM_Rgba& c : colours) {
            auto* colour = new CM_Color(p->GetCurrentStyleId(), UT_String(("C" + std::to_string(i++)).c_str()),
                                        CM_Color::Solid, 0, false);
            colour->AddColorMarker(p->GetCurrentStyleId(), CM_GradientData(0.0, c));
            p->AddColor(colour);
        }
        return p;
    }
    // A correction of the colour at index, inserted at position.
    CM_BaseColorObj* AddCorrection(CM_Palette* p, size_t original, size_t position)
    {
        // The original is looked up before the insertion, so both indices count the old order.
        // With original 2 and position 1, the corrected colour itself ends up at index 3.
        auto* c = new CM_CorrectedColor(1.0, 1.0, 1.0, 0.5, p->GetCurrentStyleId(), list.get(),
                                        p->GetColors().at(original)->GetColorId());
        p->InsertColor(c, p->begin() + static_cast<long>(position));
        return c;
    }

    // A copy with the same ids and styles, as the tint dialog keeps one.
    static std::unique_ptr<CM_Palette> CopyOf(const CM_Palette& p)
    {
        DB_MemFile file;
        {
            // The inner scope ends the writing store before the file is read back.
            CPersistentStore out(&file, true);
            out.StoreObject(&p);
        }
        file.Reset();
        CPersistentStore in(&file, true);
        return std::unique_ptr<CM_Palette>(in.LoadDynamicAs<CM_Palette>());
    }

    static std::vector<CM_ColorId_t> Ids(const CM_Palette* p)
    {
        std::vector<CM_ColorId_t> ids;
        for (const CM_BaseColorObj* c : p->GetColors())
            ids.push_back(c->GetColorId());
        return ids;
    }
    static CM_Rgba Value(const CM_Palette* p, size_t i)
    {
        return static_cast<const CM_Color*>(p->GetColors().at(i))->GetColor(p->GetCurrentStyleId());
    }
    static std::vector<CM_Rgba> Values(const CM_Palette* p)
    {
        std::vector<CM_Rgba> out;
        // Corrections are skipped, so result indices can differ from palette indices: C0, a
        // correction and C1 give two values, with C1 at 1.
        for (size_t i = 0; i < p->Size(); ++i)
            if (!p->GetColors()[i]->IsCorrection())
                out.push_back(Value(p, i));
        return out;
    }

    std::unique_ptr<CM_PaletteList> list;
    // Declared after the list and so destroyed before it, while the list its commands may point to
    // still exists.
    UT_UndoRedoManager undo;
};

inline bool SameRgba(const CM_Rgba& a, const CM_Rgba& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

inline std::string Show(const CM_Rgba& c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

} // namespace colourtest
