#include "vector/drawing/GR_Layer.h"

#include "core/base/VS_CanvasObjRegisterIntrf.h"
#include "core/geometry/VS_RGBA.h"
#include "vector/graphics/GR_Color.h"
#include "vector/drawing/GR_PointOrder.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

namespace {
bool isNan(const GR_Point2d& p) { return std::isnan(p.x) || std::isnan(p.y); }

// Calls take on each stroke in the circle from first (an access) older
// than build, until it gives false; a broken circle ends after guard steps.
template <class Take>
void takeOlder(const GR_StrokeAccess& first, uint64_t build, std::size_t guard, Take&& take)
{
    GR_StrokeAccess a = first;
    std::size_t steps = 0;
    do {
        if (a.GetStroke()->GetSerial() < build && !take(a.GetStroke()))
            return;
        a = a.GetRightTurn();
    } while (!a.IsNull() && a != first && ++steps <= guard);
}
} // namespace

// Serials only order objects made one after another (within a drawing, or
// a drawing and what was made from it later), never compare across drawings
// made apart: relaxed is enough, as a later call on any thread that saw an
// earlier one still gets a larger number.
namespace {
std::atomic<uint64_t> s_serial{0};
} // namespace

uint64_t GR_NextSerial() { return s_serial.fetch_add(1, std::memory_order_relaxed) + 1; }

uint64_t GR_TakeSerials(std::size_t count) { return s_serial.fetch_add(count, std::memory_order_relaxed) + 1; }

void GR_JointNodePool::AddBlock()
{
    // Blocks grow with the layer, from a few nodes to a thousand, and stay
    // at a thousand: the doubling is never shifted past the cap.
    constexpr std::size_t kFirst = 16, kLargest = 1024;
    std::size_t nodes = kFirst;
    for (std::size_t i = 0; i < m_blocks.size() && nodes < kLargest; ++i)
        nodes *= 2;
    m_blocks.emplace_back(new char[nodes * m_size]);
    m_at = m_blocks.back().get();
    m_end = m_at + nodes * m_size;
}

uint64_t GR_Layer::JointIndex::Hash(const GR_Point2d& p)
{
    // 0 and -0 are one point; the low bits of a float's double are zeros,
    // so every bit is mixed into the high ones the slot is taken from.
    const double x = p.x == 0.0 ? 0.0 : p.x, y = p.y == 0.0 ? 0.0 : p.y;
    uint64_t bx, by;
    std::memcpy(&bx, &x, sizeof bx);
    std::memcpy(&by, &y, sizeof by);
    uint64_t h = bx + 0x9e3779b97f4a7c15ull * by;
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    h ^= h >> 31;
    return h | 1;
}

const GR_Layer::JointMap::iterator* GR_Layer::JointIndex::Find(const GR_Point2d& p, uint64_t tag,
                                                                std::size_t& free) const
{
    free = npos;
    if (m_slots.empty())
        return nullptr;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = Home(tag);; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.tag == 0) {
            free = i;
            return nullptr;
        }
        if (slot.tag == tag && slot.joint->first.x == p.x && slot.joint->first.y == p.y)
            return &slot.joint;
    }
}

void GR_Layer::JointIndex::Place(const Slot& slot)
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = Home(slot.tag);
    while (m_slots[i].tag != 0)
        i = (i + 1) & mask;
    m_slots[i] = slot;
}

void GR_Layer::JointIndex::Add(JointMap::iterator joint, uint64_t hash, std::size_t free)
{
    // At most half full: the probes stay short.
    if (2 * (m_count + 1) <= m_slots.size() && free != npos) {
        m_slots[free] = {hash, joint};
        ++m_count;
        return;
    }
    if (2 * (m_count + 1) > m_slots.size()) {
        std::vector<Slot> old;
        old.swap(m_slots);
        Reset(2 * (m_count + 1));
        for (const Slot& slot : old)
            if (slot.tag != 0) {
                Place(slot);
                ++m_count;
            }
    }
    Place({hash, joint});
    ++m_count;
}

void GR_Layer::JointIndex::Remove(JointMap::iterator joint, uint64_t hash)
{
    if (m_count == 0)
        return;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = Home(hash);
    for (;; hole = (hole + 1) & mask) {
        if (m_slots[hole].tag == 0)
            return;
        if (m_slots[hole].joint == joint)
            break;
    }
    // The entries after it move back into the hole while it lies between
    // their home and their slot, so no search stops short of them.
    for (std::size_t j = (hole + 1) & mask; m_slots[j].tag != 0; j = (j + 1) & mask) {
        if (((j - Home(m_slots[j].tag)) & mask) >= ((j - hole) & mask)) {
            m_slots[hole] = m_slots[j];
            hole = j;
        }
    }
    m_slots[hole] = Slot();
    --m_count;
}

void GR_Layer::JointIndex::Reset(std::size_t joints)
{
    std::size_t size = 16;
    int shift = 60;
    while (size < 2 * joints) {
        size *= 2;
        --shift;
    }
    m_slots.assign(size, Slot());
    m_shift = shift;
    m_count = 0;
}

namespace {
// Below some ten thousand joints the tree's top levels stay in the cache and
// its search costs about what the hash's upkeep does.
std::atomic<std::size_t> s_hashedJointsFrom{16384};
} // namespace

void GR_Layer::SetHashedJointsFrom(std::size_t joints) { s_hashedJointsFrom = joints; }

std::size_t GR_Layer::HashedJointsFrom() { return s_hashedJointsFrom; }

GR_Layer::JointIndex* GR_Layer::IndexedJoints()
{
    if (m_jointIndexCurrent)
        return &m_jointIndex;
    if (!m_jointsOrdered || liveJointCount() < s_hashedJointsFrom.load(std::memory_order_relaxed))
        return nullptr;
    return MakeJointIndex();
}

GR_Layer::JointIndex* GR_Layer::MakeJointIndex()
{
    m_jointIndex.Reset(m_joints.size());
    for (auto it = m_joints.begin(); it != m_joints.end(); ++it)
        m_jointIndex.Add(it, JointIndex::Hash(it->first));
    m_jointIndexCurrent = true;
    return &m_jointIndex;
}

GR_Layer::GR_Layer(GR_VectorDrawingObj* drawing, LayerType type)
    : m_drawing(drawing),
      m_type(type),
      m_joints(JointLessXY(), JointMap::allocator_type(&m_jointPool)),
      m_serial(GR_NextSerial())
{
    m_lastTail = m_joints.end();
    // No strokes: the empty box is their union, kept from here on as they
    // come in (a loaded layer has its box without a second pass).
    m_boxCurrent = true;
}

GR_Layer::~GR_Layer()
{
    if (GR_LayerJournal* journal = m_journal) {
        m_journal = nullptr;
        journal->LayerGone();
    }
    ResetTopology();
    // The accounts of strokes go as a whole, not stroke by stroke as each is freed.
    m_lineless.clear();
    m_strangers.clear();
    m_colored.clear();
    m_byColor.clear();
    FreeStrokes();
    m_lastTail = m_joints.end();
    m_emptiedJoints.clear();
    m_emptyJoints = 0;
    m_joints.clear();
    m_nanJoints = 0;
    if (m_canvasObjId != 0 && VS_CanvasObjRegisterIntrf::_instance)
        VS_CanvasObjRegisterIntrf::_instance->DestroyAllCanvasObj(
            VS_CanvasObjIdFriend::CreateCanvasObjId(m_canvasObjId));
    m_node = nullptr;
}

int GR_Layer::GetCanvasObjId() const
{
    if (m_canvasObjId == 0)
        m_canvasObjId = VS_CanvasObjIdFriend::GetUniqueId();
    return m_canvasObjId;
}

void GR_Layer::DropCanvasObjects() const
{
    if (m_canvasObjId != 0 && VS_CanvasObjRegisterIntrf::_instance)
        VS_CanvasObjRegisterIntrf::_instance->DestroyAllCanvasObj(
            VS_CanvasObjIdFriend::CreateCanvasObjId(m_canvasObjId));
}

GR_Layer::JointHint GR_Layer::HintJoint(const GR_Point2d& p)
{
    // Without a strict order the tree's place means nothing.
    if (m_nanJoints != 0 || isNan(p))
        return {};
    return {this, m_serial, m_joints.lower_bound(p), m_jointsErased};
}

bool GR_Layer::holds(const JointHint& hint) const
{
    return hint.layer == this && hint.serial == m_serial && hint.erased == m_jointsErased;
}

void GR_Layer::PrefetchHint(const JointHint& hint) const
{
    if (holds(hint) && hint.at != m_joints.end())
        __builtin_prefetch(&*hint.at);
}

bool GR_Layer::Insert(GR_VectorStroke* stroke, GR_VectorStroke* before, const JointHint* tailHint)
{
    if (!stroke || !Takes(*stroke))
        return false;
    m_strokes.insert(stroke, before);
    Hold(stroke);
    if (m_journal)
        m_journal->Inserted(stroke);
    const GR_Joint* walked = m_walkedJoint;
    GR_Point2d ends[2];
    const GR_Joint* joints[2];
    FixJoints(stroke, ends, joints, tailHint);
    enterRest(stroke, walked, ends, joints);
    return true;
}

void GR_Layer::enterRest(GR_VectorStroke* stroke, const GR_Joint* walked, const GR_Point2d (&ends)[2],
                         const GR_Joint* (&joints)[2])
{
    if (m_boxCurrent)
        m_box.Add(stroke->GetBox());
    for (const GR_Point2d& p : ends)
        NoteChangedJoint(p);
    if (!m_built || !LocalRebuilds()) {
        ResetTopology();
        return;
    }
    // The joints just entered are the ones a search finds again, unless a
    // point that is not a number makes the order no order: then the search
    // decides, as it always did.
    const bool found = m_nanJoints == 0 && !isNan(ends[0]) && !isNan(ends[1]);
    // A piece's head goes into the joint the last piece's tail went into.
    // With nothing entered, erased or rebuilt since, that circle holds what
    // the last insert walked, each stroke waiting already (taking one apart
    // again changes nothing), and this stroke, which waits below.
    const bool headWalked =
        found && walked && joints[0] == walked && m_walkedBuild == m_build && m_walkedTopology == m_topologyId;
    // The components meeting the new stroke at its ends are rebuilt with it.
    // A stroke newer than the last build had no part in it: it came in since,
    // through an insert that left it waiting, and is not read again (its
    // topology lies apart from what the circle's walk reads).
    for (int e = headWalked ? 1 : 0; e < 2; ++e) {
        const GR_Joint* joint = found ? joints[e] : FindJoint(ends[e]);
        if (!joint || joint->IsEmpty())
            continue;
        takeOlder(joint->GetFirst(), m_build, 2 * m_strokes.size(), [this](GR_VectorStroke* s) {
            Detach(s);
            return true;
        });
    }
    Detach(stroke);
    if (found) {
        m_walkedJoint = joints[1];
        m_walkedBuild = m_build;
        m_walkedTopology = m_topologyId;
    }
    m_stale = true;
}

// ---- GR_Layer::ApartEntry ----

bool GR_Layer::ApartEntry::Takes(const GR_Layer& layer)
{
    return layer.m_jointIndexCurrent && layer.m_nanJoints == 0 && !layer.m_journal;
}

GR_Layer::ApartEntry::ApartEntry(GR_Layer& layer, const std::vector<GR_VectorStroke*>& strokes, unsigned strips,
                                 const GR_Box2d& over)
    : m_layer(layer), m_strokes(strokes)
{
    // Any cut gives the same joints; one of strips of equal width over the
    // box the ends lie in shares them out evenly in art spread over it.
    // Ends outside it go to the first or last strip.
    const bool spread = !over.IsEmpty() && std::isfinite(over.GetMin().x) && std::isfinite(over.GetMax().x) &&
                        over.GetMax().x > over.GetMin().x;
    m_stripCount = spread ? std::max(1u, strips) : 1;
    m_strips.reset(new Strip[m_stripCount]);
    m_endStrip.assign(2 * strokes.size(), kRefused);
    m_heldPlain.assign(strokes.size(), 0);
    const std::size_t slices = (strokes.size() + kDressSlice - 1) / kDressSlice;
    m_acceptedBefore.assign(slices + 1, 0);
    m_dressing.reset(new Dressing[slices]);
    m_gathered.resize(m_stripCount);
    m_x0 = spread ? over.GetMin().x : 0.0;
    m_perStrip = spread ? (over.GetMax().x - over.GetMin().x) / double(m_stripCount) : 1.0;
}

unsigned GR_Layer::ApartEntry::stripOf(const GR_Point2d& p) const
{
    if (m_stripCount == 1)
        return 0;
    // Equal points (0 and -0 too) fall in one strip.
    const double at = (p.x - m_x0) / m_perStrip;
    if (!(at > 0.0))
        return 0;
    return unsigned(std::min(at, double(m_stripCount - 1)));
}

void GR_Layer::ApartEntry::HelpGather()
{
    const unsigned slices = unsigned(m_gathered.size());
    for (unsigned i = m_nextGather.fetch_add(1); i < slices; i = m_nextGather.fetch_add(1)) {
        try {
            if (!m_refused.load(std::memory_order_relaxed))
                gather(i);
        } catch (...) {
            // Memory ran out: the inserts go one by one, and meet it there.
            m_refused.store(true, std::memory_order_relaxed);
        }
        // The last gathering's thread makes every strip's room.
        if (m_gatheredCount.fetch_add(1, std::memory_order_acq_rel) + 1 == slices) {
            try {
                if (!m_refused.load(std::memory_order_relaxed))
                    prepare();
            } catch (...) {
                m_refused.store(true, std::memory_order_relaxed);
            }
            m_prepared.store(true, std::memory_order_release);
        }
    }
}

void GR_Layer::ApartEntry::prepare()
{
    // Room for every end, and for a joint of each: once the ends start going
    // in, nothing that can fail allocates but the detach lists' blocks,
    // which may go without.
    for (unsigned strip = 0; strip < m_stripCount; ++strip) {
        Strip& st = m_strips[strip];
        std::size_t ends = 0;
        for (const auto& slice : m_gathered)
            ends += slice[strip].size();
        st.ends.reserve(ends);
        st.fresh.reserve(ends);
        st.order.reserve(ends);
        std::size_t slots = 16;
        while (slots < 2 * ends)
            slots *= 2;
        st.table.assign(slots, 0);
    }
    std::size_t accepted = 0;
    for (std::size_t k = 0; k < m_strokes.size(); ++k) {
        if (k % kDressSlice == 0)
            m_acceptedBefore[k / kDressSlice] = accepted;
        accepted += m_endStrip[2 * k] != kRefused;
    }
    m_acceptedBefore.back() = accepted;
}

std::size_t GR_Layer::ApartEntry::acceptedBefore(std::size_t k) const
{
    const std::size_t slice = k / kDressSlice;
    std::size_t accepted = m_acceptedBefore[slice];
    for (std::size_t j = slice * kDressSlice; j < k; ++j)
        accepted += m_endStrip[2 * j] != kRefused;
    return accepted;
}

void GR_Layer::ApartEntry::Open(std::size_t count)
{
    m_count = std::min(count, m_strokes.size());
    m_takeApart = m_layer.m_built && LocalRebuilds();
    m_build = m_layer.m_build;
    m_jointsBefore = m_layer.m_joints.size();
    m_guard = 2 * (m_layer.m_strokes.size() + m_count);
    m_dressSlices = (m_count + kDressSlice - 1) / kDressSlice;
    m_dressTopology = m_takeApart;
    m_topologyId = m_layer.m_topologyId;
    m_waitBase = m_layer.m_waiting.size();
    m_state.store(1, std::memory_order_release);
}

void GR_Layer::ApartEntry::Close()
{
    int expected = 0;
    m_state.compare_exchange_strong(expected, 2, std::memory_order_acq_rel);
}

bool GR_Layer::ApartEntry::enterNext()
{
    const unsigned s = m_nextEnter.fetch_add(1);
    if (s >= m_stripCount)
        return false;
    enter(s);
    m_strips[s].done.store(true, std::memory_order_release);
    m_entered.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

void GR_Layer::ApartEntry::HelpEnter()
{
    HelpGather();
    int state;
    while ((state = m_state.load(std::memory_order_acquire)) == 0)
        std::this_thread::yield();
    if (state != 1)
        return;
    // Every gathering is taken, by a thread that is running it: none enters
    // a joint before every stroke is known to go in so.
    while (!m_prepared.load(std::memory_order_acquire))
        std::this_thread::yield();
    if (m_refused.load(std::memory_order_acquire))
        return;
    while (enterNext()) {
    }
}

void GR_Layer::ApartEntry::Help()
{
    HelpEnter();
    if (m_state.load(std::memory_order_acquire) != 1 || m_refused.load(std::memory_order_acquire))
        return;
    // The new joints, once every strip has its own, by the first helper
    // there while the calling thread enters the strokes; the strokes are
    // dressed meanwhile, and by the others.
    while (m_entered.load(std::memory_order_acquire) < m_stripCount)
        if (!dressNext())
            std::this_thread::yield();
    if (!m_makeClaimed.exchange(true, std::memory_order_acq_rel)) {
        make();
        m_made.store(true, std::memory_order_release);
    }
    while (dressNext()) {
    }
}

bool GR_Layer::ApartEntry::Finish()
{
    HelpGather();
    while (!m_prepared.load(std::memory_order_acquire))
        std::this_thread::yield();
    if (m_refused.load(std::memory_order_acquire))
        return false;
    // Every strip entered before the first stroke goes in: trailing them,
    // this thread would write the lines of the strokes they write.
    while (enterNext()) {
    }
    while (m_entered.load(std::memory_order_acquire) < m_stripCount)
        std::this_thread::yield();
    // The strokes' block of the waiting list, filled once they are all in;
    // a list changed since Open leaves the topology to be rebuilt whole.
    if (m_dressTopology) {
        std::vector<GR_VectorStroke*>& waiting = m_layer.m_waiting;
        if (waiting.size() != m_waitBase) {
            m_topologyBroken = true;
        } else {
            m_waitBlock = acceptedBefore(m_count);
            waiting.resize(m_waitBase + m_waitBlock, nullptr);
            m_blockPlaced = true;
        }
    }
    return true;
}

void GR_Layer::ApartEntry::waitEntered(const Strip& st, std::size_t end)
{
    while (st.entered.load(std::memory_order_acquire) < end && !st.done.load(std::memory_order_acquire))
        if (!enterNext())
            std::this_thread::yield();
}

void GR_Layer::ApartEntry::waitMade()
{
    // Every strip entered first (by this thread where none took it yet).
    while (enterNext()) {
    }
    while (m_entered.load(std::memory_order_acquire) < m_stripCount)
        std::this_thread::yield();
    if (!m_makeClaimed.exchange(true, std::memory_order_acq_rel)) {
        make();
        m_made.store(true, std::memory_order_release);
        return;
    }
    while (!m_made.load(std::memory_order_acquire))
        std::this_thread::yield();
}

bool GR_Layer::ApartEntry::dressNext()
{
    const std::size_t s = m_nextDress.fetch_add(1);
    if (s >= m_dressSlices)
        return false;
    dress(s);
    m_dressed.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

void GR_Layer::ApartEntry::waitDressed()
{
    while (dressNext()) {
    }
    while (m_dressed.load(std::memory_order_acquire) < m_dressSlices)
        std::this_thread::yield();
}

void GR_Layer::ApartEntry::dress(std::size_t slice)
{
    const std::size_t from = slice * kDressSlice, to = std::min(m_count, from + kDressSlice);
    // Each stroke links itself to the one accepted before it, and that one
    // to itself: every link is written once, the chain's two ends by AppendChain.
    GR_VectorStroke* previous = nullptr;
    for (std::size_t j = from; j-- > 0;)
        if (m_endStrip[2 * j] != kRefused) {
            previous = m_strokes[j];
            break;
        }
    std::size_t rank = m_acceptedBefore[slice];
    Dressing& d = m_dressing[slice];
    constexpr std::size_t kAhead = 8;
    for (std::size_t k = from; k < to; ++k) {
        if (k + kAhead < to) {
            m_strokes[k + kAhead]->PrefetchWhole();
            __builtin_prefetch(m_strokes[k + kAhead]->GetSharedPath());
        }
        if (m_endStrip[2 * k] == kRefused)
            continue;
        GR_VectorStroke* stroke = m_strokes[k];
        StrokeList::SetChainLinks(stroke, previous, nullptr);
        if (previous)
            StrokeList::SetChainLinks(previous, nullptr, stroke);
        previous = stroke;
        if (m_heldPlain[k])
            stroke->m_holder = &m_layer;
        if (m_dressTopology) {
            stroke->SetTopologyComponent(nullptr, m_topologyId);
            stroke->m_waitingAt = uint32_t(m_waitBase + rank);
        }
        ++rank;
        const GR_Box2d box = stroke->GetBox();
        if (!box.IsEmpty())
            d.finite = d.finite && std::isfinite(box.GetMin().x) && std::isfinite(box.GetMin().y) &&
                       std::isfinite(box.GetMax().x) && std::isfinite(box.GetMax().y);
        d.box.Add(box);
    }
}

void GR_Layer::ApartEntry::dressUpTo(std::size_t listed)
{
    GR_Layer& layer = m_layer;
    // The chain of the accepted strokes before listed, at the list's end.
    GR_VectorStroke* first = nullptr;
    GR_VectorStroke* last = nullptr;
    std::size_t accepted = 0;
    for (std::size_t k = 0; k < listed; ++k)
        if (m_endStrip[2 * k] != kRefused) {
            if (!first)
                first = m_strokes[k];
            last = m_strokes[k];
            ++accepted;
        }
    if (first)
        layer.m_strokes.AppendChain(first, last, accepted);
    // Their block of the waiting list, or the topology rebuilt whole.
    if (m_dressTopology) {
        if (m_topologyBroken || (!m_blockPlaced && accepted > 0)) {
            layer.ResetTopology();
        } else if (m_blockPlaced) {
            std::vector<GR_VectorStroke*>& waiting = layer.m_waiting;
            std::size_t at = m_waitBase;
            for (std::size_t k = 0; k < listed; ++k)
                if (m_endStrip[2 * k] != kRefused)
                    waiting[at++] = m_strokes[k];
            // The places of the strokes that did not come in go.
            if (accepted < m_waitBlock) {
                waiting.erase(waiting.begin() + std::ptrdiff_t(at),
                              waiting.begin() + std::ptrdiff_t(m_waitBase + m_waitBlock));
                for (std::size_t i = at; i < waiting.size(); ++i)
                    waiting[i]->m_waitingAt = uint32_t(i);
            }
        }
    }
    // Their boxes, joined as the inserts join them one by one: by slices
    // when every side is a number (the join then takes the same sides in
    // any grouping), else one by one.
    if (!layer.m_boxCurrent)
        return;
    const std::size_t whole = listed == m_count ? m_dressSlices : 0;
    if (std::all_of(m_dressing.get(), m_dressing.get() + whole, [](const Dressing& d) { return d.finite; })) {
        for (std::size_t slice = 0; slice < whole; ++slice)
            layer.m_box.Add(m_dressing[slice].box);
        if (whole)
            return;
    }
    for (std::size_t k = 0; k < listed; ++k)
        if (m_endStrip[2 * k] != kRefused)
            layer.m_box.Add(m_strokes[k]->GetBox());
}

void GR_Layer::ApartEntry::gather(unsigned slice)
{
    const std::size_t n = m_strokes.size(), slices = m_gathered.size();
    const std::size_t from = n * slice / slices, to = n * (slice + 1) / slices;
    std::vector<std::vector<End>>& out = m_gathered[slice];
    out.resize(m_stripCount);
    for (auto& list : out)
        list.reserve(2 * (to - from) / m_stripCount + 16);
    constexpr std::size_t kAhead = 16;
    for (std::size_t k = from; k < to; ++k) {
        if (k + kAhead < to)
            __builtin_prefetch(m_strokes[k + kAhead]);
        const GR_VectorStroke* s = m_strokes[k];
        if (!s || !GR_Layer::Takes(*s))
            continue;
        // Dressed as a new stroke: in no list, under no topology.
        if (s->GetToLayer() != &m_layer || s->IsLinked() || s->GetTopologyOwner() != 0) {
            m_refused.store(true, std::memory_order_relaxed);
            return;
        }
        // Whether holding it is no more than naming the layer (Hold).
        m_heldPlain[k] = !s->IsLineless() && s->GetLayer() == &m_layer && !s->HasColor();
        for (int e = 0; e < 2; ++e) {
            const GR_Point2d p = e ? s->Tail() : s->Head();
            if (isNan(p)) {
                m_refused.store(true, std::memory_order_relaxed);
                return;
            }
            const unsigned strip = stripOf(p);
            m_endStrip[2 * k + e] = uint8_t(strip);
            End& end = out[strip].emplace_back();
            end.p = p;
            end.hash = JointIndex::Hash(p);
            end.stroke = uint32_t(k);
            end.extremity = uint8_t(e);
        }
    }
}

void GR_Layer::ApartEntry::enter(unsigned strip)
{
    Strip& st = m_strips[strip];
    // The strip's ends of the strokes to come in, in their order (in the
    // room prepare made).
    for (const auto& slice : m_gathered)
        for (const End& end : slice[strip]) {
            if (end.stroke >= m_count)
                break;
            st.ends.push_back(end);
        }
    const JointIndex& index = m_layer.m_jointIndex;
    const std::size_t mask = st.table.size() - 1;
    const int shift = 64 - __builtin_ctzll(st.table.size());
    // The strokes of the last build at a joint, for the inserts to take
    // apart: what its circle holds but the pass's own strokes, which are
    // newer; the same whichever of the pass's ends went in before (a fresh
    // joint holds nothing else). A joint met again later, after others, is
    // walked again, so each insert takes apart what it would one by one.
    constexpr std::size_t kBlock = 4096;
    std::vector<GR_VectorStroke*> older;
    const auto collect = [&](End& end) {
        older.clear();
        // More than a block holds: the insert walks the circle itself.
        takeOlder(end.joint->second.GetFirst(), m_build, m_guard, [&](GR_VectorStroke* s) {
            if (older.size() == kBlock) {
                end.overflow = true;
                return false;
            }
            older.push_back(s);
            return true;
        });
        if (older.empty() || end.overflow)
            return;
        if (st.blocks.empty() || st.blockUsed + older.size() > kBlock) {
            st.blocks.emplace_back(new GR_VectorStroke*[kBlock]);
            st.blockUsed = 0;
        }
        GR_VectorStroke** to = st.blocks.back().get() + st.blockUsed;
        std::copy(older.begin(), older.end(), to);
        st.blockUsed += older.size();
        end.detach = to;
        end.detachCount = uint32_t(older.size());
    };
    // A piece's head is at the tail of the piece before it, mostly.
    const End* lastTail = nullptr;
    const End* lastWalked = nullptr;
    constexpr std::size_t kSlotAhead = 8, kStrokeAhead = 8, kTellEvery = 16;
    const std::size_t n = st.ends.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kSlotAhead < n)
            index.Prefetch(st.ends[i + kSlotAhead].hash);
        if (i + kStrokeAhead < n)
            __builtin_prefetch(m_strokes[st.ends[i + kStrokeAhead].stroke]);
        End& end = st.ends[i];
        GR_VectorStroke* stroke = m_strokes[end.stroke];
        const int e = end.extremity;
        if (lastTail && lastTail->p.x == end.p.x && lastTail->p.y == end.p.y) {
            end.isFresh = lastTail->isFresh;
            end.joint = lastTail->joint;
            end.fresh = lastTail->fresh;
        } else {
            std::size_t free;
            if (const JointMap::iterator* hit = index.Find(end.p, end.hash, free)) {
                end.joint = *hit;
            } else {
                end.isFresh = true;
                std::size_t at = std::size_t(end.hash >> shift) & mask;
                for (; st.table[at] != 0; at = (at + 1) & mask) {
                    const Fresh& f = st.fresh[st.table[at] - 1];
                    if (f.hash == end.hash && f.p.x == end.p.x && f.p.y == end.p.y)
                        break;
                }
                if (st.table[at] != 0) {
                    end.fresh = st.table[at] - 1;
                } else {
                    end.fresh = uint32_t(st.fresh.size());
                    end.first = true;
                    Fresh& f = st.fresh.emplace_back();
                    f.p = end.p;
                    f.hash = end.hash;
                    f.joint = GR_Joint(stroke, e);
                    st.table[at] = end.fresh + 1;
                }
            }
        }
        // A new joint's first access closes its circle on itself, as
        // GR_Joint::InsertStroke makes it.
        if (!end.isFresh) {
            GR_Joint& joint = end.joint->second;
            end.filledKept = joint.IsEmpty();
            joint.InsertStroke(stroke, e);
            if (m_takeApart && !(lastWalked && lastWalked->joint == end.joint)) {
                try {
                    collect(end);
                } catch (...) {
                    // Memory ran out: the insert walks the circle itself.
                    end.overflow = true;
                }
                lastWalked = &end;
            }
        } else if (end.first) {
            stroke->SetRightTurnLink(e, GR_StrokeAccess(stroke, e));
        } else {
            st.fresh[end.fresh].joint.InsertStroke(stroke, e);
        }
        if (e == 1)
            lastTail = &end;
        if ((i + 1) % kTellEvery == 0)
            st.entered.store(i + 1, std::memory_order_release);
    }
    // The new joints' places, while nothing changes the tree: the strips
    // lie in the points' order, so the new joints made strip after strip,
    // each strip's by point, go each in at the place found here (ties too:
    // two between the same joints of the tree go in one after the other).
    for (uint32_t f = 0; f < st.fresh.size(); ++f)
        st.order.push_back(f);
    std::sort(st.order.begin(), st.order.end(), [&st](uint32_t a, uint32_t b) {
        return GR_Point2d::PointLessXY(st.fresh[a].p, st.fresh[b].p);
    });
    const JointMap& joints = m_layer.m_joints;
    for (uint32_t f : st.order)
        st.fresh[f].hint = const_cast<JointMap&>(joints).lower_bound(st.fresh[f].p);
    st.entered.store(n, std::memory_order_release);
}

void GR_Layer::ApartEntry::make()
{
    // In any order: the tree holds them by point, and no reader sees the
    // hash's order. Memory running out leaves the rest unmade; Done makes
    // them, and meets it there.
    try {
        makeRest();
    } catch (...) {
    }
}

void GR_Layer::ApartEntry::makeRest()
{
    GR_Layer& layer = m_layer;
    constexpr std::size_t kAhead = 8;
    for (unsigned s = 0; s < m_stripCount; ++s) {
        Strip& st = m_strips[s];
        // A strip left unentered has none.
        const std::size_t n = st.order.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i + kAhead < n)
                layer.m_jointIndex.Prefetch(st.fresh[st.order[i + kAhead]].hash);
            Fresh& f = st.fresh[st.order[i]];
            if (!f.inTree) {
                f.made = layer.m_joints.emplace_hint(f.hint, f.p, f.joint);
                f.inTree = true;
                layer.m_jointIndex.Add(f.made, f.hash);
            }
        }
    }
}

bool GR_Layer::ApartEntry::Insert(std::size_t k)
{
    // Refused as Insert refuses it (gather told).
    GR_VectorStroke* stroke = m_strokes[k];
    if (m_endStrip[2 * k] == kRefused)
        return false;
    GR_Layer& layer = m_layer;
    // Its links, its holder (where that only names the layer), its topology
    // and its box are the dressing's (see dress), read by no step here.
    m_listed = k + 1;
    if (!m_heldPlain[k])
        layer.Hold(stroke);
    if (layer.m_journal)
        layer.m_journal->Inserted(stroke);
    layer.m_walkedJoint = nullptr;
    // Unless a listener rebuilt the topology meanwhile, the components at
    // the ends are taken apart as the one-by-one insert takes them apart.
    const bool takeApart = m_takeApart && layer.m_built && layer.m_build == m_build && LocalRebuilds();
    GR_Point2d ends[2];
    for (int e = 0; e < 2; ++e) {
        const unsigned at = m_endStrip[2 * k + e];
        Strip& st = m_strips[at];
        waitEntered(st, st.taken + 1);
        const End& end = st.ends[st.taken];
        const GR_Point2d p = end.p;
        if (!end.isFresh) {
            if (end.filledKept) {
                --layer.m_emptyJoints;
                layer.m_keptJointFilled = true;
            }
            if (takeApart) {
                if (end.overflow) {
                    // Its circle, once no strip thread changes it.
                    waitEntered(st, st.ends.size());
                    takeOlder(end.joint->second.GetFirst(), m_build, m_guard, [&layer](GR_VectorStroke* s) {
                        layer.Detach(s);
                        return true;
                    });
                }
                for (uint32_t i = 0; i < end.detachCount; ++i)
                    layer.Detach(end.detach[i]);
            }
        } else if (end.first) {
            st.fresh[end.fresh].taken = true;
            ++m_freshTaken;
        }
        if (e == 1) {
            m_tookAny = true;
            m_lastStrip = at;
            m_lastEnd = st.taken;
        }
        ++st.taken;
        ends[e] = p;
    }
    // The rest of enterRest; the joints counted as the inserts would count
    // them, the new ones made or not.
    const std::size_t live = m_jointsBefore + m_freshTaken - layer.m_emptyJoints;
    for (const GR_Point2d& p : ends)
        layer.NoteChangedJoint(p, live);
    if (!takeApart) {
        if (!layer.m_built || !LocalRebuilds())
            layer.ResetTopology();
        else
            m_lostTopology = true;
        // Its waiting block went, or went stale.
        m_topologyBroken = m_dressTopology;
        return true;
    }
    layer.m_walkedBuild = layer.m_build;
    layer.m_walkedTopology = layer.m_topologyId;
    layer.m_stale = true;
    return true;
}

void GR_Layer::ApartEntry::Done()
{
    waitMade();
    makeRest();
    waitDressed();
    dressUpTo(m_count);
    GR_Layer& layer = m_layer;
    if (!m_tookAny)
        return;
    // As the last insert leaves them.
    const Strip& st = m_strips[m_lastStrip];
    const End& tail = st.ends[m_lastEnd];
    layer.m_lastTail = tail.isFresh ? st.fresh[tail.fresh].made : tail.joint;
    if (m_takeApart && layer.m_built && layer.m_build == m_build && LocalRebuilds())
        layer.m_walkedJoint = &layer.m_lastTail->second;
    // A listener that rebuilt the topology meanwhile: what the inserts since
    // could not take apart is rebuilt whole.
    if (m_lostTopology)
        layer.ResetTopology();
}

void GR_Layer::ApartEntry::Undo()
{
    // No strip is left half entered, none is begun now.
    while (m_nextEnter.load() < m_stripCount) {
        const unsigned s = m_nextEnter.fetch_add(1);
        if (s < m_stripCount) {
            m_strips[s].done.store(true, std::memory_order_release);
            m_entered.fetch_add(1, std::memory_order_acq_rel);
        }
    }
    waitMade();
    GR_Layer& layer = m_layer;
    // Every stroke dressed, then those whose Insert did not begin undressed:
    // in no list, held by nothing, under no topology.
    HelpGather();
    while (!m_prepared.load(std::memory_order_acquire))
        std::this_thread::yield();
    if (!m_refused.load(std::memory_order_acquire)) {
        waitDressed();
        const std::size_t listed = std::min(m_listed, m_count);
        for (std::size_t k = listed; k < m_count; ++k)
            if (m_endStrip[2 * k] != kRefused) {
                GR_VectorStroke* stroke = m_strokes[k];
                StrokeList::Unchain(stroke);
                if (m_heldPlain[k])
                    stroke->m_holder = nullptr;
                if (m_dressTopology) {
                    stroke->SetTopologyComponent(nullptr, 0);
                    stroke->m_waitingAt = UINT32_MAX;
                }
            }
        dressUpTo(listed);
    }
    // Last in, first out at every joint: each circle closes as before.
    for (unsigned s = 0; s < m_stripCount; ++s) {
        Strip& st = m_strips[s];
        const std::size_t entered = st.entered.load(std::memory_order_acquire);
        for (std::size_t i = entered; i-- > st.taken;) {
            const End& end = st.ends[i];
            GR_VectorStroke* stroke = m_strokes[end.stroke];
            if (!end.isFresh)
                end.joint->second.RemoveStroke(stroke, end.extremity);
            else if (st.fresh[end.fresh].taken)
                st.fresh[end.fresh].made->second.RemoveStroke(stroke, end.extremity);
            else
                stroke->SetRightTurnLink(end.extremity, GR_StrokeAccess());
        }
        // A joint made for ends none of which came in goes again.
        for (Fresh& f : st.fresh)
            if (f.inTree && !f.taken) {
                f.made->second = GR_Joint();
                layer.eraseJoint(f.made, f.hash);
                f.inTree = false;
            }
    }
}

bool GR_Layer::Insert(GR_StrokeData& data)
{
    auto* stroke = new GR_VectorStroke(data, this);
    if (!Insert(stroke)) {
        delete stroke;
        return false;
    }
    return true;
}

void GR_Layer::InsertAll(const std::vector<GR_VectorStroke*>& strokes, std::vector<GR_VectorStroke*>& refused)
{
    // The one-pass build holds only where an insert would touch nothing but
    // the new strokes' own joints: no topology to take apart, no changed
    // joints to note, no journal to hear each stroke before its joints.
    const auto finite = [](const GR_Point2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    bool bulk = m_strokes.empty() && m_joints.empty() && !m_built && !m_journal && m_allJointsChanged;
    // A path's points are floats: an end keeps its point as the two floats
    // (exact, signed zeros too), so the sort moves less.
    struct End {
        float x, y;
        GR_VectorStroke* stroke;
        int extremity;
        GR_Point2d Point() const { return {double(x), double(y)}; }
    };
    const auto endLess = [](const End& a, const End& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    std::vector<End> ends;
    if (bulk) {
        ends.reserve(2 * strokes.size());
        // IsDegenerate, Head and Tail read here at once for each stroke.
        const auto zero = [](const GR_VectorStroke::Vector& v) { return v.x == 0.0f && v.y == 0.0f; };
        for (GR_VectorStroke* s : strokes) {
            if (!s)
                continue;
            const GR_BezierPath2d& path = s->GetPath();
            if (path.GetNumPointsOnCurve() < 2 || zero(s->m_tangent[0]) || zero(s->m_tangent[1]))
                continue;
            const unsigned at[2] = {path.GetOnCurveIndex(0), path.GetBackIndex()};
            for (int e = 0; e < 2; ++e) {
                const GR_Point2d p = path.GetPoint(at[e]);
                // Not-a-number ends make no order to sort by: the inserts
                // decide their joints.
                if (!finite(p)) {
                    bulk = false;
                    break;
                }
                ends.push_back({float(p.x), float(p.y), s, e});
            }
            if (!bulk)
                break;
        }
    }
    if (!bulk) {
        for (GR_VectorStroke* s : strokes)
            if (!Insert(s))
                refused.push_back(s);
        return;
    }
    m_walkedJoint = nullptr;
    bool any = false;
    // The ends list each kept stroke twice in the strokes' order: the strokes
    // it skips are the degenerate ones, refused without a second look.
    std::size_t next = 0;
    for (GR_VectorStroke* s : strokes) {
        if (!s || next >= ends.size() || ends[next].stroke != s) {
            refused.push_back(s);
            continue;
        }
        next += 2;
        m_strokes.insert(s, nullptr);
        Hold(s);
        if (m_boxCurrent)
            m_box.Add(s->GetBox());
        any = true;
    }
    // Equal points keep their insertion order: each joint is made by its
    // first end and its circle takes the others as the inserts would.
    GR_SortByX(ends, [](const End& e) { return double(e.x); }, endLess);
    // Every point a number, in strict order: the index is made when first needed.
    m_jointsOrdered = true;
    m_jointIndexCurrent = false;
    for (std::size_t i = 0; i < ends.size();) {
        auto it = m_joints.emplace_hint(m_joints.end(), ends[i].Point(), GR_Joint(ends[i].stroke, ends[i].extremity));
        // A new joint's first access: its circle is itself, as
        // GR_Joint::InsertStroke makes it; dense art has little else.
        ends[i].stroke->SetRightTurnLink(ends[i].extremity, GR_StrokeAccess(ends[i].stroke, ends[i].extremity));
        std::size_t j = i + 1;
        for (; j < ends.size() && !endLess(ends[i], ends[j]); ++j)
            it->second.InsertStroke(ends[j].stroke, ends[j].extremity);
        i = j;
    }
    if (any)
        ResetTopology();
}

void GR_Layer::ExpectInserts(std::size_t strokes)
{
    // Only sorted by serial when read: its buckets' count changes no result.
    if (m_built && LocalRebuilds() && m_waiting.size() + strokes > m_waiting.capacity())
        m_waiting.reserve(std::max(2 * m_waiting.capacity(), m_waiting.size() + strokes));
}

void GR_Layer::Erase(GR_VectorStroke* stroke)
{
    if (!stroke || !stroke->IsLinked())
        return;
    if (m_journal && stroke->m_holder == this)
        m_journal->Erasing(stroke);
    m_walkedJoint = nullptr;
    const bool local = m_built && LocalRebuilds();
    if (local) {
        // Its component is rebuilt without it.
        Detach(stroke);
        stopWaiting(stroke);
        stroke->SetTopologyComponent(nullptr, 0);
        m_stale = true;
    }
    m_strokes.erase(stroke);
    Release(stroke);
    // A stroke strictly inside the box on all four sides shaped none of its
    // edges: the union of the others is the same box, and a dense layer is
    // not walked again after every erased piece.
    if (m_boxCurrent) {
        const GR_Box2d b = stroke->GetBox();
        const bool inside = !b.IsEmpty() && !m_box.IsEmpty() && b.GetMin().x > m_box.GetMin().x &&
                            b.GetMin().y > m_box.GetMin().y && b.GetMax().x < m_box.GetMax().x &&
                            b.GetMax().y < m_box.GetMax().y;
        m_boxCurrent = inside;
    }
    for (int e = 0; e < 2; ++e) {
        GR_StrokeAccess a(stroke, e);
        const GR_Point2d p = a.GetJointPosition();
        NoteChangedJoint(p);
        // While the points keep a strict order the joint at the end's point
        // is the one it went into.
        JointMap::iterator it;
        uint64_t hash = 0;
        if (m_nanJoints == 0 && !isNan(p)) {
            const JointIndex* index = IndexedJoints();
            hash = index ? JointIndex::Hash(p) : 0;
            std::size_t free;
            const JointMap::iterator* hit = index ? index->Find(p, hash, free) : nullptr;
            it = hit ? *hit : index ? m_joints.end() : m_joints.find(p);
        } else {
            it = FindJointHolding(a, p);
        }
        if (it == m_joints.end())
            continue;
        it->second.RemoveStroke(stroke, e);
        if (!it->second.IsEmpty())
            continue;
        // Only while the points keep a strict order: there a joint left
        // empty is found again by its point alone.
        if (m_keepEmptyJoints && m_nanJoints == 0) {
            m_emptiedJoints.push_back(it);
            m_emptiedTwice = m_emptiedTwice || m_keptJointFilled;
            ++m_emptyJoints;
            continue;
        }
        eraseJoint(it, hash);
    }
    if (!local)
        ResetTopology();
}

void GR_Layer::eraseJoint(JointMap::iterator it, uint64_t hash)
{
    if (isNan(it->first))
        --m_nanJoints;
    if (m_lastTail == it)
        m_lastTail = m_joints.end();
    // The joint the search decided on may sit at another point.
    if (m_jointIndexCurrent)
        m_jointIndex.Remove(it, hash ? hash : JointIndex::Hash(it->first));
    m_joints.erase(it);
    ++m_jointsErased;
    // No joint left out of order: the tree's order is strict again.
    if (m_joints.empty())
        m_jointsOrdered = true;
    // Kept down to half the size it is made at, so a layer at the
    // edge does not make it again and again.
    if (m_jointIndexCurrent && 2 * m_joints.size() < HashedJointsFrom()) {
        m_jointIndexCurrent = false;
        m_jointIndex = JointIndex();
    }
}

void GR_Layer::DropEmptyJoints()
{
    m_keepEmptyJoints = false;
    eraseEmptiedJoints();
}

void GR_Layer::eraseEmptiedJoints()
{
    if (m_emptiedJoints.empty())
        return;
    // Each once, whichever order: they are taken out by their nodes.
    if (m_emptiedTwice) {
        std::sort(m_emptiedJoints.begin(), m_emptiedJoints.end(),
                  [](JointMap::iterator a, JointMap::iterator b) { return &*a < &*b; });
        m_emptiedJoints.erase(std::unique(m_emptiedJoints.begin(), m_emptiedJoints.end()), m_emptiedJoints.end());
    }
    for (JointMap::iterator it : m_emptiedJoints)
        if (it->second.IsEmpty())
            eraseJoint(it, 0);
    m_emptiedJoints.clear();
    m_emptyJoints = 0;
    m_keptJointFilled = false;
    m_emptiedTwice = false;
}

void GR_Layer::FreeStrokes()
{
    m_walkedJoint = nullptr;
    while (!m_strokes.empty()) {
        GR_VectorStroke* s = m_strokes.front();
        if (m_journal)
            m_journal->Erasing(s);
        m_strokes.erase(s);
        Release(s);
        delete s;
    }
    m_box.SetEmpty();
    m_boxCurrent = true;
}

void GR_Layer::Hold(GR_VectorStroke* stroke)
{
    stroke->m_holder = this;
    if (stroke->IsLineless())
        m_lineless.insert(stroke);
    if (stroke->GetLayer() != this)
        m_strangers.insert(stroke);
    if (stroke->HasColor())
        m_colored.insert(stroke);
    for (int side = 0; side < 2; ++side)
        if (const GR_Color* c = stroke->GetColor(side).get())
            m_byColor.emplace(c, stroke);
}

void GR_Layer::Release(GR_VectorStroke* stroke)
{
    stroke->m_holder = nullptr;
    m_lineless.erase(stroke);
    m_strangers.erase(stroke);
    m_colored.erase(stroke);
    for (int side = 0; side < 2; ++side)
        if (const GR_Color* c = stroke->GetColor(side).get())
            m_byColor.erase({c, stroke});
}

void GR_Layer::NoteStrokeLayer(GR_VectorStroke* stroke, const GR_Layer* layer)
{
    if (layer == this)
        m_strangers.erase(stroke);
    else
        m_strangers.insert(stroke);
}

void GR_Layer::NoteStrokeLine(GR_VectorStroke* stroke, bool lineless)
{
    if (lineless)
        m_lineless.insert(stroke);
    else
        m_lineless.erase(stroke);
}

void GR_Layer::NoteStrokeColorObject(GR_VectorStroke* stroke, const GR_Color* before, int side)
{
    if (before && stroke->GetColor(0).get() != before && stroke->GetColor(1).get() != before)
        m_byColor.erase({before, stroke});
    if (const GR_Color* now = stroke->GetColor(side).get())
        m_byColor.emplace(now, stroke);
    if (!m_colorPassRunning)
        UnsettleColors(stroke);
}

void GR_Layer::NoteStrokeLayerChange(GR_VectorStroke* stroke) { UnsettleColors(stroke); }

void GR_Layer::UnsettleColors(const GR_VectorStroke* stroke) const
{
    if (m_built)
        if (const GR_Component* c = stroke->GetTopologyComponent(m_topologyId))
            UnsettleColors(c);
}

void GR_Layer::UnsettleColors(const GR_Component* component) const
{
    // Up the nesting to the top: the settled mark is kept there.
    auto* c = const_cast<GR_Component*>(component);
    for (std::size_t guard = 0; c && guard <= m_ownedComponents.size(); ++guard) {
        c->SetColorSettled(false);
        c->SetColorPass(0);
        const GR_Contour* parent = c->GetParentContour();
        c = parent ? parent->GetComponent() : nullptr;
    }
}

bool GR_Layer::GetStrokesWithColor(const GR_Color* color, std::size_t limit, std::vector<GR_VectorStroke*>& out) const
{
    out.clear();
    if (!color)
        return true;
    for (auto it = m_byColor.lower_bound({color, nullptr}); it != m_byColor.end() && it->first == color; ++it) {
        if (out.size() == limit)
            return false;
        out.push_back(it->second);
    }
    return true;
}

void GR_Layer::NoteStrokeColor(GR_VectorStroke* stroke, bool colored)
{
    if (colored)
        m_colored.insert(stroke);
    else
        m_colored.erase(stroke);
}

namespace {
std::vector<GR_VectorStroke*> bySerial(const std::unordered_set<GR_VectorStroke*>& strokes)
{
    std::vector<GR_VectorStroke*> out(strokes.begin(), strokes.end());
    std::sort(out.begin(), out.end(), GR_VectorStroke::SerialLess());
    return out;
}
} // namespace

std::vector<GR_VectorStroke*> GR_Layer::GetLinelessStrokes() const { return bySerial(m_lineless); }

std::vector<GR_VectorStroke*> GR_Layer::GetStrangerStrokes() const { return bySerial(m_strangers); }

GR_VectorStroke* GR_Layer::FindStroke(const GR_VectorStroke* stroke) const
{
    if (!stroke)
        return nullptr;
    const GR_Joint* joint = FindJoint(stroke->Head());
    if (!joint)
        return nullptr;
    const GR_StrokeAccess first = joint->GetFirst();
    GR_StrokeAccess a = first;
    do {
        if (a.GetStroke()->GetPath() == stroke->GetPath())
            return a.GetStroke();
        a = a.GetRightTurn();
    } while (!a.IsNull() && a != first);
    return nullptr;
}

GR_Box2d GR_Layer::GetBox() const
{
    // The union of the strokes' boxes, kept until a stroke leaves; the box
    // alone is not worth building the topology for.
    if (m_boxCurrent)
        return m_box;
    m_box.SetEmpty();
    for (const GR_VectorStroke* s : m_strokes)
        m_box.Add(s->GetBox());
    m_boxCurrent = true;
    return m_box;
}

GR_Box2d GR_Layer::GetLineStyleBox() const
{
    GR_Box2d box;
    for (const GR_VectorStroke* s : m_strokes) {
        const GR_LineStyle& style = s->GetLineStyle();
        if (style.GetLineType() == GR_LineStyle::ThickLine) {
            GR_Box2d b = s->GetBox();
            b.Enlarge(style.GetThickness());
            box.Add(b);
        } else if (style.IsLine()) {
            box.Add(s->GetBox());
        }
    }
    return box;
}

CM_ColorId_t GR_Layer::GetLineStyleColor() const
{
    const CM_ColorId_t none(-1);
    CM_ColorId_t result = none;
    for (const GR_VectorStroke* s : m_strokes) {
        const GR_LineStyle& style = s->GetLineStyle();
        if (!style.IsLine())
            continue;
        if (result == none)
            result = style.GetColorID();
        else if (style.GetColorID() != result)
            return none;
    }
    return result;
}

const GR_Joint* GR_Layer::FindJoint(const GR_Point2d& p) const
{
    // The index is read, never made here: const searches may run side by side.
    if (m_jointIndexCurrent && !isNan(p)) {
        std::size_t free;
        const JointMap::iterator* hit = m_jointIndex.Find(p, JointIndex::Hash(p), free);
        return hit ? &(*hit)->second : nullptr;
    }
    auto it = m_joints.find(p);
    return it == m_joints.end() ? nullptr : &it->second;
}

GR_Layer::JointMap::iterator GR_Layer::FindJointHolding(const GR_StrokeAccess& a, const GR_Point2d& p)
{
    // A point that is not a number leaves the search to chance (the joints
    // around the end changed since it went in), and a joint missed keeps a
    // stroke that is gone: the joint is the one whose first access is in
    // the end's circle.
    auto it = m_joints.find(p);
    if (a.GetRightTurn().IsNull())
        return it;
    std::vector<GR_StrokeAccess> circle;
    GR_StrokeAccess c = a;
    do {
        circle.push_back(c);
        c = c.GetRightTurn();
    } while (!c.IsNull() && c != a && circle.size() <= 2 * m_strokes.size());
    const auto holds = [&](const GR_Joint& joint) {
        return std::find(circle.begin(), circle.end(), joint.GetFirst()) != circle.end();
    };
    if (it != m_joints.end() && holds(it->second))
        return it;
    for (auto j = m_joints.begin(); j != m_joints.end(); ++j)
        if (holds(j->second))
            return j;
    return it;
}

namespace {
// An access that is its own right turn is alone at its joint.
bool hasSeveral(const GR_Joint& joint)
{
    return !joint.IsEmpty() && joint.GetFirst().GetRightTurn() != joint.GetFirst();
}
} // namespace

void GR_Layer::GetJointsOfSeveral(std::vector<const GR_Joint*>& out) const
{
    out.clear();
    if (!m_jointIndexCurrent) {
        for (const auto& [point, joint] : m_joints)
            if (hasSeveral(joint))
                out.push_back(&joint);
        return;
    }
    // Through the hash's slots rather than the tree, whose every step is a
    // cache miss in a dense layer; then by point, as the tree keeps them
    // (the index holds only points that are numbers, each once).
    std::vector<PointedJoint> kept;
    GetJointsOfSeveral(0, m_jointIndex.SlotCount(), kept);
    SortByPoint(kept);
    out.reserve(kept.size());
    for (const PointedJoint& e : kept)
        out.push_back(e.second);
}

void GR_Layer::SortByPoint(std::vector<PointedJoint>& joints)
{
    const JointLessXY less;
    GR_SortByX(
        joints, [](const PointedJoint& e) { return e.first.x; },
        [&less](const PointedJoint& a, const PointedJoint& b) { return less(a.first, b.first); });
}

void GR_Layer::GetJointsOfSeveral(std::size_t from, std::size_t to, std::vector<PointedJoint>& out) const
{
    if (!m_jointIndexCurrent)
        return;
    std::vector<JointMap::iterator> all;
    all.reserve(std::min(m_jointIndex.Size(), to > from ? to - from : 0));
    m_jointIndex.ForEachJoint(from, to, [&](JointMap::iterator it) { all.push_back(it); });
    // The joints lie all over the tree's nodes, and their first strokes all
    // over the heap: each is loaded some joints ahead.
    constexpr std::size_t kJointAhead = 16, kStrokeAhead = 8;
    for (std::size_t k = 0; k < all.size(); ++k) {
        if (k + kJointAhead < all.size())
            __builtin_prefetch(&*all[k + kJointAhead]);
        if (k + kStrokeAhead < all.size())
            if (const GR_VectorStroke* s = all[k + kStrokeAhead]->second.GetFirst().GetStroke())
                __builtin_prefetch(s);
        if (hasSeveral(all[k]->second))
            out.emplace_back(all[k]->first, &all[k]->second);
    }
}

void GR_Layer::FixJoint(GR_VectorStroke* stroke)
{
    GR_Point2d ends[2];
    const GR_Joint* joints[2];
    FixJoints(stroke, ends, joints, nullptr);
}

void GR_Layer::PrefetchJoints(const GR_VectorStroke& stroke) const
{
    // The ends are the stroke's own: nothing waits for its path here.
    if (!m_jointIndexCurrent || m_nanJoints != 0)
        return;
    for (const GR_Point2d& p : {stroke.Head(), stroke.Tail()})
        if (!isNan(p))
            m_jointIndex.Prefetch(JointIndex::Hash(p));
}

void GR_Layer::FixJoints(GR_VectorStroke* stroke, GR_Point2d (&ends)[2], const GR_Joint* (&joints)[2],
                         const JointHint* tailHint)
{
    m_walkedJoint = nullptr;
    const auto less = m_joints.key_comp();
    for (int e = 0; e < 2; ++e) {
        GR_StrokeAccess a(stroke, e);
        const GR_Point2d p = a.GetJointPosition();
        // A point that is not a number leaves the tree's order to chance:
        // the joints kept empty go first, as they would have gone before.
        if (!m_emptiedJoints.empty() && isNan(p))
            eraseEmptiedJoints();
        // The pieces of a cut stroke come one after the other, each piece's
        // head at the joint of the tail before it. While the points keep a
        // strict order, a joint at a point equal to p is the one a search
        // for p finds.
        auto it = m_lastTail;
        bool fresh = false;
        if (it == m_joints.end() || m_nanJoints != 0 || isNan(p) || less(p, it->first) || less(it->first, p)) {
            // A joint already there is the index's; a new one needs its place
            // in the tree: one search (most ends of sparse art open a joint
            // of their own, and the point comparisons of a second search
            // were a large share of an insert).
            const JointIndex* index = isNan(p) ? nullptr : IndexedJoints();
            const uint64_t hash = index ? JointIndex::Hash(p) : 0;
            std::size_t free = JointIndex::npos;
            const JointMap::iterator* hit = index ? index->Find(p, hash, free) : nullptr;
            const JointHint* hint = e == 1 && index && tailHint && holds(*tailHint) ? tailHint : nullptr;
            if (hit) {
                it = *hit;
            } else if (hint) {
                // No joint is at p (the index names every one): the tree
                // takes it at the hint's place, or searches for its own
                // where joints entered since came between.
                const std::size_t before = m_joints.size();
                it = m_joints.emplace_hint(hint->at, p, GR_Joint(stroke, e));
                fresh = m_joints.size() != before;
                if (fresh)
                    m_jointIndex.Add(it, hash, free);
            } else {
                it = m_joints.lower_bound(p);
                if (it == m_joints.end() || less(p, it->first)) {
                    it = m_joints.emplace_hint(it, p, GR_Joint(stroke, e));
                    fresh = true;
                    if (isNan(p)) {
                        ++m_nanJoints;
                        m_jointsOrdered = false;
                        m_jointIndexCurrent = false;
                        m_jointIndex = JointIndex();
                    } else if (index) {
                        m_jointIndex.Add(it, hash, free);
                    }
                }
            }
        }
        // A new joint's first access closes its circle on itself, as
        // GR_Joint::InsertStroke makes it (and fills a joint kept empty).
        if (fresh) {
            stroke->SetRightTurnLink(e, GR_StrokeAccess(stroke, e));
        } else {
            if (m_emptyJoints != 0 && it->second.IsEmpty()) {
                --m_emptyJoints;
                m_keptJointFilled = true;
            }
            it->second.InsertStroke(stroke, e);
        }
        if (e == 1)
            m_lastTail = it;
        ends[e] = p;
        joints[e] = &it->second;
    }
}

bool GR_Layer::TopologyEventLess::operator()(const TopologyEvent& a, const TopologyEvent& b) const
{
    const GR_TopologySerial ca = a.contour ? a.contour->GetSerial() : GR_TopologySerial();
    const GR_TopologySerial cb = b.contour ? b.contour->GetSerial() : GR_TopologySerial();
    if (ca != cb)
        return ca < cb;
    const GR_TopologySerial pa = a.component ? a.component->GetSerial() : GR_TopologySerial();
    const GR_TopologySerial pb = b.component ? b.component->GetSerial() : GR_TopologySerial();
    return pa < pb;
}

GR_Layer* GR_Layer::CloneInto(GR_VectorDrawingObj* drawing) const
{
    auto layer = std::make_unique<GR_Layer>(drawing, m_type);
    bool serialOrder = true;
    const GR_VectorStroke* last = nullptr;
    layer->m_colored.reserve(m_colored.size());
    // The by-colour list made at once from its sorted entries: one insert
    // per entry into a set of tens of thousands costs more than the sort.
    std::vector<std::pair<const GR_Color*, GR_VectorStroke*>> byColor;
    byColor.reserve(m_byColor.size());
    for (const GR_VectorStroke* s : m_strokes) {
        auto* copy = new GR_VectorStroke(*s, layer.get(), s->GetSharedPath()->copy);
        layer->m_strokes.push_back(copy);
        // Held as Hold does, the by-colour entries kept aside.
        copy->m_holder = layer.get();
        if (copy->IsLineless())
            layer->m_lineless.insert(copy);
        if (copy->GetLayer() != layer.get())
            layer->m_strangers.insert(copy);
        if (copy->HasColor())
            layer->m_colored.insert(copy);
        for (int side = 0; side < 2; ++side)
            if (const GR_Color* c = copy->GetColor(side).get())
                byColor.emplace_back(c, copy);
        s->m_copy = copy;
        serialOrder = serialOrder && (!last || last->GetSerial() < s->GetSerial());
        last = s;
    }
    std::sort(byColor.begin(), byColor.end());
    byColor.erase(std::unique(byColor.begin(), byColor.end()), byColor.end());
    layer->m_byColor.insert(byColor.begin(), byColor.end());
    layer->m_box = GetBox();
    layer->m_boxCurrent = true;
    if (!serialOrder) {
        // The copies' serials follow the list, not the source's: ties of
        // aligned ends may sort otherwise, so the joints are made afresh and
        // the topology waits for its first query, as after a load.
        for (GR_VectorStroke* s : layer->m_strokes)
            layer->FixJoint(s);
        return layer.release();
    }
    // The copies sort as their sources do: the joints' circles are the same.
    auto mapped = [](const GR_StrokeAccess& a) {
        return a.IsNull() ? GR_StrokeAccess() : GR_StrokeAccess(a.GetStroke()->m_copy, a.GetExtremity());
    };
    layer->m_nanJoints = m_nanJoints;
    // The copy's joints come in the source's order, a strict one when the
    // source's is; its index is made when first needed.
    layer->m_jointsOrdered = m_jointsOrdered;
    layer->m_jointIndexCurrent = false;
    for (const auto& [point, joint] : m_joints)
        layer->m_joints.emplace_hint(layer->m_joints.end(), point, GR_Joint(mapped(joint.GetFirst()).GetStroke(),
                                                                           joint.GetFirst().GetExtremity()));
    for (const GR_VectorStroke* source : m_strokes)
        for (int e = 0; e < 2; ++e)
            source->m_copy->SetRightTurnLink(e, mapped(source->GetRightTurnLink(e)));
    if (IsTopologyBuilt()) {
        layer->m_changedJoints = m_changedJoints;
        layer->m_changedNotes = m_changedNotes;
        layer->m_allJointsChanged = m_allJointsChanged;
        layer->CloneTopology(*this);
    }
    return layer.release();
}
