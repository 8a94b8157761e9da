#pragma once
// The font-property channel: the properties the font panel and the text
// tools share (the record), the update that tells which of them changed, and
// the one global observable holding the current record. The panel writes one
// field and notifies its kind (flag set); the text tools fill the whole record
// from the text they edit and notify kind 0 (flag clear). An observer never
// hears its own notifications: the sender is skipped.

#include "core/strings/UT_String.h"
#include "document/colour/CM_ColorDefs.h"
#include "document/project/OB_Observable.h"

#include <QColor>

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
    // The text layer's own properties: the font by number, the script
    // (0 normal, 1 subscript, 2 superscript), kerning and the paragraph.
    unsigned m_font = 0;
    int32_t m_script = 0;
    int32_t m_kerningAmount = 0;
    bool m_kerning = true;
    int32_t m_indent = 0;
    int32_t m_lineSpacing = 0;
    int32_t m_leftMargin = 0;
    int32_t m_rightMargin = 0;
    // Invalid until a colour is chosen.
    QColor m_outlineColour;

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
    // Which property one update is about, as the text tools read it.
    enum Kind : int {
        kAllProperties = 0,
        kFont = 1,
        kFontSize = 2,
        kBold = 3,
        kItalic = 4,
        kScript = 5,
        kAlign = 6,
        kOutlineColour = 7,
        kFillColor = 8,
        kIndent = 9,
        kLineSpacing = 10,
        kLeftMargin = 11,
        kRightMargin = 12,
        kKerningAmount = 13,
        kKerningOn = 14,
        kRefresh = 15,
    };

    OB_FontPropUpdateData() = default;
    OB_FontPropUpdateData(int kind, bool record) : m_kind(kind), m_record(record) {}

    uint32_t m_changed = kAll;
    OB_FontProperties m_properties;
    int m_kind = kAllProperties;
    // Set when the change comes from the font panel (it is then one undo step
    // where the property allows it); clear when the text tools refresh the record.
    bool m_record = true;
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
    void SetFontProperties(const OB_FontProperties& properties) { m_properties = properties; }
    // Tells every observer but sender that field kind of the current record
    // changed; the update carries the record as it is.
    void NotifyField(FUI_FontPropObserverInterface* sender, int kind, bool fromPanel = true)
    {
        OB_FontPropUpdateData data(kind, fromPanel);
        data.m_properties = m_properties;
        UpdateAllObserver(sender, data);
    }
    // Takes the properties of the update (a refresh carries none), then
    // tells every observer but sender.
    void UpdateAllObserver(FUI_FontPropObserverInterface* sender, const OB_FontPropUpdateData& data) override
    {
        if (data.m_kind != OB_FontPropUpdateData::kRefresh)
            m_properties = data.m_properties;
        OB_Observable::UpdateAllObserver(sender, data);
    }

private:
    OB_FontProperties m_properties;
};

// The one observable of the program.
FUI_GlobalFontPropObservable& FUI_GlobalFontPropObservableInstance();
