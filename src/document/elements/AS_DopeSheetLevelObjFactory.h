#pragma once
// AS_DopeSheetLevelObjFactory: makes a new element from a kind, a drag level
// descriptor or a file descriptor, and drops the file of a template-library
// entry (an image, a sound or a media clip) into an existing element. It
// holds no data; its one instance is _instance. The project's services make
// their elements through it.
//
// Pegs and cameras belong to the motion model, which sits above the
// document: they are made through an installable maker (none: no peg or
// camera is made). Images become bitmap drawings through the bitmap layer's
// installable template bitmap drop.

#include "core/store/CPersistentObjBase.h"
#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"

class AS_DopeSheetLevelObj;
class AS_DrawingLevelObj;
class DD_DragFileDescriptor;
class DD_DragLevelDescriptor;
class DD_DropMode;
class DD_SharedCellsBankList;
class FX_Base;
class TB_TemplateNode;

// What an element is created with beyond kind, name and id.
class AS_DSLevelInfo {
public:
    virtual ~AS_DSLevelInfo();
};

// An effect element's effect (not owned by the info: the element created
// from it takes it).
class AS_DSEffectLevelInfo : public AS_DSLevelInfo {
public:
    explicit AS_DSEffectLevelInfo(FX_Base* effect) : m_effect(effect) {}
    FX_Base* GetEffect() const { return m_effect; }

private:
    FX_Base* m_effect;
};

// Pegs and cameras, installed by the motion model.
class AS_MotionLevelMaker {
public:
    virtual ~AS_MotionLevelMaker();
    virtual AS_DopeSheetLevelObj* BuildPeg(const UT_String& name, DopeSheetLevelId id, int duration) = 0;
    virtual AS_DopeSheetLevelObj* BuildCamera(const UT_String& name, DopeSheetLevelId id, int duration, int width,
                                              int height) = 0;
};

// Template images into bitmap elements, installed by the bitmap layer.
class AS_TemplateBitmapDrop {
public:
    virtual ~AS_TemplateBitmapDrop();
    // Reads the bytes with the bitmap system (extension names the format);
    // a new bitmap drawing object over the bitmap (the caller owns it), or
    // null when the bytes give no bitmap.
    virtual CPersistentObjBase* CreateBitmapDrawing(const unsigned char* bytes, unsigned long size,
                                                    const UT_String& extension) = 0;
    // The element's drawing drop of one drawing at frame (takes the drawing).
    virtual bool DropDrawing(AS_DrawingLevelObj& level, CPersistentObjBase* drawing, int frame,
                             const DD_DropMode& mode, DD_SharedCellsBankList& banks) = 0;
};

class AS_DopeSheetLevelObjFactory {
public:
    static AS_DopeSheetLevelObjFactory _instance;

    // A new element (the caller owns it) or null. The three values serve
    // pegs (duration) and cameras (duration, 10 when 0; width; height).
    AS_DopeSheetLevelObj* CreateLevel(const AS_DopeSheetLevelType& kind, const UT_String& name,
                                      const DopeSheetLevelId& id, int value1, int value2, int value3) const;
    AS_DopeSheetLevelObj* CreateLevel(const AS_DopeSheetLevelType& kind, const UT_String& name,
                                      const DopeSheetLevelId& id, const AS_DSLevelInfo& info) const;
    AS_DopeSheetLevelObj* CreateLevel(DD_DragLevelDescriptor* descriptor, const UT_String& name,
                                      const DopeSheetLevelId& id) const;
    AS_DopeSheetLevelObj* CreateLevel(const DD_DragFileDescriptor& descriptor, const UT_String& name,
                                      const DopeSheetLevelId& id) const;
    // The kind a descriptor's class stands for; -1 for none.
    static int KindOf(const DD_DragLevelDescriptor* descriptor);
    static int KindOf(const DD_DragFileDescriptor& descriptor);

    bool DropTemplateToLevel(const TB_TemplateNode* node, const DD_DragFileDescriptor& descriptor,
                             AS_DopeSheetLevelObj* level, int frame, const DD_DropMode& mode, unsigned& count,
                             DD_SharedCellsBankList& banks) const;
    bool DropBitmapSequence(const TB_TemplateNode* node, AS_DopeSheetLevelObj* level, int frame,
                            const DD_DropMode& mode, unsigned& count, DD_SharedCellsBankList& banks) const;
    bool DropSoundSequence(const TB_TemplateNode* node, AS_DopeSheetLevelObj* level, int frame,
                           const DD_DropMode& mode, unsigned& count) const;
    bool DropMediaLinkSequence(const TB_TemplateNode* node, AS_DopeSheetLevelObj* level, int frame,
                               const DD_DropMode& mode, unsigned& count) const;

    // Installed makers (not owned; null removes); each returns the previous one.
    static AS_MotionLevelMaker* SetMotionLevelMaker(AS_MotionLevelMaker* maker);
    static AS_TemplateBitmapDrop* SetTemplateBitmapDrop(AS_TemplateBitmapDrop* drop);
};
