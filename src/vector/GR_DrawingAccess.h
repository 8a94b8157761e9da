#pragma once
// The change events of a vector drawing's node trees and the listeners that
// receive them. The edit facade sends, synchronously: Insert after a node was
// inserted, Erase before a node is removed, Modify before the first change of
// a layer's content in a batch, Move after a node was moved (old and new
// position, the new one counted in the tree after the move).
//
// Listeners carry a serial number: wherever listeners are kept in a set, that
// number orders them, never their addresses.

#include "core/UT_Node.h"

#include <cstdint>
#include <set>
#include <vector>

class GR_Layer;
class GR_VectorDrawingObj;

class GR_DrawingAccess {
public:
    class GR_Listener {
    public:
        class Event {
        public:
            enum Type : int { Insert = 0, Erase = 1, Modify = 2, Move = 3 };

            Event() = default;
            Event(Type type, const UT_NodePosition& position) : m_type(type), m_first(position) {}
            Event(Type type, const UT_NodePosition& first, const UT_NodePosition& second)
                : m_type(type), m_first(first), m_second(second)
            {
            }

            Type GetType() const { return m_type; }
            const UT_NodePosition& GetFirstPosition() const { return m_first; }
            const UT_NodePosition& GetSecondPosition() const { return m_second; }

            bool operator==(const Event& o) const
            {
                return m_type == o.m_type && m_first == o.m_first && m_second == o.m_second;
            }

        private:
            Type m_type = Modify;
            UT_NodePosition m_first;
            UT_NodePosition m_second;
        };

        GR_Listener();
        GR_Listener(const GR_Listener&);
        GR_Listener& operator=(const GR_Listener&) { return *this; }
        virtual ~GR_Listener() = default;
        virtual void Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event) = 0;

        uint64_t GetSerial() const { return m_serial; }
        struct SerialLess {
            bool operator()(const GR_Listener* a, const GR_Listener* b) const { return a->m_serial < b->m_serial; }
        };

    private:
        uint64_t m_serial;
    };
    using Event = GR_Listener::Event;
    using ListenerSet = std::set<GR_Listener*, GR_Listener::SerialLess>;

    // Follows one layer: remembers the last event sent for its node.
    class GR_LayerListener : public GR_Listener {
    public:
        explicit GR_LayerListener(GR_Layer& layer) : m_event(Event::Insert, UT_NodePosition()), m_layer(&layer) {}
        void Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event) override;
        const Event& GetEvent() const { return m_event; }
        GR_Layer* GetLayer() const { return m_layer; }

    private:
        Event m_event;
        GR_Layer* m_layer;
    };

    // Records every event except Modify, in arrival order.
    class GR_ChangeListener : public GR_Listener {
    public:
        void Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event) override;
        const std::vector<Event>& GetEvents() const { return m_events; }
        void Clear() { m_events.clear(); }

        // Where a node that was at the position before the first event is now
        // (empty: erased).
        UT_NodePosition GetTranslatedLayerPosition(const UT_NodePosition& position) const;
        // The positions, now, of the nodes inserted since recording began.
        void GetAllNewLayerPosition(std::set<UT_NodePosition>& out) const;
        // Their layers, in ascending position (null for nodes that are not layer nodes).
        void GetAllNewLayers(const GR_VectorDrawingObj& drawing, std::vector<GR_Layer*>& out) const;

        template <class It>
        static UT_NodePosition WalkPosition(const UT_NodePosition& position, It first, It last, bool* gone = nullptr);

    protected:
        std::vector<Event> m_events;
    };
};

namespace GR_Utilities {
using Event = GR_DrawingAccess::GR_Listener::Event;

// Where a node at P before the event is after it (empty: it no longer exists).
UT_NodePosition TransformForwardWithEvent(const Event& event, const UT_NodePosition& P);
// Where a node at P after the event was before it (empty: it did not exist).
UT_NodePosition TransformBackwardWithEvent(const Event& event, const UT_NodePosition& P);

// The forward transforms of the events in order, stopping once the position is empty.
template <class It>
UT_NodePosition WalkForward(It first, It last, const UT_NodePosition& P)
{
    UT_NodePosition p = P;
    for (; first != last && !p.IsEmpty(); ++first)
        p = TransformForwardWithEvent(*first, p);
    return p;
}
} // namespace GR_Utilities

template <class It>
UT_NodePosition GR_DrawingAccess::GR_ChangeListener::WalkPosition(const UT_NodePosition& position, It first, It last,
                                                                  bool* gone)
{
    UT_NodePosition p = GR_Utilities::WalkForward(first, last, position);
    if (gone)
        *gone = p.IsEmpty();
    return p;
}
