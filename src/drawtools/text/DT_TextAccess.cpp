/*
 * Edits the current text object of a drawing for the text tool: typing, formatting, moving,
 * clipboard and hit tests. The object is known by its position, and m_layer is a cached pointer
 * that is looked up again from the position at the start of most operations, since an undo may
 * have replaced the node. A recorded edit works on a copy from BeginUndo; EndUndo then serialises
 * the untouched node into a command and only afterwards writes the copy over the live layer.
 * m_typing joins consecutive keystrokes into one undo step, and whatever should break that run
 * clears it.
 */
#include "drawtools/text/DT_TextAccess.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/store/CPersistentStore.h"
#include "render/GR_TextLayerDrawer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/graphics/CPenStyle.h"
#include "vector/text/GR_TextLayer.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace {

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("DT_TextAccess", text)); }

// The first test relies on the kinds from kFont to kScript being consecutive values; a kind put
// between them would count as a character property too. SetFontProperties uses the answer to
// decide about undo.
bool IsCharacterProperty(int kind)
{
    return (kind >= OB_FontPropUpdateData::kFont && kind <= OB_FontPropUpdateData::kScript) ||
           kind == OB_FontPropUpdateData::kKerningAmount || kind == OB_FontPropUpdateData::kKerningOn;
}

// The pen the tools draw with: the one in force, else the context's.
CM_ColorId_t CurrentPenColour(const DT_ToolContext* context)
{
    if (const CPenStyle* pen = GR_GlobalPenStyleObservable().m_penInForce)
        return pen->GetColorID();
    // With neither a pen in force nor a context the colour is -1.
    return context ? context->GetPenStyle().GetColorID() : CM_ColorId_t(-1);
}

// Where segment p0-p1 crosses segment q0-q1; parallel and colinear pairs
// never count.
bool SegmentsCross(const GR_Point2d& p0, const GR_Point2d& p1, const GR_Point2d& q0, const GR_Point2d& q1)
{
    // Solves for the fraction along each segment. For (0,0)-(0,4) and (-2,1)-(2,1) the denominator
    // is -16, t = 0.25 and u = 0.5, so they cross. Touching at an end counts, as both ranges
    // include 0 and 1.
    const double rx = p1.x - p0.x, ry = p1.y - p0.y;
    const double sx = q1.x - q0.x, sy = q1.y - q0.y;
    const double denominator = rx * sy - ry * sx;
    if (denominator == 0.0)
        return false;
    const double qpx = q0.x - p0.x, qpy = q0.y - p0.y;
    const double t = (qpx * sy - qpy * sx) / denominator;
    const double u = (qpx * ry - qpy * rx) / denominator;
    return t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0;
}

}  // namespace

DT_TextAccess::DT_TextAccess(DT_ToolContext* context) : m_context(context) {}

DT_TextAccess::~DT_TextAccess() = default;

// ---------------------------------------------------------------- current object

void DT_TextAccess::SetCurrentDrawing(GR_VectorDrawingObj* drawing)
{
    // Layer and position mean nothing in another drawing, so they go together with the typing run.
    // Setting the same drawing again keeps them.
    if (drawing != m_drawing) {
        m_layer = nullptr;
        m_position = UT_NodePosition();
        m_typing = false;
    }
    m_drawing = drawing;
}

void DT_TextAccess::SetCurrentPosition(UT_NodePosition position)
{
    // Changes only the address: a cached layer is exchanged at the next update, while a null one
    // stays null until an update is forced.
    m_position = std::move(position);
}

void DT_TextAccess::SetCurrentTextLayer(const GR_TextLayer* layer)
{
    // The position survives this, so a forced update can find the object again.
    if (!layer || !layer->GetTextNode()) {
        // A run of typing never spans an undo or a reset of the tool.
        m_layer = nullptr;
        m_typing = false;
        return;
    }
    m_position = UT_NodePosition(layer->GetTextNode());
    m_layer = const_cast<GR_TextLayer*>(layer);
}

// Looks the layer up again from the position. A null m_layer means that no text is being edited,
// and it stays so unless force is set. If the position no longer leads to a text node, the layer
// becomes null, which is why callers test m_layer after this call and not before.
void DT_TextAccess::UpdateCurrentTextLayer(bool force)
{
    if (!(m_layer || force) || !m_drawing || m_position.IsEmpty())
        return;
    auto* node = dynamic_cast<GR_TextNode*>(m_drawing->GetTextNodeAt(m_position));
    m_layer = node ? node->GetTextLayer() : nullptr;
}

GR_TextLayer* DT_TextAccess::GetCurrentTextLayer()
{
    UpdateCurrentTextLayer(false);
    return m_layer;
}

// ---------------------------------------------------------------- queries

void DT_TextAccess::GetCurrentBox(GR_Point2d corners[4]) const
{
    // The refresh changes nothing but the cached pointer, hence the cast in a const query.
    const_cast<DT_TextAccess*>(this)->UpdateCurrentTextLayer(false);
    if (!m_layer) {
        std::fill(corners, corners + 4, GR_Point2d());
        return;
    }
    m_layer->getTransfoBox(corners);
}

GR_Rect2d DT_TextAccess::GetCurrentBox() const
{
    GR_Point2d corners[4];
    GetCurrentBox(corners);
    // Corners 0 and 2 are opposite each other. For rotated text the rectangle over that diagonal
    // need not enclose the other two corners.
    return GR_Rect2d(corners[2], corners[0]);
}

// On false both a and b keep the caller's values.
bool DT_TextAccess::GetTextCursorWPos(GR_Point2d& a, GR_Point2d& b)
{
    UpdateCurrentTextLayer(false);
    if (!m_layer)
        return false;
    GR_Point2d ends[2];
    if (!m_layer->compCursor(ends))
        return false;
    a = ends[0];
    b = ends[1];
    return true;
}

bool DT_TextAccess::IsCurrentInFixedWidthMode()
{
    UpdateCurrentTextLayer(false);
    return m_layer && m_layer->isFixedWidth();
}

bool DT_TextAccess::HasSelection()
{
    UpdateCurrentTextLayer(false);
    return m_layer && !m_layer->getSelectedText().empty();
}

bool DT_TextAccess::pointIsInsideBox(const GR_Point2d& p, const GR_Point2d corners[4])
{
    // The upright bounds reject most points cheaply and also supply the length of the ray.
    GR_Box2d bounds;
    for (int i = 0; i < 4; ++i)
        bounds.AddClosed(corners[i]);
    if (!bounds.IsContaining(p))
        return false;
    // A ray upwards, as long as the box is high, crosses exactly one edge
    // of a convex box from inside.
    const GR_Point2d top(p.x, p.y + bounds.GetHeight());
    int crossed = 0;
    // For corners (0,0), (4,0), (4,2), (0,2) and the point (1,1) the ray ends at (1,3): it meets
    // the upper edge, is parallel to both sides and starts above the lower edge, so the count is
    // 1. A point beneath a tilted box crosses two edges and is outside.
    for (int i = 0; i < 4; ++i)
        if (SegmentsCross(p, top, corners[i], corners[(i + 1) % 4]))
            ++crossed;
    return crossed == 1;
}

bool DT_TextAccess::PointIsOnText(const GR_Point2d& p, bool select)
{
    UpdateCurrentTextLayer(false);
    if (!m_drawing)
        return false;
    // Walks from the top node downwards, so where texts overlap the uppermost one wins.
    for (UT_Node* node = m_drawing->GetTopTextNode(); node; node = node->GetPreviousLeaf()) {
        auto* text = dynamic_cast<GR_TextNode*>(node);
        if (!text || !text->GetTextLayer())
            continue;
        GR_Point2d corners[4];
        text->GetTextLayer()->getTransfoBox(corners);
        if (!pointIsInsideBox(p, corners))
            continue;
        if (select) {
            m_position = UT_NodePosition(text);
            // Forced, because a click may pick a text while none is being edited.
            UpdateCurrentTextLayer(true);
        }
        return true;
    }
    return false;
}

void DT_TextAccess::GetIntersectingTextLayers(const GR_BezierPath2d& path, std::vector<const GR_TextLayer*>& out)
{
    UpdateCurrentTextLayer(false);
    if (!m_drawing)
        return;
    // Compares upright bounds only, so a slanted text can be reported although the path misses its
    // letters. Results are appended from the bottom text up, and what out already held stays.
    const GR_Box2d pathBox = path.GetBox();
    for (GR_TextNode* node = m_drawing->GetBottomTextNode(); node; node = node->GetNextTextNode()) {
        const GR_TextLayer* layer = node->GetTextLayer();
        if (!layer)
            continue;
        GR_Point2d corners[4];
        layer->getTransfoBox(corners);
        GR_Box2d box;
        for (const GR_Point2d& c : corners)
            box.AddClosed(c);
        if (box.IsIntersecting(pathBox))
            out.push_back(layer);
    }
}

// ---------------------------------------------------------------- pointer selection

void DT_TextAccess::StartHighlighting(const GR_Point2d& p)
{
    UpdateCurrentTextLayer(false);
    // PointIsOnText makes the text that was hit current before the cursor is set in it. The true
    // flag marks the start of the gesture; the continuing and ending calls pass false.
    if (PointIsOnText(p, true) && m_layer)
        m_layer->setCursorUnderMouse(p, true);
}

void DT_TextAccess::ContinueHighlighting(const GR_Point2d& p)
{
    UpdateCurrentTextLayer(false);
    if (m_layer)
        m_layer->setCursorUnderMouse(p, false);
}

void DT_TextAccess::StopHighlighting(const GR_Point2d& p)
{
    UpdateCurrentTextLayer(false);
    if (m_layer)
        m_layer->setCursorUnderMouse(p, false);
    // The highlighted range may have other formatting than before, so the panels are told.
    // Clearing m_typing makes the next key open a new undo step.
    updateFontTab();
    m_typing = false;
}

void DT_TextAccess::SelectAll()
{
    UpdateCurrentTextLayer(false);
    if (m_layer)
        m_layer->selectAll();
}

// ---------------------------------------------------------------- undo

GR_TextLayer* DT_TextAccess::BeginUndo()
{
    // The caller owns the copy. Nothing is recorded yet, so dropping the copy abandons the edit
    // without a trace.
    UpdateCurrentTextLayer(false);
    if (!m_layer)
        return nullptr;
    auto* copy = new GR_TextLayer;
    *copy = *m_layer;
    return copy;
}

// Null without a manager, which the command accepts. Otherwise the command that receives the
// stream takes it over and deletes it.
DB_MemFile* DT_TextAccess::storeToolSelection() const
{
    DT_DrawingToolManager* manager = m_context ? m_context->GetManager() : nullptr;
    if (!manager)
        return nullptr;
    auto* file = new DB_MemFile;
    CPersistentStore store(file, true);
    manager->StoreSelection(store);
    file->Reset();
    return file;
}

// Takes ownership of edited in every case, so callers release their pointer into it; on an early
// return the copy is freed and the live layer stays as it was.
void DT_TextAccess::EndUndo(GR_TextLayer* edited, const UT_String& label, DT_SwapTextLayerCommand::Type kind)
{
    std::unique_ptr<GR_TextLayer> owned(edited);
    UpdateCurrentTextLayer(false);
    if (!m_layer || !m_drawing || !m_layer->GetTextNode() || !edited)
        return;
    // Must come before the assignment: the command's constructor serialises the node at once, and
    // after the assignment it would store the new text as the old.
    auto command = std::make_unique<DT_SwapTextLayerCommand>(*m_layer->GetTextNode(), m_position, *m_drawing, kind,
                                                             storeToolSelection());
    *m_layer = *edited;
    // Without an undo manager the edit still takes effect and the command is simply dropped.
    if (UT_UndoRedoManager* undo = m_context ? m_context->GetUndoManager() : nullptr)
        undo->AddUndo(std::move(command), label);
}

void DT_TextAccess::markModified()
{
    if (m_drawing)
        m_drawing->UpdateModificationFlags();
}

// ---------------------------------------------------------------- keys

void DT_TextAccess::ManageKeyboardInput(PL_Keyboard::Key key, const UT_String& text)
{
    // The modifiers are read from the keyboard at this moment, not from the key that was passed
    // in.
    const PL_Keyboard::Flags flags(true);
    m_shift = flags.IsShiftPressed();
    m_command = flags.IsCommandPressed();
    m_alt = flags.IsAlternatePressed();
    std::unique_ptr<GR_TextLayer> copy(BeginUndo());
    if (!copy)
        return;
    const bool typing = m_typing;
    // kNothing throws the copy away, kApply writes it back without an undo step (cursor and
    // selection moves), and kChanged means that the text itself changed.
    enum { kNothing, kApply, kChanged } outcome = kNothing;
    const int code = key.code();
    if (!m_command) {
        switch (code) {
        case Qt::Key_Tab:
            // Character 9 is the tab.
            outcome = copy->insertCharacter(9) ? kChanged : kNothing;
            break;
        case Qt::Key_Backspace:
            outcome = copy->backSpace() ? kChanged : kNothing;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            outcome = copy->insertCharacter(GR_TextLayer::usEol) ? kChanged : kNothing;
            break;
        case Qt::Key_Delete:
            outcome = copy->deleteChar() ? kChanged : kNothing;
            break;
        case Qt::Key_Home:
            m_shift ? copy->selectToFirstChar() : copy->goToFirstChar();
            outcome = kApply;
            break;
        case Qt::Key_End:
            m_shift ? copy->selectToLastChar() : copy->goToLastChar();
            outcome = kApply;
            break;
        case Qt::Key_Left:
            m_shift ? copy->decrementSelection() : copy->goToPrevChar();
            outcome = kApply;
            break;
        case Qt::Key_Right:
            m_shift ? copy->incrementSelection() : copy->goToNextChar();
            outcome = kApply;
            break;
        // Listed so that they don't fall into the default branch, where any text that came with
        // the key would be inserted.
        case Qt::Key_Insert:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
            break;
        default:
            // One character per key event: anything after the first in text is ignored.
            if (!text.empty())
                outcome = copy->insertCharacter(text[0]) ? kChanged : kNothing;
            break;
        }
        // Moving the cursor ends the run, so what is typed at the new place is undone separately.
        if (outcome == kApply)
            m_typing = false;
    } else {
        switch (code) {
        case Qt::Key_A:
            if (!m_shift) {
                copy->selectAll();
                outcome = kApply;
            }
            break;
        case Qt::Key_C:
            // Copying leaves the outcome at kNothing, so the text and the typing run stay as they
            // are.
            CopyText(copy.get());
            break;
        case Qt::Key_V:
            // A paste is always a step of its own.
            PasteText(copy.get());
            EndUndo(copy.release(), Tr("Typing"), DT_SwapTextLayerCommand::kReplace);
            // Characters typed right after the paste find the flag set and are applied without
            // another record.
            m_typing = true;
            markModified();
            return;
        case Qt::Key_X:
            // The test matters because deleteChar also serves the Delete key and would act at the
            // cursor when nothing is selected.
            if (!copy->getSelectedText().empty()) {
                CopyText(copy.get());
                outcome = copy->deleteChar() ? kChanged : kNothing;
            }
            break;
        case Qt::Key_Z:
            // The undo replaces the node and may even remove the drawing:
            // nothing of it is touched afterwards.
            if (UT_UndoRedoManager* undo = m_context ? m_context->GetUndoManager() : nullptr)
                m_shift ? undo->Redo() : undo->Undo();
            return;
        default:
            break;
        }
    }
    if (outcome == kApply) {
        *m_layer = *copy;
    } else if (outcome == kChanged) {
        // Typing a, b, c records only at a, with the text before it; b and c go straight into the
        // layer, so one undo removes all three.
        if (!typing) {
            EndUndo(copy.release(), Tr("Typing"), DT_SwapTextLayerCommand::kReplace);
            m_typing = true;
        } else {
            *m_layer = *copy;
            updateFontTab();
        }
    }
    markModified();
}

// ---------------------------------------------------------------- properties

void DT_TextAccess::applyProperty(GR_TextLayer& layer, int kind, const OB_FontProperties& global)
{
    // Each case keeps m_properties in step with what is given to the layer, so both hold the same
    // value afterwards.
    switch (kind) {
    case OB_FontPropUpdateData::kFont:
        m_properties.m_font = global.m_font;
        m_properties.m_fontName = global.m_fontName;
        layer.setFont(global.m_font);
        break;
    case OB_FontPropUpdateData::kFontSize:
        m_properties.m_size = global.m_size;
        // Negative sizes become 0 before the unsigned conversion, and fractions are rounded: 11.6
        // gives 12.
        layer.setSize(static_cast<unsigned>(std::lround(std::max(0.0f, global.m_size))));
        break;
    case OB_FontPropUpdateData::kBold:
        m_properties.m_bold = global.m_bold;
        layer.setBold(global.m_bold);
        break;
    case OB_FontPropUpdateData::kItalic:
        m_properties.m_italic = global.m_italic;
        layer.setItalic(global.m_italic);
        break;
    case OB_FontPropUpdateData::kScript:
        m_properties.m_script = global.m_script;
        // 1 is subscript and 2 superscript; any other value switches both off. updateFontTab uses
        // the same numbers in the other direction.
        if (global.m_script == 1) {
            layer.setSubscript(true);
        } else if (global.m_script == 2) {
            layer.setSuperscript(true);
        } else {
            layer.setSubscript(false);
            layer.setSuperscript(false);
        }
        break;
    case OB_FontPropUpdateData::kKerningAmount:
        m_properties.m_kerningAmount = global.m_kerningAmount;
        // setKerning is called with an int for the amount and with a bool for the switch below, so
        // these casts pick the overload; keep them.
        layer.setKerning(static_cast<int>(global.m_kerningAmount));
        break;
    case OB_FontPropUpdateData::kKerningOn:
        m_properties.m_kerning = global.m_kerning;
        layer.setKerning(static_cast<bool>(global.m_kerning));
        break;
    case OB_FontPropUpdateData::kAlign:
        m_properties.m_alignment = global.m_alignment;
        // Clamped so that the cast can't produce a style outside 0 to 3.
        layer.setAlignment(static_cast<GR_TextLayer::BlockFormatStyle_>(std::clamp(global.m_alignment, 0, 3)));
        break;
    case OB_FontPropUpdateData::kIndent:
        m_properties.m_indent = global.m_indent;
        layer.setIndent(global.m_indent);
        break;
    case OB_FontPropUpdateData::kLineSpacing:
        m_properties.m_lineSpacing = global.m_lineSpacing;
        layer.setLineSpacing(global.m_lineSpacing);
        break;
    case OB_FontPropUpdateData::kLeftMargin:
        m_properties.m_leftMargin = global.m_leftMargin;
        layer.setLeftMargin(global.m_leftMargin);
        break;
    case OB_FontPropUpdateData::kRightMargin:
        m_properties.m_rightMargin = global.m_rightMargin;
        layer.setRightMargin(global.m_rightMargin);
        break;
    case OB_FontPropUpdateData::kFillColor: {
        // The text takes the pen's colour, and so does the font panel.
        const CM_ColorId_t colour = CurrentPenColour(m_context);
        m_properties.m_colorId = colour;
        FUI_GlobalFontPropObservable& observable = FUI_GlobalFontPropObservableInstance();
        // Copied, changed and set back whole, so the panel's other properties survive.
        OB_FontProperties updated = observable.GetFontProperties();
        updated.m_colorId = colour;
        observable.SetFontProperties(updated);
        layer.setFillColor(colour.Value());
        break;
    }
    default:
        break;
    }
}

void DT_TextAccess::SetFontProperties(const OB_FontPropUpdateData& data, bool giveFocusBack)
{
    (void)giveFocusBack;  // the canvas keeps the focus in this program
    UpdateCurrentTextLayer(false);
    if (!m_layer)
        return;
    // A format change ends the typing run, so text typed afterwards gets its own undo step.
    m_typing = false;
    // A refresh goes the other way: the panels are filled from the text and the text isn't
    // changed.
    if (data.m_kind == OB_FontPropUpdateData::kRefresh) {
        updateFontTab();
        return;
    }
    std::unique_ptr<GR_TextLayer> copy(BeginUndo());
    const bool selected = !copy->getSelectedText().empty();
    bool record = data.m_record;
    static const int kAllInOrder[] = {
        OB_FontPropUpdateData::kFont,          OB_FontPropUpdateData::kFontSize,    OB_FontPropUpdateData::kBold,
        OB_FontPropUpdateData::kItalic,        OB_FontPropUpdateData::kScript,      OB_FontPropUpdateData::kKerningAmount,
        OB_FontPropUpdateData::kKerningOn,     OB_FontPropUpdateData::kAlign,       OB_FontPropUpdateData::kIndent,
        OB_FontPropUpdateData::kLineSpacing,   OB_FontPropUpdateData::kLeftMargin,  OB_FontPropUpdateData::kRightMargin,
        OB_FontPropUpdateData::kFillColor};
    std::vector<int> kinds;
    if (data.m_kind == OB_FontPropUpdateData::kAllProperties)
        kinds.assign(std::begin(kAllInOrder), std::end(kAllInOrder));
    else
        kinds.push_back(data.m_kind);
    for (int kind : kinds) {
        // Read again for each kind, since applyProperty can itself write to the shared properties,
        // as it does for the fill colour.
        const OB_FontProperties global = FUI_GlobalFontPropObservableInstance().GetFontProperties();
        applyProperty(*copy, kind, global);
        // One character property without a selection turns recording off for the whole batch. So
        // kAllProperties with just a cursor changes even the alignment without an undo step, while
        // kAlign on its own is recorded if the sender asked for it.
        if (IsCharacterProperty(kind) && !selected)
            record = false;
    }
    if (record) {
        EndUndo(copy.release(), Tr("Text Property Modified"), DT_SwapTextLayerCommand::kReplace);
    } else {
        *m_layer = *copy;
    }
    markModified();
}

void DT_TextAccess::updateFontTab()
{
    UpdateCurrentTextLayer(false);
    if (!m_layer)
        return;
    // Character values come from the cursor's state, block values such as alignment and margins
    // from the layer itself.
    const GR_TextLayer::TextCursor::TextCursorState* state = m_layer->getState();
    m_properties.m_font = state->font;
    m_properties.m_size = static_cast<float>(state->size);
    m_properties.m_bold = state->bold;
    m_properties.m_italic = state->italic;
    m_properties.m_script = state->subscript ? 1 : state->superscript ? 2 : 0;
    m_properties.m_kerningAmount = state->kerningAmount;
    m_properties.m_kerning = state->kerning;
    m_properties.m_colorId = UT_Id::FromInt64(state->fillColor);
    m_properties.m_alignment = m_layer->getAlignment();
    m_properties.m_indent = m_layer->getIndent();
    m_properties.m_leftMargin = m_layer->getLeftMargin();
    m_properties.m_rightMargin = m_layer->getRightMargin();
    m_properties.m_lineSpacing = m_layer->getLineSpacing();
    DT_DrawingToolManager* manager = m_context ? m_context->GetManager() : nullptr;
    // Sent with recording off, so a receiver that passes it on to SetFontProperties adds no undo
    // step.
    OB_FontPropUpdateData data(OB_FontPropUpdateData::kAllProperties, false);
    data.m_properties = m_properties;
    FUI_GlobalFontPropObservableInstance().UpdateAllObserver(manager, data);
    // The colour panel shows the text's colour.
    GR_PenStyleObservable& pens = GR_GlobalPenStyleObservable();
    // The colour goes to both pens, the one in force and the context's, because CurrentPenColour
    // may read either. Otherwise the next fill colour change could bring back an old colour.
    if (pens.m_penInForce)
        pens.m_penInForce->SetColorID(m_properties.m_colorId);
    if (m_context) {
        CPenStyle pen = m_context->GetPenStyle();
        pen.SetColorID(m_properties.m_colorId);
        m_context->SetPenStyle(pen);
    }
    OB_PenStyleUpdateData penData;
    penData.kind = OB_PenStyleUpdateData::PenColourChanged;
    pens.UpdateAllObserver(manager, penData);
}

// ---------------------------------------------------------------- width

void DT_TextAccess::SetFixedWidthMode(bool on)
{
    std::unique_ptr<GR_TextLayer> copy(BeginUndo());
    if (!copy)
        return;
    // Changed on the copy, so the undo step holds the text in its former width mode.
    copy->setFixedWidth(on);
    EndUndo(copy.release(), Tr("Set Text Width Mode"), DT_SwapTextLayerCommand::kReplace);
    markModified();
}

void DT_TextAccess::SetCurrentTextBlockWidth(double width)
{
    std::unique_ptr<GR_TextLayer> copy(BeginUndo());
    if (!copy)
        return;
    // Giving a width also switches to fixed width, and both changes share one undo step.
    copy->setFixedWidth(true);
    copy->setTextWidth(width);
    EndUndo(copy.release(), Tr("Set Text Width"), DT_SwapTextLayerCommand::kReplace);
    markModified();
}

// ---------------------------------------------------------------- objects

GR_TextNode* DT_TextAccess::CreateNewTextObject(const GR_Point2d& at, const GR_Point2d&, bool record,
                                                const GR_TextLayer* source, const GR_Vector2d& offset)
{
    UpdateCurrentTextLayer(false);
    if (!m_drawing)
        return nullptr;
    // A local access without a tool context, used through the call that records nothing; the undo
    // step is added by hand below.
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(m_drawing);
    GR_TextLayer* layer = access.CreateTextLayerAboveNoUndo(nullptr);
    if (!layer || !layer->GetTextNode())
        return nullptr;
    // A copy keeps the place and formatting of its source and is only shifted by offset; at is
    // used for a new, empty object alone.
    if (source) {
        *layer = *source;
        layer->translate(offset);
    } else {
        // Subtracting the origin turns the point into a vector: (30,40) moves the layer by 30 and
        // 40.
        layer->translate(at - GR_Point2d(0.0, 0.0));
    }
    // Made current before the font properties are applied, since SetFontProperties works on the
    // current layer.
    m_layer = layer;
    m_position = UT_NodePosition(layer->GetTextNode());
    if (record)
        if (UT_UndoRedoManager* undo = m_context ? m_context->GetUndoManager() : nullptr)
            undo->AddUndo(std::make_unique<DT_SwapTextLayerCommand>(*layer->GetTextNode(), m_position, *m_drawing,
                                                                     DT_SwapTextLayerCommand::kRemove,
                                                                     storeToolSelection()),
                          Tr("New Text Object"));
    // A new object takes over the panel's settings. Recording is off, so one undo takes the whole
    // object away and not just its formatting.
    if (!source)
        SetFontProperties(OB_FontPropUpdateData(OB_FontPropUpdateData::kAllProperties, false), false);
    m_typing = false;
    markModified();
    UpdateCurrentTextLayer(false);
    return m_layer ? m_layer->GetTextNode() : nullptr;
}

void DT_TextAccess::BeginMove()
{
    // Holds the state before the move for EndMove; a backup left from an earlier move is freed.
    m_moveBackup.reset(BeginUndo());
}

// Shifts the live layer at once and records nothing. Calls add up: (3,0) followed by (2,1) moves
// the text by (5,1), and EndMove records the sum as one step.
void DT_TextAccess::MoveTextObject(const GR_Vector2d& v)
{
    UpdateCurrentTextLayer(false);
    if (m_layer)
        m_layer->translate(v);
}

void DT_TextAccess::EndMove()
{
    UpdateCurrentTextLayer(false);
    if (m_moveBackup && m_layer && m_drawing) {
        // The command keeps the object as it was before the move.
        GR_TextNode before(m_moveBackup.release());
        if (UT_UndoRedoManager* undo = m_context ? m_context->GetUndoManager() : nullptr)
            undo->AddUndo(std::make_unique<DT_SwapTextLayerCommand>(before, m_position, *m_drawing,
                                                                     DT_SwapTextLayerCommand::kMove,
                                                                     storeToolSelection()),
                          Tr("Move Text Object"));
    }
    m_moveBackup.reset();
    markModified();
}

void DT_TextAccess::StopEditing()
{
    UpdateCurrentTextLayer(false);
    if (m_layer && m_drawing) {
        // Selecting everything makes getSelectedText return the whole text, so an empty result
        // means an empty object.
        m_layer->selectAll();
        if (m_layer->getSelectedText().empty() && m_layer->GetTextNode()) {
            // An empty object goes; its undo brings it back empty.
            if (UT_UndoRedoManager* undo = m_context ? m_context->GetUndoManager() : nullptr)
                undo->AddUndo(std::make_unique<DT_SwapTextLayerCommand>(*m_layer->GetTextNode(), m_position,
                                                                         *m_drawing, DT_SwapTextLayerCommand::kInsert,
                                                                         storeToolSelection()),
                              Tr("Delete Text Object"));
            GR_DrawingAccess access(nullptr);
            access.SetCurrentDrawing(m_drawing);
            access.EraseTextNodeAt(m_position);
        }
    }
    // The object is no longer being edited, but its position is kept.
    m_layer = nullptr;
    m_typing = false;
}

// ---------------------------------------------------------------- clipboard

void DT_TextAccess::CopyText(GR_TextLayer* layer)
{
    // Qt's clipboard needs a QGuiApplication, so under a plain QCoreApplication copying does
    // nothing.
    if (!layer || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QGuiApplication::clipboard()->setText(layer->getSelectedText().ToQString());
}

void DT_TextAccess::PasteText(GR_TextLayer* layer)
{
    if (!layer || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard, or one without text, leaves the layer unchanged.
    if (text.isEmpty())
        return;
    // Works on the layer it is given, which is the BeginUndo copy for both paste commands; making
    // it live and recording it is up to the caller.
    layer->insertString(UT_String(text));
    markModified();
}

void DT_TextAccess::Copy()
{
    UpdateCurrentTextLayer(false);
    CopyText(m_layer);
}

void DT_TextAccess::Cut()
{
    UpdateCurrentTextLayer(false);
    if (!m_layer)
        return;
    CopyText(m_layer);
    // Without a selection deleteChar would act at the cursor, so cutting nothing must not reach
    // it.
    if (!m_layer->getSelectedText().empty())
        m_layer->deleteChar();
    markModified();
}

void DT_TextAccess::Paste()
{
    // As the paste key: a step of its own, so undo takes the pasted text
    // away and nothing else.
    std::unique_ptr<GR_TextLayer> copy(BeginUndo());
    if (!copy)
        return;
    // The serialised bytes from before the paste are kept to find out whether it changed anything.
    const std::string before = copy->getStream().bytes.empty() ? std::string()
                                                               : std::string(copy->getStream().bytes.begin(),
                                                                             copy->getStream().bytes.end());
    PasteText(copy.get());
    // With an empty clipboard the bytes are equal, so the copy is dropped and no empty undo step
    // appears.
    if (std::string(copy->getStream().bytes.begin(), copy->getStream().bytes.end()) == before)
        return;
    EndUndo(copy.release(), Tr("Typing"), DT_SwapTextLayerCommand::kReplace);
    m_typing = true;
    markModified();
}

void DT_TextAccess::DrawCurrentWithSelection(CGraphicOps& ops)
{
    UpdateCurrentTextLayer(false);
    // The count alone isn't enough: the selected text must be non-empty as well before a highlight
    // is drawn.
    if (m_layer && m_drawing && m_layer->getSelectionCnt() != 0 && !m_layer->getSelectedText().empty())
        GR_TextLayerDrawer::GetInstance()->DrawSelection(m_layer, ops);
}
