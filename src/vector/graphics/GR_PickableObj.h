#pragma once
// The small records that name what a picking pass drew: renderers make one per
// stroke, contour, text layer or page element and hand it to the picking
// transform; tools read back the object under the pointer and cast it to the
// record kind they handle. The pointers inside are not owned.

class GR_VectorStroke;
class GR_Layer;
class GR_Contour;
class GR_TextLayer;
class GR_PageElementObj;

class GR_PickableObj {
public:
    GR_PickableObj() = default;
    GR_PickableObj(const GR_PickableObj&) = default;
    GR_PickableObj& operator=(const GR_PickableObj&) = default;
    virtual ~GR_PickableObj() = default;
};

class GR_ManipulableObj : public GR_PickableObj {
};

class GR_StyledStrokeData : public GR_ManipulableObj {
public:
    GR_StyledStrokeData(GR_VectorStroke* stroke, GR_Layer* layer) : m_stroke(stroke), m_layer(layer) {}
    GR_VectorStroke* m_stroke;
    GR_Layer* m_layer;
};

class GR_SolidContourData : public GR_ManipulableObj {
public:
    GR_SolidContourData(GR_Contour* contour, GR_Layer* layer) : m_contour(contour), m_layer(layer) {}
    GR_Contour* m_contour;
    GR_Layer* m_layer;
};

class GR_TextLayerData : public GR_ManipulableObj {
public:
    explicit GR_TextLayerData(GR_TextLayer* layer) : m_textLayer(layer) {}
    GR_TextLayer* m_textLayer;
};

class GR_PageElementData : public GR_ManipulableObj {
public:
    explicit GR_PageElementData(GR_PageElementObj* element) : m_element(element) {}
    GR_PageElementObj* m_element;
};

// A tool's own record holding one value (a point, a pair of points, a handle).
template <class T>
class GR_AnchorData : public GR_ManipulableObj {
public:
    explicit GR_AnchorData(const T& value) : m_value(value) {}
    T m_value;
};
