#pragma once
// Helpers of the peg, camera and scene-planning tests: scene preferences set
// for one test, hand-built record bytes, a small scene for composition
// orders, a recording message handler.

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/geometry/VS_Matrix.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/elements/AS_DopeSheetLevelObj.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

// Sets the two scene preferences for its lifetime.
class ScenePrefs {
public:
    ScenePrefs(bool linear, bool constant)
    {
        PR_Preferences* p = PR_Preferences::GetInstance();
        m_linear = p->m_useLinearSpline;
        m_constant = p->m_createConstantKeyFrame;
        p->m_useLinearSpline = linear;
        p->m_createConstantKeyFrame = constant;
    }
    ~ScenePrefs()
    {
        PR_Preferences* p = PR_Preferences::GetInstance();
        p->m_useLinearSpline = m_linear;
        p->m_createConstantKeyFrame = m_constant;
    }

private:
    bool m_linear, m_constant;
};

// Little-endian record bytes written by hand.
class ByteBuilder {
public:
    ByteBuilder& i32(int32_t v) { return raw(&v, 4); }
    ByteBuilder& i16(int16_t v) { return raw(&v, 2); }
    ByteBuilder& f32(float v) { return raw(&v, 4); }
    ByteBuilder& f64(double v) { return raw(&v, 8); }
    ByteBuilder& b(bool v)
    {
        bytes.push_back(v ? 1 : 0);
        return *this;
    }
    // int32 count of UTF-16 units, then the units (ASCII here).
    ByteBuilder& str(const char* s)
    {
        i32(static_cast<int32_t>(std::strlen(s)));
        for (const char* c = s; *c; ++c)
            i16(static_cast<int16_t>(*c));
        return *this;
    }
    ByteBuilder& append(const std::vector<unsigned char>& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    ByteBuilder& raw(const void* p, size_t n)
    {
        const auto* c = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), c, c + n);
        return *this;
    }
    std::vector<unsigned char> bytes;
};

inline std::vector<unsigned char> FileBytes(const DB_MemFile& f)
{
    return std::vector<unsigned char>(f.GetBuffer(), f.GetBuffer() + f.GetLength());
}

// The tagged record of an object as a store of the version writes it.
inline std::vector<unsigned char> TaggedBytes(const CPersistentObjBase& object, int version)
{
    DB_MemFile file;
    CPersistentStore out(&file, true);
    out.SetFileVersion(version);
    EXPECT_TRUE(out.StoreObject(&object));
    return FileBytes(file);
}

// A scene holding levels (not owned) by id.
class TestScene : public AS_CompositionOrderScene {
public:
    AS_DopeSheetLevelObj* GetLevelPtr(const DopeSheetLevelId& id) const override
    {
        auto it = levels.find(id.GetId());
        return it == levels.end() ? nullptr : it->second;
    }
    bool IsBackgroundExtensionLevel(const DopeSheetLevelId&) const override { return false; }
    std::map<int, AS_DopeSheetLevelObj*> levels;
};

// Records every message for its lifetime.
class RecordedMessages {
public:
    RecordedMessages() : m_setter(&handler) {}
    UT_RecordingMessageHandler handler;

private:
    UT_MsgHandlerSetter m_setter;
};

inline void ExpectMatrixNear(const VS_Matrix& a, const VS_Matrix& b, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

inline VS_Matrix Identity()
{
    VS_Matrix m;
    m.IdentityMatrix();
    return m;
}

class DD_SharedCellsBankList;

// Pegs and cameras never touch the shared cells bank of a drop; the class
// belongs to the drag payload utilities, so the tests pass a stand-in.
inline DD_SharedCellsBankList& UnusedBank()
{
    alignas(16) static unsigned char storage[16];
    return *reinterpret_cast<DD_SharedCellsBankList*>(storage);
}
