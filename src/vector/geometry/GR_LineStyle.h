#pragma once
// How a stroke itself is drawn, apart from the fills on its two sides.

#include "document/colour/CM_ColorDefs.h"

#include <cstdint>

class GR_LineStyle {
public:
    enum LineType : uint8_t {
        NoLine = 0,       // the stroke only separates two regions
        CuttingLine = 1,  // made by the cutter, cleaned up at the end of a batch
        ThinLine = 2,     // a line without width
        Hairline = 3,     // one device pixel wide
        ThickLine = 4     // a line with a thickness
    };

    GR_LineStyle();
    GR_LineStyle(LineType type, const CM_ColorId_t& colorId, float thickness, bool lineFlag);
    GR_LineStyle(const GR_LineStyle&) = default;
    GR_LineStyle& operator=(const GR_LineStyle&) = default;

    LineType GetLineType() const { return m_type; }
    void SetLineType(LineType type) { m_type = type; }
    const CM_ColorId_t& GetColorID() const { return m_colorId; }
    void SetColorID(const CM_ColorId_t& id) { m_colorId = id; }
    // The thickness counts for type 4 lines only; 0 otherwise.
    float GetThickness() const;
    // The stored thickness whatever the type.
    float GetRawThickness() const { return m_thickness; }
    void SetThickness(float thickness);
    bool GetLineFlag() const { return m_lineFlag; }
    void SetLineFlag(bool flag) { m_lineFlag = flag; }
    bool IsLine() const;

    bool operator==(const GR_LineStyle& o) const;
    bool operator!=(const GR_LineStyle& o) const { return !(*this == o); }

    // Thickness rule shared with the record reader: negative becomes 0; 0 < t ≤ 0.5
    // becomes 0 with a thin line; 0.5 < t < 1 becomes 1.
    static void NormalizeThickness(LineType& type, float& thickness);

private:
    LineType m_type = NoLine;
    float m_thickness = 0.0f;
    CM_ColorId_t m_colorId = CM_ColorId_t(0);
    bool m_lineFlag = true;
};
