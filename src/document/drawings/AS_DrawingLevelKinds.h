#pragma once
// The three element kinds that expose drawings, each a drawing element on a
// common drawing part of its own kind:
//
//   kind  element (id)                     common part (id)                    files
//   0     AS_VectorGraphicLevelObj (3)     AS_CommonVectorDrawingLevel (6)     Drawing/<name>.vzd
//   1     AS_BitmapLevelObj (13)           AS_CommonBitmapDrawingLevel (16)    Bitmap/<name>.tga
//   9     AS_PageLevelObj (22)             AS_CommonPageLevel (23)             Page/<name>.tpo
//
// (the vector and page extensions come from the core configuration). The
// drawing objects are made through the type registry (vector drawing 202,
// bitmap drawing 203, page 206). Clones share the common part, and so every
// drawing; duplicates get a new common part with copies of the drawings.

#include "document/drawings/AS_DrawingLevelObj.h"

class AS_CommonVectorDrawingLevel : public AS_CommonDrawingLevel {
public:
    AS_CommonVectorDrawingLevel() = default;
    AS_CommonVectorDrawingLevel(const UT_String& name, const AS_CommonLevelId& id) : AS_CommonDrawingLevel(name, id) {}
    UT_String GetExtension() const override;
    UT_String GetSubDir() const override { return UT_String("Drawing"); }
    CPersistentObjBase* Create() override;
    bool FileExists(const UT_String& name) override;
    void Load(CPersistentObjBase* drawing, const UT_String& name) override;
    bool Save(CPersistentObjBase* drawing, const UT_String& name, const AS_DopeSheetId& scene) override;
    bool DeleteDrawingFiles(const UT_String& name) override;
    // Vector drawings keep no cache path.
    bool UpdateCachePath(CPersistentObjBase*, const UT_String&, bool) override { return false; }
    using AS_CommonDrawingLevel::Load;
};

class AS_CommonBitmapDrawingLevel : public AS_CommonDrawingLevel {
public:
    AS_CommonBitmapDrawingLevel() = default;
    AS_CommonBitmapDrawingLevel(const UT_String& name, const AS_CommonLevelId& id) : AS_CommonDrawingLevel(name, id) {}
    UT_String GetExtension() const override { return UT_String("tga"); }
    UT_String GetSubDir() const override { return UT_String("Bitmap"); }
    CPersistentObjBase* Create() override;
    bool FileExists(const UT_String& name) override;
    // Only bitmap drawings; one without payload gets an empty one first.
    void Load(CPersistentObjBase* drawing, const UT_String& name) override;
    // Writes nothing (false) for a drawing without payload.
    bool Save(CPersistentObjBase* drawing, const UT_String& name, const AS_DopeSheetId& scene) override;
    // Queues the deletion of the cached file.
    bool DeleteDrawingFiles(const UT_String& name) override;
    // Writes the image when its file is missing, else re-points the cache.
    bool UpdateCachePath(CPersistentObjBase* drawing, const UT_String& name, bool flag) override;
    using AS_CommonDrawingLevel::Load;
};

class AS_CommonPageLevel : public AS_CommonDrawingLevel {
public:
    AS_CommonPageLevel() = default;
    AS_CommonPageLevel(const UT_String& name, const AS_CommonLevelId& id) : AS_CommonDrawingLevel(name, id) {}
    UT_String GetExtension() const override;
    UT_String GetSubDir() const override { return UT_String("Page"); }
    CPersistentObjBase* Create() override;
    bool FileExists(const UT_String& name) override;
    void Load(CPersistentObjBase* drawing, const UT_String& name) override;
    bool Save(CPersistentObjBase* drawing, const UT_String& name, const AS_DopeSheetId& scene) override;
    bool DeleteDrawingFiles(const UT_String& name) override;
    bool UpdateCachePath(CPersistentObjBase*, const UT_String&, bool) override { return false; }
    using AS_CommonDrawingLevel::Load;
};

class AS_VectorGraphicLevelObj : public AS_DrawingLevelObj {
public:
    AS_VectorGraphicLevelObj();
    AS_VectorGraphicLevelObj(const DopeSheetLevelId& id, AS_CommonDrawingLevel* common);
    AS_VectorGraphicLevelObj(const DopeSheetLevelId& id, AS_CommonDrawingLevel* common, AS_CommonPegLevelBase* peg);
    static AS_VectorGraphicLevelObj* BuildLevel(const UT_String& name, const DopeSheetLevelId& id);
    AS_ClonableLevel* Clone(const DopeSheetLevelId& id, bool withCells) override;
    AS_ClonableLevel* Duplicate(const UT_String& name, DopeSheetLevelId id, bool withContent) override;
    bool IsClonable() const override { return true; }
    bool IsDuplicatable() const override { return true; }
    bool CanBuildDisplayList() const override { return true; }
    // A vector drawing whose pivot is unset takes the element's rotation pivot.
    void CopyPivotToDrawing(CPersistentObjBase* drawing) override;
};

class AS_BitmapLevelObj : public AS_DrawingLevelObj {
public:
    AS_BitmapLevelObj();
    AS_BitmapLevelObj(const DopeSheetLevelId& id, AS_CommonDrawingLevel* common);
    AS_BitmapLevelObj(const DopeSheetLevelId& id, AS_CommonDrawingLevel* common, AS_CommonPegLevelBase* peg);
    static AS_BitmapLevelObj* BuildLevel(const UT_String& name, const DopeSheetLevelId& id);
    AS_ClonableLevel* Clone(const DopeSheetLevelId& id, bool withCells) override;
    AS_ClonableLevel* Duplicate(const UT_String& name, DopeSheetLevelId id, bool withContent) override;
    bool IsClonable() const override { return true; }
    bool IsDuplicatable() const override { return true; }
    bool CanBuildDisplayList() const override { return false; }
};

class AS_PageLevelObj : public AS_DrawingLevelObj {
public:
    AS_PageLevelObj();
    AS_PageLevelObj(const DopeSheetLevelId& id, AS_CommonDrawingLevel* common);
    static AS_PageLevelObj* BuildLevel(const UT_String& name, const DopeSheetLevelId& id);
    // Clones and duplicates of pages get a default element peg.
    AS_ClonableLevel* Clone(const DopeSheetLevelId& id, bool withCells) override;
    AS_ClonableLevel* Duplicate(const UT_String& name, DopeSheetLevelId id, bool withContent) override;
    bool IsClonable() const override { return true; }
    bool IsDuplicatable() const override { return true; }
    bool CanBuildDisplayList() const override { return false; }
};
