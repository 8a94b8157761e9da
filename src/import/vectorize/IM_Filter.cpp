/*
 * Builds four fixed 3×3 kernels once, in the IM_Filter constructor, and hands them out by kind.
 * The IM_Filter owns the kernels and deletes them in its destructor, so a pointer from GetFilter
 * must not outlive it or be deleted by the caller.
 */
#include "import/vectorize/IM_Filter.h"

#include <algorithm>
#include <new>

IM_FilterContainer::IM_FilterContainer(eFilter kind, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // The trailing parentheses zero the weights, so a kernel that is never Set holds zeros.
    m_values.reset(new (std::nothrow) float[static_cast<size_t>(width) * static_cast<size_t>(height)]());
    if (!m_values)
        return;
    // Size and kind are stored only once the array exists, so a failed allocation never leaves a
    // size without weights.
    m_width = width;
    m_height = height;
    m_kind = kind;
}

IM_FilterContainer::~IM_FilterContainer() = default;

// Expects width × height floats, row after row: nine for a 3×3 kernel. Null changes nothing.
void IM_FilterContainer::Set(const float* values)
{
    if (values && m_values)
        std::copy(values, values + static_cast<size_t>(m_width) * static_cast<size_t>(m_height), m_values.get());
}

IM_Filter::IM_Filter()
{
    createFilters();
    m_cursor = m_filters.begin();
}

IM_Filter::~IM_Filter()
{
    for (IM_FilterContainer* filter : m_filters)
        delete filter;
}

void IM_Filter::createFilters()
{
    // Single-precision values as written; the sums are formed in that
    // precision too, so white through the mean of nine gives 254.
    const float ninth = 0.11111111f;
    const float mean9[9] = {ninth, ninth, ninth, ninth, ninth, ninth, ninth, ninth, ninth};
    const float mean5[9] = {0.0f, 0.2f, 0.0f, 0.2f, 0.2f, 0.2f, 0.0f, 0.2f, 0.0f};
    // The weights add up to 1, so flat areas keep their grey: 5 × 100 − 4 × 100 = 100.
    const float highPass[9] = {0.0f, -1.0f, 0.0f, -1.0f, 5.0f, -1.0f, 0.0f, -1.0f, 0.0f};
    const float e = -0.8888889f, c = 4.111111f;
    const float sharpening[9] = {ninth, e, ninth, e, c, e, ninth, e, ninth};
    const std::pair<IM_FilterContainer::eFilter, const float*> kernels[] = {
        {IM_FilterContainer::eMean9, mean9},
        {IM_FilterContainer::eMean5, mean5},
        {IM_FilterContainer::eHighPass, highPass},
        {IM_FilterContainer::eSharpening, sharpening},
    };
    for (const auto& [kind, values] : kernels) {
        auto* filter = new IM_FilterContainer(kind, 3, 3);
        filter->Set(values);
        m_filters.push_back(filter);
    }
}

// Linear search that moves the shared m_cursor, leaving it on the match, or at the end when the
// kind is absent.
IM_FilterContainer* IM_Filter::GetFilter(IM_FilterContainer::eFilter kind)
{
    if (kind == IM_FilterContainer::eNoFilter)
        return nullptr;
    for (m_cursor = m_filters.begin(); m_cursor != m_filters.end(); ++m_cursor)
        if ((*m_cursor)->GetKind() == kind)
            return *m_cursor;
    return nullptr;
}

std::list<IM_FilterContainer::eFilter> IM_Filter::GetKinds() const
{
    std::list<IM_FilterContainer::eFilter> kinds;
    for (const IM_FilterContainer* filter : m_filters)
        kinds.push_back(filter->GetKind());
    return kinds;
}
