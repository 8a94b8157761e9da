#pragma once
// Effect elements (kind 7): an effect applied to the elements under the
// element in the composition order. Clones share an AS_CommonEffect, which
// owns the effect and the duration of its animation; each element has its
// own start frame and extended range (the animation repeats over it).
//
// Records:
//   AS_CommonEffect (19): the common level record, effect duration (int32),
//     the effect (tagged; anything but an effect raises DB_Exception and the
//     part keeps its effect).
//   AS_EffectLevel (18): the clonable element record, start frame (int32),
//     extended range (int32). A common part that is not an AS_CommonEffect
//     raises DB_Exception.

#include "document/elements/AS_ClonableLevel.h"
#include "document/elements/AS_CommonLevel.h"

#include <memory>

class DD_DragDataStore;
class FX_Base;

class AS_CommonEffect : public AS_CommonLevel {
public:
    AS_CommonEffect();
    // Takes ownership of effect.
    AS_CommonEffect(const UT_String& name, const AS_CommonLevelId& id, FX_Base* effect);
    ~AS_CommonEffect() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    FX_Base* GetEffect() const { return m_effect.get(); }
    int GetEffectDuration() const { return m_duration; }
    void SetEffectDuration(int duration) { m_duration = duration; }
    // False without an effect, else the effect's answers.
    bool IsEffectDynamic() const;
    bool IsKeyFrame(int frame) const;

    // The part of the record after the common level record.
    void PropertyStore(CPersistentStore& store) const;
    void PropertyLoad(CPersistentStore& store);
    // The common level record and the property part, into and out of the
    // box's inner store.
    void CreateLevelProperties(DD_DragDataStore* store) const;
    void DropLevelProperties(DD_DragDataStore* store);

private:
    int32_t m_duration = 20;
    std::unique_ptr<FX_Base> m_effect;
};

class AS_EffectLevel : public AS_ClonableLevel {
public:
    AS_EffectLevel();
    AS_EffectLevel(AS_CommonEffect* common, const DopeSheetLevelId& id);
    ~AS_EffectLevel() override;

    // A new common effect (name, common id of the element id's number, the
    // effect) and a new element over it. Takes ownership of effect.
    static AS_EffectLevel* BuildLevel(const UT_String& name, const DopeSheetLevelId& id, FX_Base* effect);

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    void StoreWithoutCommon(CPersistentStore& store) const override;
    void LoadWithoutCommon(CPersistentStore& store) override;

    UT_String GetLevelName() const override;
    // "effect name-decorated element name".
    UT_String GetDecoratedLevelName() const override;
    void ClearModifiedFlag(bool) override {}
    long Range() const override;
    long FirstFrame() const override;
    long LastFrame() const override;
    AS_ClonableLevel* Clone(const DopeSheetLevelId& id, bool withFiles) override;
    bool IsClonable() const override;
    // Only a drop shadow may be chosen as a parent.
    bool CanBeSelectedParent() override;

    CPersistentObjBase* CreateSequence(long from, long to, DB_RegisterObjList& shared, const DD_DragMode& mode,
                                       const AS_DopeSheetId& sceneId, DD_DragBmpList* bitmaps) override;
    bool DropSequence(long frame, long count, CPersistentObjBase& data, const DD_DropMode& mode,
                      DD_SharedCellsBankList& bank, DB_RegisterObjList& shared, bool flag,
                      const AS_DopeSheetId& sceneId, AS_SPCompositionOrder& order, CAnimationSetObj* project,
                      UT_ComplexCommand* command, std::set<UT_String>& warnings) override;
    DD_DragDataStore* CreateLevelProperties() override;
    void DropProperties(DD_DragDataStore* store, bool replace) override;

    AS_CommonEffect* GetCommonEffect() const;
    FX_Base* GetEffect() const;
    bool HasParameters() const;
    bool IsEffectDynamic() const;
    // frame relative to the start frame.
    bool IsKeyFrame(int frame) const;

    int GetStartFrame() const { return m_startFrame; }
    void SetStartFrame(int frame) { m_startFrame = frame; }
    int GetExtendedRange() const { return m_extendedRange; }
    // The common effect duration for a dynamic effect, else 0.
    int GetFunctionDuration() const;
    void SetFunctionDuration(int duration);
    // Above the function duration: the extended range; equal: no extended
    // range; below: nothing changes.
    void SetRange(int range);
    // min(frame, range - 1).
    int GetControlledFrameNumber(int frame) const;
    // The effect frame shown at a scene frame (repeating over the extended
    // range).
    int GetEffectiveFrameNumber(const int& frame) const;

private:
    void checkCommon(CPersistentStore& store) const;

    int32_t m_startFrame = 0;
    int32_t m_extendedRange = 0;
};
