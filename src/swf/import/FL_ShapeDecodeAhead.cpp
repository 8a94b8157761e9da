#include "swf/import/FL_ShapeDecodeAhead.h"

#include "swf/flaGeometry.h"

#include <utility>

FL_ShapeDecodeAhead::FL_ShapeDecodeAhead(std::vector<flaGeometry*> order, unsigned threads, size_t window,
                                         Prepare prepare)
    : m_window(window == 0 ? 1 : window), m_prepare(std::move(prepare))
{
    m_slots.reserve(order.size());
    for (flaGeometry* shape : order)
        if (shape && m_index.emplace(shape, m_slots.size()).second)
            m_slots.push_back(Slot{shape, State::Waiting, false, false, nullptr, nullptr});
    if (m_slots.empty())
        return;
    m_threads.reserve(threads);
    for (unsigned t = 0; t < threads; ++t)
        m_threads.emplace_back([this] { run(); });
}

FL_ShapeDecodeAhead::~FL_ShapeDecodeAhead()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
    // Left as the caller would have found them had it never asked.
    for (Slot& slot : m_slots)
        if (slot.state == State::Decoded && !slot.wasDecoded)
            slot.shape->DestroyBloated();
}

void FL_ShapeDecodeAhead::decodeSlot(Slot& slot) const
{
    slot.wasDecoded = slot.shape->IsDecoded();
    try {
        slot.decoded = slot.shape->BuildBloated();
        if (slot.decoded && m_prepare)
            slot.work = m_prepare(*slot.shape);
    } catch (...) {
        slot.error = std::current_exception();
    }
}

bool FL_ShapeDecodeAhead::claimable()
{
    while (m_next < m_slots.size() && m_slots[m_next].state != State::Waiting)
        ++m_next;
    return m_next < m_slots.size() && m_next < m_taken + m_window;
}

void FL_ShapeDecodeAhead::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (!m_stop && !claimable() && m_spent.empty()) {
            ++m_idle;
            m_wake.wait(lock, [this] { return m_stop || claimable() || !m_spent.empty(); });
            --m_idle;
        }
        if (m_stop)
            return;
        if (!m_spent.empty()) {
            std::vector<std::unique_ptr<FL_ShapeWork>> spent;
            spent.swap(m_spent);
            lock.unlock();
            spent.clear();
            lock.lock();
            continue;
        }
        Slot& slot = m_slots[m_next++];
        slot.state = State::Decoding;
        // Another thread takes the next slot meanwhile, if there is one.
        const bool more = m_idle != 0 && claimable();
        lock.unlock();
        if (more)
            m_wake.notify_one();
        decodeSlot(slot);
        lock.lock();
        slot.state = State::Decoded;
        m_decoded.notify_all();
    }
}

void FL_ShapeDecodeAhead::Recycle(std::unique_ptr<FL_ShapeWork> work)
{
    if (!work || m_threads.empty())
        return;
    // Freed with the next wake-up: waking a thread for it alone costs more.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_spent.push_back(std::move(work));
}

bool FL_ShapeDecodeAhead::Decode(flaGeometry& shape, std::unique_ptr<FL_ShapeWork>* work)
{
    if (work)
        work->reset();
    if (m_threads.empty())
        return shape.BuildBloated();
    const auto found = m_index.find(&shape);
    if (found == m_index.end()) {
        ++m_unplanned;
        return shape.BuildBloated();
    }
    Slot& slot = m_slots[found->second];
    std::unique_lock<std::mutex> lock(m_mutex);
    if (slot.state == State::Taken) {
        lock.unlock();
        ++m_unplanned;
        return shape.BuildBloated();
    }
    if (found->second != m_taken)
        ++m_outOfOrder;
    if (slot.state == State::Waiting) {
        // Not reached by the threads yet: no waiting for them.
        slot.state = State::Decoding;
        lock.unlock();
        decodeSlot(slot);
        lock.lock();
    } else {
        m_decoded.wait(lock, [&] { return slot.state == State::Decoded; });
    }
    slot.state = State::Taken;
    while (m_taken < m_slots.size() && m_slots[m_taken].state == State::Taken)
        ++m_taken;
    // The threads are woken once half the window is free, not for every
    // slot taken: waking one costs about as much as decoding a small shape.
    const bool wake = m_idle != 0 && claimable() && m_next - m_taken <= m_window / 2;
    lock.unlock();
    if (wake)
        m_wake.notify_one();
    if (slot.error)
        std::rethrow_exception(std::exchange(slot.error, nullptr));
    if (work)
        *work = std::move(slot.work);
    slot.work.reset();
    return slot.decoded;
}
