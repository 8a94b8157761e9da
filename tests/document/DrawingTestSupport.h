/*
 * Replaces the drawing and bitmap services with in-memory fakes, so that document code runs
 * without the real libraries. The fake drawings hold a few plain fields; the services find them by
 * dynamic_cast and read or change those fields, while bitmap files contain just a number as text.
 * DrawingEnvironment installs the services through their global setters and takes them out again,
 * so it must outlive the document code under test that calls them. The cell helpers translate
 * between letters and drawing ids.
 */
#pragma once
// Stand-ins for the drawing objects of the vector library (registered under
// the real ids 202, 203 and 206 by test_Drawings.cpp) and the services that
// the document reaches them through.

#include "core/store/CPersistentStore.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/drawings/AS_DrawingObjServices.h"
#include "document/project/AS_ProjectServices.h"
#include "MotionFakes.h"

#include <QFile>

#include <string>

// One counter for the whole test program, as inline variables are shared between source files. It
// only goes up, so a later stamp is always larger.
inline uint64_t g_fakeStamp = 100000;

class FakeDrawingBase : public CPersistentObjBase {
public:
    FakeDrawingBase() : stamp(++g_fakeStamp) {}
    // Load reads the fields in this same order. The modified flag and the stamp are not stored, so
    // a loaded object keeps the stamp it got on construction.
    void Store(CPersistentStore& s) const override { s << value << pivotX << pivotY << pivotSet << payload; }
    void Load(CPersistentStore& s) override { s >> value >> pivotX >> pivotY >> pivotSet >> payload; }

    int value = 0;
    double pivotX = 0, pivotY = 0;
    bool pivotSet = false;
    bool payload = false;
    bool modified = false;
    uint64_t stamp;
};
// The three kinds add nothing of their own; they exist so that dynamic_cast can tell them apart.
class FakeVectorDrawing : public FakeDrawingBase {};
class FakeBitmapDrawing : public FakeDrawingBase {};
class FakePage : public FakeDrawingBase {};

class FakeDrawingServices : public AS_DrawingObjServices {
public:
    // Passes f a null pointer when d is null or is not a fake drawing, so each callback has to
    // check. The const_cast lets one helper serve both const and non-const callers.
    template <class F>
    static auto visit(const CPersistentObjBase* d, F f)
    {
        return f(const_cast<FakeDrawingBase*>(dynamic_cast<const FakeDrawingBase*>(d)));
    }
    bool IsDrawingModified(const CPersistentObjBase* d) const override
    {
        return visit(d, [](FakeDrawingBase* x) { return x && x->modified; });
    }
    // Sets the flag and also takes a new stamp, so callers that compare stamps notice the change
    // even if the flag was already set.
    void UpdateModificationFlags(CPersistentObjBase* d) override
    {
        visit(d, [](FakeDrawingBase* x) {
            if (x) {
                x->modified = true;
                x->stamp = ++g_fakeStamp;
            }
            return 0;
        });
    }
    // Leaves the stamp alone: clearing the flag does not count as a change to the drawing.
    void ClearDrawingModifiedFlag(CPersistentObjBase* d) override
    {
        visit(d, [](FakeDrawingBase* x) {
            if (x)
                x->modified = false;
            return 0;
        });
    }
    uint64_t GetModificationStamp(const CPersistentObjBase* d) const override
    {
        return visit(d, [](FakeDrawingBase* x) { return x ? x->stamp : uint64_t(0); });
    }
    uint64_t NextModificationStamp() override { return ++g_fakeStamp; }
    // The box follows from the value, so tests can predict it: value 5 gives maxX and maxY of 5.
    // Anything but a fake drawing gets the default box.
    AS_DrawingBox GetWorldBBox(const CPersistentObjBase* d) const override
    {
        return visit(d, [](FakeDrawingBase* x) {
            AS_DrawingBox box;
            if (x) {
                box.empty = false;
                box.maxX = box.maxY = x->value;
            }
            return box;
        });
    }
    bool IsVectorDrawing(const CPersistentObjBase* d) const override
    {
        return dynamic_cast<const FakeVectorDrawing*>(d) != nullptr;
    }
    bool IsPivotSet(const CPersistentObjBase* d) const override
    {
        return visit(d, [](FakeDrawingBase* x) { return x && x->pivotSet; });
    }
    // Acts on vector drawings only; for other kinds the call does nothing.
    void SetPivot(CPersistentObjBase* d, double x, double y) override
    {
        if (auto* v = dynamic_cast<FakeVectorDrawing*>(d)) {
            v->pivotX = x;
            v->pivotY = y;
            v->pivotSet = true;
        }
    }
    bool IsBitmapDrawing(const CPersistentObjBase* d) const override
    {
        return dynamic_cast<const FakeBitmapDrawing*>(d) != nullptr;
    }
    bool HasBitmapPayload(const CPersistentObjBase* d) const override
    {
        auto* b = dynamic_cast<const FakeBitmapDrawing*>(d);
        return b && b->payload;
    }
    void EnsureBitmapPayload(CPersistentObjBase* d) override
    {
        if (auto* b = dynamic_cast<FakeBitmapDrawing*>(d))
            b->payload = true;
    }
};

// The bitmap payload's files (the bitmap library is not linked here).
class FakeBitmapFiles : public AS_ProjectServices {
public:
    // The "image" is the value as text.
    bool LoadBitmap(const PL_FileSpec& file, CPersistentObjBase* d) override
    {
        QFile f(file.GetFilePath().ToQString());
        if (!f.open(QIODevice::ReadOnly))
            return false;
        // The cast is unchecked, so d must be a FakeBitmapDrawing. Text that is not a number loads
        // as 0.
        static_cast<FakeBitmapDrawing*>(d)->value = f.readAll().toInt();
        return true;
    }
    bool SaveBitmap(const PL_FileSpec& file, CPersistentObjBase* d) override
    {
        // Counted before the failure switch is looked at, so refused saves are included in the
        // total.
        ++bitmapSaves;
        if (failSaves)
            return false;
        QFile f(file.GetFilePath().ToQString());
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(QByteArray::number(static_cast<FakeBitmapDrawing*>(d)->value));
        return true;
    }
    bool UpdateBitmapPath(const PL_FileSpec&, CPersistentObjBase*, bool) override
    {
        ++pathUpdates;
        return true;
    }

    int bitmapSaves = 0;
    int pathUpdates = 0;
    bool failSaves = false;
};

// Installs the fake services, a fake element peg factory, the core
// configuration and a recording message handler for one test.
class DrawingEnvironment {
public:
    // The setter receives the address of messages, which is declared before m_messages and is
    // therefore built first and destroyed last.
    DrawingEnvironment() : m_messages(&messages)
    {
        // The product's extensions, as the application's configuration sets them.
        auto& strings = UT_Config<UT_ConfigCore>::_stringConfigs;
        strings[UT_ConfigCore::kString6_DrawingExtension] = UT_String("vzd");
        strings[UT_ConfigCore::kString7_PageExtension] = UT_String("tpo");
        AS_DrawingObjServices::Set(&services);
        AS_ProjectServices::Set(&bitmaps);
    }
    ~DrawingEnvironment()
    {
        // The globals point at members of this object, so they are cleared before those members
        // are destroyed.
        AS_DrawingObjServices::Set(nullptr);
        AS_ProjectServices::Set(nullptr);
    }

    FakeDrawingServices services;
    FakeBitmapFiles bitmaps;
    FakePegFactory pegs;
    UT_RecordingMessageHandler messages;

private:
    UT_MsgHandlerSetter m_messages;
};

// Cells written as letters: '.' is an empty cell, 'A' is drawing id 1,
// 'B' 2 and so on.
inline void SetCells(AS_DrawingLevelObj& level, const std::string& cells)
{
    // For "A.B" this makes three cells, sets ids 1 and 2 in cells 0 and 2, and leaves cell 1
    // untouched.
    level.CreateCells(0, false, static_cast<int>(cells.size()));
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i] != '.')
            level.SetCellDrawingId(DopeSheetDrawingId(cells[i] - 'A' + 1), static_cast<unsigned>(i));
}

inline std::string CellsOf(const AS_DrawingLevelObj& level)
{
    std::string out;
    // The reverse of SetCells: id 3 gives 'A' + 3 - 1, which is 'C'. Ids above 26 run past 'Z'
    // into other characters.
    for (const CDopeSheetCellObj& c : level.GetCells())
        out += c.IsEmpty() ? '.' : static_cast<char>('A' + c.GetDrawingId().GetId() - 1);
    return out;
}
