#pragma once
// Shapes decoded on threads of their own a few shapes ahead of the import.
// Decoding a shape reads only the shape's own bytes, while making its drawing
// touches the palette and the document: the calling thread keeps making the
// drawings in order, and finds each shape already decoded when it gets to it.
// Only a window of shapes is decoded ahead, so no more than that many shapes'
// edges are held at once.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

class flaGeometry;

// What the decoding threads make of a decoded shape beyond its decoding.
class FL_ShapeWork {
public:
    virtual ~FL_ShapeWork() = default;
};

class FL_ShapeDecodeAhead {
public:
    // Made from a shape just decoded, on a decoding thread: it may read the
    // shape and nothing it shares with the calling thread.
    using Prepare = std::function<std::unique_ptr<FL_ShapeWork>(const flaGeometry&)>;

    // The shapes in the order they will be asked for, each once; `threads`
    // decoding threads (none: every shape is decoded when asked for) keeping
    // at most `window` decoded shapes not yet asked for; `prepare`, when
    // given, runs on each shape decoded ahead.
    FL_ShapeDecodeAhead(std::vector<flaGeometry*> order, unsigned threads, size_t window, Prepare prepare = {});
    // Waits for the decoding threads; a shape decoded but never asked for is
    // dropped again.
    ~FL_ShapeDecodeAhead();
    FL_ShapeDecodeAhead(const FL_ShapeDecodeAhead&) = delete;
    FL_ShapeDecodeAhead& operator=(const FL_ShapeDecodeAhead&) = delete;

    // What shape.BuildBloated() returns, the shape left as it leaves it. A
    // shape of the order is decoded once: asked for again (its drawing could
    // not be made), or never in the order, it is decoded here on the calling
    // thread. `work`, when given, gets what `prepare` made of the shape, or
    // null when it was not made (the shape was not decoded ahead).
    bool Decode(flaGeometry& shape, std::unique_ptr<FL_ShapeWork>* work = nullptr);

    // Hands back what Decode gave once the caller is done with it: a
    // decoding thread frees it, off the calling thread.
    void Recycle(std::unique_ptr<FL_ShapeWork> work);

    unsigned Threads() const { return unsigned(m_threads.size()); }
    // How the shapes were asked for against the order, with threads: shapes
    // asked for that the order did not hold or that were asked for already,
    // and shapes of the order asked for before an earlier one of it.
    size_t Planned() const { return m_slots.size(); }
    size_t Unplanned() const { return m_unplanned; }
    size_t OutOfOrder() const { return m_outOfOrder; }

private:
    enum class State { Waiting, Decoding, Decoded, Taken };
    struct Slot {
        flaGeometry* shape;
        State state = State::Waiting;
        bool decoded = false;
        bool wasDecoded = false; // decoded before it was asked for
        std::exception_ptr error;
        std::unique_ptr<FL_ShapeWork> work;
    };

    void run();
    void decodeSlot(Slot& slot) const;
    // Moves m_next to the first waiting slot; whether it may be decoded now.
    bool claimable();

    std::vector<Slot> m_slots;
    std::unordered_map<const flaGeometry*, size_t> m_index; // looked up only, never walked
    const size_t m_window;
    const Prepare m_prepare;
    std::mutex m_mutex; // guards the slots' states and what follows
    std::condition_variable m_wake;    // a slot may be decoded, or stop
    std::condition_variable m_decoded; // a slot was decoded
    size_t m_next = 0;  // no slot before it is waiting
    size_t m_taken = 0; // every slot before it was taken
    std::vector<std::unique_ptr<FL_ShapeWork>> m_spent; // for the threads to free
    unsigned m_idle = 0; // threads waiting for a slot
    // The calling thread's alone.
    size_t m_unplanned = 0;
    size_t m_outOfOrder = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};
