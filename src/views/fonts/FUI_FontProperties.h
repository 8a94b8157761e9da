#pragma once
// The font properties the font panels and the text tool share: the record,
// the update that tells what changed, and the one global observable holding
// the current properties.

#include "core/strings/UT_String.h"
#include "document/colour/CM_ColorDefs.h"
#include "document/project/OB_Observable.h"

#include <cstdint>

struct OB_FontProperties {
    UT_String m_fontName;
    float m_size = 12.0f;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    // 0 left, 1 centre, 2 right, 3 justified.
    int32_t m_alignment = 0;
    CM_ColorId_t m_colorId = CM_ColorId_t(-1);

    bool operator==(const OB_FontProperties&) const = default;
};

struct OB_FontPropUpdateData {
    // What changed, as bits.
    enum : uint32_t {
        kFontName = 0x01,
        kSize = 0x02,
        kStyle = 0x04,
        kAlignment = 0x08,
        kColor = 0x10,
        kAll = 0x1f,
    };
    uint32_t m_changed = kAll;
    OB_FontProperties m_properties;
};

class FUI_FontPropObserverInterface {
public:
    virtual ~FUI_FontPropObserverInterface() = default;
    virtual void OnUpdateFontProperties(const OB_FontPropUpdateData& data) = 0;
};

class FUI_GlobalFontPropObservable
    : public OB_Observable<FUI_FontPropObserverInterface, const OB_FontPropUpdateData,
                           &FUI_FontPropObserverInterface::OnUpdateFontProperties> {
public:
    const OB_FontProperties& GetFontProperties() const { return m_properties; }
    // Takes the properties of the update, then tells every observer but sender.
    void UpdateAllObserver(FUI_FontPropObserverInterface* sender, const OB_FontPropUpdateData& data) override
    {
        m_properties = data.m_properties;
        OB_Observable::UpdateAllObserver(sender, data);
    }

private:
    OB_FontProperties m_properties;
};

// The one observable of the program.
FUI_GlobalFontPropObservable& FUI_GlobalFontPropObservableInstance();
