#pragma once
// The small id types of the document model. Each holds one signed 32-bit
// value, -1 for none, is ordered by that value and is stored as an int32.
//
//   DopeSheetLevelId    an element (level) within a scene
//   DopeSheetDrawingId  a drawing within a drawing element
//   AS_CommonLevelId    the common part shared by the clones of an element
//
// AS_DopeSheetLevelType is the element kind (see the table below).

#include "core/base/AS_DopeSheetId.h"

#include <compare>
#include <cstdint>

class CPersistentStore;

template <class Tag>
class AS_IntId {
public:
    constexpr AS_IntId() = default;
    constexpr AS_IntId(int32_t value) : m_id(value) {}

    constexpr int32_t GetId() const { return m_id; }
    constexpr void SetId(int32_t value) { m_id = value; }
    constexpr bool IsValid() const { return m_id != -1; }

    friend constexpr bool operator==(AS_IntId a, AS_IntId b) { return a.m_id == b.m_id; }
    friend constexpr auto operator<=>(AS_IntId a, AS_IntId b) { return a.m_id <=> b.m_id; }

private:
    int32_t m_id = -1;
};

struct AS_LevelIdTag;
struct AS_DrawingIdTag;
struct AS_CommonLevelIdTag;

using DopeSheetLevelId = AS_IntId<AS_LevelIdTag>;
using DopeSheetDrawingId = AS_IntId<AS_DrawingIdTag>;
using AS_CommonLevelId = AS_IntId<AS_CommonLevelIdTag>;

CPersistentStore& operator<<(CPersistentStore& store, const DopeSheetLevelId& id);
CPersistentStore& operator>>(CPersistentStore& store, DopeSheetLevelId& id);
CPersistentStore& operator<<(CPersistentStore& store, const DopeSheetDrawingId& id);
CPersistentStore& operator>>(CPersistentStore& store, DopeSheetDrawingId& id);
CPersistentStore& operator<<(CPersistentStore& store, const AS_CommonLevelId& id);
CPersistentStore& operator>>(CPersistentStore& store, AS_CommonLevelId& id);

// The element kind. 6 is not used by any class.
class AS_DopeSheetLevelType {
public:
    enum Kind : int32_t {
        kVectorDrawing = 0,
        kBitmap = 1,
        kSound = 2,
        kPeg = 3,
        kCamera = 4,
        kMediaLink = 5,
        kUnused6 = 6,
        kEffect = 7,
        kParamGroup = 8,
        kPage = 9
    };

    constexpr AS_DopeSheetLevelType() = default;
    constexpr AS_DopeSheetLevelType(int32_t kind) : m_kind(kind) {}
    constexpr int32_t Get() const { return m_kind; }
    constexpr operator int32_t() const { return m_kind; }

private:
    int32_t m_kind = kVectorDrawing;
};

// Old files only: the kind as an int32.
CPersistentStore& operator>>(CPersistentStore& store, AS_DopeSheetLevelType& kind);

// The drawing element kinds (vector, bitmap and page elements).
constexpr bool AS_IsDrawingLevelKind(int32_t kind)
{
    return kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kBitmap ||
           kind == AS_DopeSheetLevelType::kPage;
}
