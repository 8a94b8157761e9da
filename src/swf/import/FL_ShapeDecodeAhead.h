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
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

class flaGeometry;

class FL_ShapeDecodeAhead {
public:
    // The shapes in the order they will be asked for, each once; `threads`
    // decoding threads (none: every shape is decoded when asked for) keeping
    // at most `window` decoded shapes not yet asked for.
    FL_ShapeDecodeAhead(std::vector<flaGeometry*> order, unsigned threads, size_t window);
    // Waits for the decoding threads; a shape decoded but never asked for is
    // dropped again.
    ~FL_ShapeDecodeAhead();
    FL_ShapeDecodeAhead(const FL_ShapeDecodeAhead&) = delete;
    FL_ShapeDecodeAhead& operator=(const FL_ShapeDecodeAhead&) = delete;

    // What shape.BuildBloated() returns, the shape left as it leaves it. A
    // shape of the order is decoded once: asked for again (its drawing could
    // not be made), or never in the order, it is decoded here on the calling
    // thread.
    bool Decode(flaGeometry& shape);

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
    };

    void work();
    static void decodeSlot(Slot& slot);
    // Moves m_next to the first waiting slot; whether it may be decoded now.
    bool claimable();

    std::vector<Slot> m_slots;
    std::unordered_map<const flaGeometry*, size_t> m_index; // looked up only, never walked
    const size_t m_window;
    std::mutex m_mutex; // guards the slots' states and what follows
    std::condition_variable m_wake;    // a slot may be decoded, or stop
    std::condition_variable m_decoded; // a slot was decoded
    size_t m_next = 0;  // no slot before it is waiting
    size_t m_taken = 0; // every slot before it was taken
    unsigned m_idle = 0; // threads waiting for a slot
    // The calling thread's alone.
    size_t m_unplanned = 0;
    size_t m_outOfOrder = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};
