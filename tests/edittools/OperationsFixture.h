#pragma once
// Drawings of a real project laid out from a short text, for the selection
// operations: top-level nodes from the back, separated by spaces; a layer is
// a run of letters (one vertical line stroke each, at x = 20 × letter index),
// a group is [ … ]. "ab [c d] e" is a layer of two strokes, a group of two
// layers, then one more layer on top. Layout() writes a drawing back the
// same way, strokes of a layer in letter order.

#include "views/DrawingEditSupport.h"

#include "edittools/selection/DT_Selection.h"
#include "vector/graphics/GR_PickableObj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// The application gateway naming the manager as the current tool manager
// too: text commands bring the tool's selection back through it.
class CurrentManagerGateway : public ManagerGateway {
public:
    DT_ToolManagerInterface* GetCurrentToolManager() override { return current; }
    DT_ToolManagerInterface* current = nullptr;
};

class OperationsFixture : public DrawingEditFixture {
public:
    void SetUp() override
    {
        DrawingEditFixture::SetUp();
        currentGateway.manager = manager.get();
        currentGateway.current = manager.get();
    }
    void TearDown() override
    {
        currentGateway.manager = nullptr;
        currentGateway.current = nullptr;
        DrawingEditFixture::TearDown();
    }
    DT_Selection& Selection() { return manager->GetSelection(); }
    DT_DrawingSelection& Zones() { return Selection().GetPaintedZoneSelection(); }

    // A new drawing in a fresh cell of the vector element, now current.
    GR_VectorDrawingObj* Fresh()
    {
        Zones().Clear();
        Goto(project.vector, frame++);
        drawing = MakeDrawing();
        EXPECT_NE(drawing, nullptr);
        return drawing;
    }

    void Build(const std::string& layout)
    {
        Fresh();
        GR_DrawingAccess& a = Access();
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        std::size_t at = 0;
        buildList(a, layout, at, UT_NodePosition{0});
        a.EndOperations(true);
        ASSERT_EQ(Layout(), layout) << "the layout as built";
    }

    std::string Layout() const
    {
        const UT_Node* root = drawing ? drawing->GetConstRootnode() : nullptr;
        return root ? writeList(root->GetFirstChild()) : std::string();
    }

    static char Letter(const GR_VectorStroke* stroke)
    {
        return char('a' + int(std::lround(stroke->GetPath().GetPoint(0).x / 20.0)));
    }

    GR_VectorStroke* StrokeOf(char letter) const
    {
        for (GR_LayerNode* n = drawing->GetBottomLayerNode(); n; n = n->GetNextLayerNode())
            for (GR_VectorStroke* s : n->GetLayer()->GetStrokes())
                if (Letter(s) == letter)
                    return s;
        return nullptr;
    }

    // Selects the strokes named (a stroke in a group selects the group).
    void Select(const std::string& letters)
    {
        for (char c : letters) {
            GR_VectorStroke* s = StrokeOf(c);
            ASSERT_NE(s, nullptr) << c;
            GR_StyledStrokeData pick(s, s->GetLayer());
            ASSERT_TRUE(Zones().AddToSelection(Access(), &pick));
        }
    }

    // The letters of the selected strokes, the selected layers' in order.
    std::string Selected() const
    {
        std::string out;
        for (GR_LayerNode* n = drawing->GetBottomLayerNode(); n; n = n->GetNextLayerNode()) {
            auto it = manager->GetSelection().GetPaintedZoneSelection().FindLayer(*n->GetLayer());
            if (it == manager->GetSelection().GetPaintedZoneSelection().GetLayers().end())
                continue;
            std::string layer;
            for (const GR_VectorStroke* s : it->second.second)
                layer += Letter(s);
            std::sort(layer.begin(), layer.end());
            out += layer;
        }
        return out;
    }

    CurrentManagerGateway currentGateway;
    int frame = 0;
    GR_VectorDrawingObj* drawing = nullptr;

private:
    void buildList(GR_DrawingAccess& a, const std::string& text, std::size_t& at, const UT_NodePosition& parent)
    {
        unsigned index = 0;
        while (at < text.size() && text[at] != ']') {
            if (text[at] == ' ') {
                ++at;
                continue;
            }
            UT_NodePosition position = parent;
            position.Append(index++);
            if (text[at] == '[') {
                ++at;
                ASSERT_NE(a.CreateGroupNodeAt(position), nullptr);
                buildList(a, text, at, position);
                ASSERT_LT(at, text.size());
                ++at;  // ']'
                continue;
            }
            GR_LayerNode* node = a.CreateLayerNodeAt(GR_Layer::General, position);
            ASSERT_NE(node, nullptr);
            for (; at < text.size() && text[at] >= 'a' && text[at] <= 'z'; ++at) {
                const double x = 20.0 * (text[at] - 'a');
                a.Insert(et::Line({{x, 0}, {x, 10}}, 2), node->GetLayer());
            }
        }
    }

    static std::string writeList(const UT_Node* node)
    {
        std::string out;
        for (; node; node = node->GetNext()) {
            if (!out.empty())
                out += ' ';
            if (const auto* ln = dynamic_cast<const GR_LayerNode*>(node)) {
                std::string letters;
                for (const GR_VectorStroke* s : ln->GetLayer()->GetStrokes())
                    letters += Letter(s);
                std::sort(letters.begin(), letters.end());
                out += letters.empty() ? std::string("()") : letters;
            } else {
                out += '[' + writeList(node->GetFirstChild()) + ']';
            }
        }
        return out;
    }
};
