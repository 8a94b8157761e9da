#pragma once
// The palette channel: what changed in a palette list, and the interface of
// those who follow it (the colour panels). The palette list is the
// observable; the palette and colour commands send through it. Also the
// colour-editor channel, through which colour editors follow each other.

#include "document/colour/CM_ColorDefs.h"
#include "document/project/OB_Observable.h"

struct CM_PaletteListData {
    enum PaletteListNotif_t : int32_t {
        ColorMoved = 0,        // position: the row the colour moved from
        ColorRenamed = 1,      // second id: the colour
        ColorEdited = 2,       // second id: the colour
        ColorRemoved = 3,      // second id: the colour
        CorrectionRemoved = 4, // second id: the corrected colour
        PaletteRenamed = 5,
        PalettesChanged = 6,
        ColorAdded = 7,
        PaletteAdded = 8,
        PaletteRemoving = 9,
        PaletteRemoved = 10,
        StyleRenamed = 11,
        StyleRemoved = 12,
        StyleChanged = 13,
        PaletteTinted = 14,
        // The meanings the palette commands send them with.
        PaletteReplaced = PalettesChanged,   // a palette replaced by its snapshot
        PaletteColorsChanged = ColorAdded,   // a palette's colours changed
    };

    // Both ids fresh; kind and position left for the sender.
    CM_PaletteListData() = default;
    // The kind and the first id (the palette); the second id fresh.
    CM_PaletteListData(PaletteListNotif_t kind, const CM_ColorId_t& first) : m_kind(kind), m_firstId(first) {}

    int m_position = 0;
    PaletteListNotif_t m_kind = ColorMoved;
    CM_ColorId_t m_secondId;
    CM_ColorId_t m_firstId; // the palette
};

class CM_PaletteListObserverInterface {
public:
    virtual void OnUpdatePaletteList(const CM_PaletteListData& data) = 0;

protected:
    ~CM_PaletteListObserverInterface() = default;
};

// The colour-editor channel: a colour being edited in one editor, for the
// other editors showing it. The colour panels fill and read it.
struct CM_ColorUpdateData {
    CM_ColorId_t m_paletteId;
    CM_ColorId_t m_colorId;
    CM_StyleId m_styleId;
};

class CM_ColorEditorObserverInterface {
public:
    virtual void OnUpdateColorEditor(const CM_ColorUpdateData& data) = 0;

protected:
    ~CM_ColorEditorObserverInterface() = default;
};

using CM_ColorEditorObservable = OB_Observable<CM_ColorEditorObserverInterface, const CM_ColorUpdateData,
                                               &CM_ColorEditorObserverInterface::OnUpdateColorEditor>;

// The one colour-editor channel of the program.
extern CM_ColorEditorObservable CM_GlobalColorEditorObservable;
