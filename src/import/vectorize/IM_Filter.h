#pragma once
// The 3×3 kernels a bitmap may pass through before it is thresholded and
// traced: two means that smooth, a high-pass and a sharpening kernel. Each
// kernel sums to 1, so flat areas keep their grey (up to the single-precision
// rounding of the sums, which the vectoriser truncates).

#include <list>
#include <memory>

class IM_FilterContainer {
public:
    // Bit values: the vectoriser's filter flags are made of them.
    enum eFilter : unsigned int {
        eNoFilter = 1,
        eMean5 = 2,
        eMean9 = 4,
        eHighPass = 32,
        eSharpening = 128,
    };

    // width × height values, zero until Set; an allocation that fails leaves
    // a 0 × 0 kernel of kind eNoFilter.
    IM_FilterContainer(eFilter kind, int width, int height);
    IM_FilterContainer(const IM_FilterContainer&) = delete;
    IM_FilterContainer& operator=(const IM_FilterContainer&) = delete;
    virtual ~IM_FilterContainer();

    // Copies width × height values, row by row.
    void Set(const float* values);

    eFilter GetKind() const { return m_kind; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const float* GetValues() const { return m_values.get(); }

private:
    eFilter m_kind = eNoFilter;
    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<float[]> m_values;
};

// The bank of kernels, looked up by kind.
class IM_Filter {
public:
    IM_Filter();
    IM_Filter(const IM_Filter&) = delete;
    IM_Filter& operator=(const IM_Filter&) = delete;
    virtual ~IM_Filter();

    // The first kernel of the kind; null for eNoFilter and unknown kinds.
    IM_FilterContainer* GetFilter(IM_FilterContainer::eFilter kind);
    // The kinds in bank order.
    std::list<IM_FilterContainer::eFilter> GetKinds() const;

private:
    void createFilters();

    std::list<IM_FilterContainer*> m_filters;
    std::list<IM_FilterContainer*>::iterator m_cursor;
};
