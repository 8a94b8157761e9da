/*
 * Reads and writes pens and their list, keeps a brush and an eraser pen in step with the pen being
 * edited, and works out pressure along a stroke. The list owns its pens, so a pointer taken from
 * it lasts only until that pen is removed or the list is destroyed. The manager holds its own
 * copies and publishes the address of the active one as the observable's m_penInForce; updates
 * that reach the manager make it copy from that pen. InitPenStyles has to run first, because it
 * registers the manager and sets the pointer. Pressure samples are appended in stroke order and
 * then looked up by position.
 */
#include "vector/graphics/CPenStyle.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"

#include <algorithm>

VZ_PERSISTENT_TYPE(CPenStyle, 200, "CPenStyle");
VZ_PERSISTENT_TYPE(CPenStyleList, 201, "CPenStyleList");

// ---- pen ---------------------------------------------------------------------

namespace {
// Every stroke's attributes hold a pen: its default name is made once, not
// decoded again for each of a dense drawing's strokes.
const UT_String& DefaultPenName()
{
    static const UT_String name("Pen");
    return name;
}
} // namespace

CPenStyle::CPenStyle() : m_name(DefaultPenName()) {}

CPenStyle::CPenStyle(unsigned minimum, unsigned maximum, unsigned smoothing, PenStyleEnum shape, const UT_String& name)
    : m_minSize(minimum), m_maxSize(maximum), m_name(name), m_shape(shape), m_smoothing(smoothing)
{
}

CPenStyle::~CPenStyle() = default;

// A maximum of 0 stands for a hairline: it gives a thin line of width 1, while a maximum of 12
// gives a thick line of width 12.
GR_LineStyle CPenStyle::GetLineStyle() const
{
    if (m_maxSize != 0)
        return GR_LineStyle(GR_LineStyle::ThickLine, m_colorId, static_cast<float>(m_maxSize), true);
    return GR_LineStyle(GR_LineStyle::ThinLine, m_colorId, 1.0f, true);
}

void CPenStyle::Store(CPersistentStore& s) const
{
    // The field order is the file format and must match Load. The pressure flag is not written, so
    // a loaded pen keeps the flag it had before.
    s << m_minSize << m_maxSize << static_cast<int32_t>(m_shape) << m_colorId << m_name << m_smoothing;
}

void CPenStyle::Load(CPersistentStore& s)
{
    // The first five fields go into locals, so a read that throws among them leaves the pen as it
    // was.
    uint32_t minimum = 0, maximum = 0;
    int32_t shape = 0;
    CM_ColorId_t colour(0);
    UT_String stored;
    s >> minimum >> maximum >> shape >> colour >> stored;
    m_minSize = minimum;
    m_maxSize = maximum;
    m_shape = shape;
    m_colorId = colour;
    // Older records carry the smoothing as the character after a NUL in the
    // name. A NUL that ends the string carries nothing: the smoothing stays.
    const size_t nul = stored.find(static_cast<unsigned short>(0));
    // With "Pen", NUL and a character of code 5, the NUL is at 3 and the size is 5, so the name
    // becomes "Pen" and the smoothing 5. With "Pen" and a final NUL, 3 + 1 equals the size and
    // only the name is cut.
    if (nul == UT_String::npos) {
        m_name = stored;
    } else {
        m_name = UT_String(stored.substr(0, nul));
        if (nul + 1 < stored.size())
            m_smoothing = stored[nul + 1];
    }
    // The separate field is read last and replaces a smoothing found in the name.
    if (s.GetFileVersion() >= 52) {
        uint32_t smoothing = 0;
        s >> smoothing;
        m_smoothing = smoothing;
    }
}

CPersistentStore& operator<<(CPersistentStore& store, const CPenStyle& pen)
{
    pen.Store(store);
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, CPenStyle& pen)
{
    pen.Load(store);
    return store;
}

// ---- pen list ------------------------------------------------------------------

CPenStyleList::~CPenStyleList()
{
    for (CPenStyle* p : m_pens)
        delete p;
}

void CPenStyleList::AddStyle(unsigned minimum, unsigned maximum, unsigned smoothing, CPenStyle::PenStyleEnum shape,
                             const UT_String& name, unsigned index)
{
    CPenStyle* pen = new CPenStyle(minimum, maximum, smoothing, shape, name);
    // An index past the end is clamped, so index 9 in a list of three appends. The list owns the
    // new pen from here on.
    m_pens.insert(m_pens.begin() + std::min<size_t>(index, m_pens.size()), pen);
    m_modified = true;
}

void CPenStyleList::AddPen(const CPenStyle& pen, unsigned index)
{
    // The effective minimum is passed because a new pen has pressure on. A pen of 3 to 12 with
    // pressure off is added as 12 to 12, which draws at the same constant size and is still
    // matched by Find.
    AddStyle(pen.GetEffectiveMinSize(), pen.GetMaxSize(), pen.GetSmoothing(), pen.GetShape(), pen.GetName(), index);
}

void CPenStyleList::RemovePen(unsigned index)
{
    // An index out of range changes nothing, not even the modified flag.
    if (index >= m_pens.size())
        return;
    delete m_pens[index];
    m_pens.erase(m_pens.begin() + index);
    m_modified = true;
}

// Returns End() when no pen matches. Colour and the pressure flag itself are not compared, so pens
// that differ only in colour count as equal.
CPenStyleList::iterator CPenStyleList::Find(const CPenStyle& pen)
{
    return std::find_if(m_pens.begin(), m_pens.end(), [&](const CPenStyle* p) {
        return p->GetEffectiveMinSize() == pen.GetEffectiveMinSize() && p->GetMaxSize() == pen.GetMaxSize() &&
               p->GetName() == pen.GetName() && p->GetShape() == pen.GetShape() &&
               p->GetSmoothing() == pen.GetSmoothing();
    });
}

bool CPenStyleList::CheckNameExist(const UT_String& name) const
{
    // The wanted name is lowered once, outside the search; each pen's name is lowered as it is
    // compared.
    const UT_String wanted = name.lower();
    return std::any_of(m_pens.begin(), m_pens.end(), [&](const CPenStyle* p) { return p->GetName().lower() == wanted; });
}

void CPenStyleList::CreateDefaultPenStyles()
{
    UT_ConfigCore* config = UT_Config<UT_ConfigCore>::GetInstance();
    if (!config)
        return;
    // Size() is evaluated again for each pen, so the defaults land at the end in configuration
    // order. Each one also marks the list modified.
    for (const UT_ConfigCore::PenStyleValues& v : config->GetDefaultPenStyleLst())
        AddPen(CPenStyle(v.value1, v.value2, v.value3, v.penStyle, v.name), Size());
}

void CPenStyleList::Store(CPersistentStore& s) const
{
    s << static_cast<uint32_t>(m_pens.size());
    for (const CPenStyle* p : m_pens)
        s << *p;
}

void CPenStyleList::Load(CPersistentStore& s)
{
    // A pen record holds at least its sizes, shape, colour id and string count.
    const uint32_t count = s.ReadCount(24);
    // The modified flag is left alone, since reading a list is not an edit.
    for (uint32_t i = 0; i < count; ++i) {
        CPenStyle* pen = new CPenStyle;
        // Until push_back the list does not know the pen, so a failed read has to delete it here.
        // Pens read before the failure stay in the list and are freed by its destructor.
        try {
            s >> *pen;
        } catch (...) {
            delete pen;
            throw;
        }
        m_pens.push_back(pen);
    }
}

// ---- observers and the manager ----------------------------------------------------

GR_PenStyleObserverInterface::~GR_PenStyleObserverInterface() = default;

GR_PenStyleObservable& GR_GlobalPenStyleObservable()
{
    static GR_PenStyleObservable observable;
    return observable;
}

GR_PenStyleManager& GR_GlobalPenStyleManager()
{
    // The observable is complete first, so it is destroyed after the manager,
    // whose destructor unregisters from it.
    GR_GlobalPenStyleObservable();
    static GR_PenStyleManager manager;
    return manager;
}

GR_PenStyleManager::GR_PenStyleManager() = default;

GR_PenStyleManager::~GR_PenStyleManager()
{
    // A manager that never ran InitPenStyles is neither an observer nor the source of the pointer.
    // Otherwise both links are cut, because the pen in force may be a member of this object; a
    // pointer to some other pen is left alone.
    if (!m_registered)
        return;
    GR_PenStyleObservable& obs = GR_GlobalPenStyleObservable();
    obs.RemoveObserver(this);
    if (obs.m_penInForce == &m_brush || obs.m_penInForce == &m_eraser)
        obs.m_penInForce = nullptr;
}

// Callers update the mode, m_penInForce and m_current first, so an observer that asks the manager
// during the call already sees the new pen. Only the first flag varies; the other three keep their
// default of true.
void GR_PenStyleManager::notify(int32_t kind, bool firstFlag)
{
    OB_PenStyleUpdateData data;
    data.kind = kind;
    data.flags[0] = firstFlag;
    data.value1 = 0;
    data.value2 = 1;
    GR_GlobalPenStyleObservable().UpdateAllObserver(this, data);
}

void GR_PenStyleManager::InitPenStyles()
{
    GR_PenStyleObservable& obs = GR_GlobalPenStyleObservable();
    // Initialisation may run many times, but the manager must be registered only once.
    if (!m_registered) {
        obs.AddObserver(this);
        m_registered = true;
    }
    m_brush.SetMaxSize(12);
    m_brush.SetMinSize(3);
    m_brush.SetSmoothing(2);
    // The copy comes after the sizes and smoothing are set, so both pens start with 3, 12 and 2.
    // The brush's name, shape, colour and pressure are not reset, and the eraser takes them over
    // too.
    m_eraser = m_brush;
    obs.m_penInForce = &m_brush;
    m_current = m_brush;
    m_brushFollows = true;
    m_eraserFollows = true;
    m_brushMode = true;
    notify(OB_PenStyleUpdateData::PenChosen, true);
}

void GR_PenStyleManager::switchToBrushStyle()
{
    // Switching to the mode already active returns early, so observers are not told of a change
    // that did not happen.
    if (m_brushMode)
        return;
    m_brushMode = true;
    GR_GlobalPenStyleObservable().m_penInForce = &m_brush;
    m_current = m_brush;
    notify(OB_PenStyleUpdateData::BrushEraserSwitch, false);
}

void GR_PenStyleManager::switchToEraserStyle()
{
    if (!m_brushMode)
        return;
    m_brushMode = false;
    GR_GlobalPenStyleObservable().m_penInForce = &m_eraser;
    m_current = m_eraser;
    notify(OB_PenStyleUpdateData::BrushEraserSwitch, false);
}

// A pen is recognised by name alone. After InitPenStyles brush and eraser share a name, so one pen
// can match both.
bool GR_PenStyleManager::isBrushPenStyle(const CPenStyle& pen) const { return pen.GetName() == m_brush.GetName(); }

bool GR_PenStyleManager::isEraserPenStyle(const CPenStyle& pen) const { return pen.GetName() == m_eraser.GetName(); }

// The role whose pen is gone takes over the other role's pen. When the name matches both, only the
// brush is reassigned.
void GR_PenStyleManager::styleWasDelete(const CPenStyle& pen)
{
    if (isBrushPenStyle(pen))
        m_brush = m_eraser;
    else if (isEraserPenStyle(pen))
        m_eraser = m_brush;
}

void GR_PenStyleManager::OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data)
{
    // The pen in force may be one of the manager's own pens or one held elsewhere, hence the tests
    // against &m_brush and &m_eraser before copying. While it is null only m_current is refreshed.
    CPenStyle* p = GR_GlobalPenStyleObservable().m_penInForce;
    if (p) {
        switch (data.kind) {
        case OB_PenStyleUpdateData::PenColourChanged:
            // Colour goes to both pens whatever the follow flags say, so brush and eraser share
            // one colour.
            m_brush.SetColorID(p->GetColorID());
            m_eraser.SetColorID(p->GetColorID());
            break;
        case OB_PenStyleUpdateData::PenRenamed:
            // The flags date from the last update that compared names. They cannot be worked out
            // again here, because the pen already has its new name and would no longer match the
            // old one.
            if (m_brushFollows && p != &m_brush)
                m_brush.SetName(p->GetName());
            if (m_eraserFollows && p != &m_eraser)
                m_eraser.SetName(p->GetName());
            break;
        case OB_PenStyleUpdateData::PenChosen:
        case OB_PenStyleUpdateData::SelectionPen:
        case OB_PenStyleUpdateData::BrushEraserSwitch:
        case OB_PenStyleUpdateData::PressureToggled:
            // Both flags are settled before either pen is overwritten. If the pen in force is
            // named like the brush and has a maximum of 20, the brush takes that size along with
            // all its other values.
            m_brushFollows = isBrushPenStyle(*p);
            m_eraserFollows = isEraserPenStyle(*p);
            if (m_brushFollows && p != &m_brush)
                m_brush = *p;
            if (m_eraserFollows && p != &m_eraser)
                m_eraser = *p;
            break;
        default: break;
        }
    }
    // m_current is a copy, not a reference, so it has to be refreshed after every update.
    m_current = m_brushMode ? m_brush : m_eraser;
}

// ---- pressure map -----------------------------------------------------------------------

void CPressureMap::Append(float pressure, float position)
{
    // Two samples at one position would make a segment of no length, so they merge and keep the
    // higher pressure. The test for empty comes first because m_lastPosition starts at 0, which a
    // first sample may equal.
    if (!m_samples.empty() && position == m_lastPosition) {
        m_samples.back().pressure = std::max(m_samples.back().pressure, pressure);
        return;
    }
    m_lastPosition = position;
    // Samples are not sorted, so callers must append in rising position for the lookup to work.
    // The correction below can act only when the second sample arrives: pressures 1.0 and 0.4 turn
    // the first into 0.4.
    m_samples.push_back({pressure, position});
    // A stroke's first sample often reports full pressure.
    if (pressure < 1.0f && m_samples.size() == 2 && m_samples[0].pressure == 1.0f)
        m_samples[0].pressure = pressure;
}

// Tries the hinted segment, then the one after it, and only then scans from the start, so a walk
// along the stroke rarely searches. An empty map gives 0.
float CPressureMap::GetPressureAt(float x, int& hint) const
{
    if (m_samples.empty())
        return 0.0f;
    const long long n = static_cast<long long>(m_samples.size());
    auto interpolate = [&](long long k) {
        const CPressureMapElement& a = m_samples[size_t(k)];
        const CPressureMapElement& b = m_samples[size_t(k + 1)];
        float p = a.pressure;
        // From 0.2 at position 10 to 0.6 at 20, x = 15 gives 0.2 + 0.4 * 5 / 10 = 0.4. Equal
        // positions are excluded to avoid dividing by zero.
        if (a.position != b.position && a.pressure != b.pressure)
            p += (b.pressure - a.pressure) * (x - a.position) / (b.position - a.position);
        return p;
    };
    const long long i = hint;
    if (i >= 0 && i < n - 1 && m_samples[size_t(i)].position <= x && x < m_samples[size_t(i + 1)].position)
        return interpolate(i);
    // A hint of -1 is allowed here and makes segment 0 the next one to try.
    if (i >= -1 && i + 2 < n && m_samples[size_t(i + 1)].position <= x && x < m_samples[size_t(i + 2)].position) {
        hint = static_cast<int>(i + 1);
        return interpolate(i + 1);
    }
    if (x < 0.0f)
        return m_samples.front().pressure;
    long long k = 0;
    // With positions 0, 10 and 20, x = 15 stops at k = 1, and x = 25 runs to k = 2, the last
    // sample, whose pressure is returned as it is.
    while (!(k >= n - 1 || x < m_samples[size_t(k + 1)].position))
        ++k;
    hint = static_cast<int>(k);
    if (k == n - 1)
        return m_samples[size_t(k)].pressure;
    return interpolate(k);
}

float CPressureMap::GetPressureAt(float x) const
{
    int hint = -1;
    return GetPressureAt(x, hint);
}

void CPressureMap::Smooth(int passes, int radius)
{
    // The first sample is replaced by its neighbour even when passes is 0. A lone sample of
    // pressure 0 becomes 1.
    if (m_samples.size() > 1)
        m_samples[0].pressure = m_samples[1].pressure;
    else if (m_samples.size() == 1 && m_samples[0].pressure == 0.0f)
        m_samples[0].pressure = 1.0f;
    if (m_samples.empty())
        return;
    radius = std::max(radius, 0);
    const long long n = static_cast<long long>(m_samples.size());
    std::vector<float> values(m_samples.size());
    for (size_t i = 0; i < m_samples.size(); ++i)
        values[i] = m_samples[i].pressure;
    // Each pass reads one buffer and writes the other, so averages never mix in values already
    // smoothed in the same pass.
    std::vector<float> next(values.size());
    for (int pass = 0; pass < passes; ++pass) {
        for (long long i = 0; i < n; ++i) {
            double sum = 0.0;
            // Indexes beyond the ends repeat the end sample, which keeps the divisor at 2 * radius
            // + 1. With radius 1, the values 0.4, 0.4, 1.0 become 0.4, 0.6, 0.8.
            for (long long j = i - radius; j <= i + radius; ++j)
                sum += values[size_t(std::clamp<long long>(j, 0, n - 1))];
            next[size_t(i)] = static_cast<float>(sum / double(2 * radius + 1));
        }
        values.swap(next);
    }
    for (size_t i = 0; i < m_samples.size(); ++i)
        m_samples[i].pressure = values[i];
}
