/*
 * Turns drawing calls either into a recorded display list or into immediate work for a back end.
 * While a list is open, between Begin and End, state and shape calls append tagged records;
 * otherwise they go to virtual Impl hooks that a back end overrides. On both paths a shape gathers
 * its vertices, colours, indices and textures in shared arrays between StartShapePrimitive and
 * EndObject, and records refer to them by position. The canvas class builds clipping masks, colour
 * references and flattening on stencil hooks, and the masks lean on the stack of saved graphic
 * state.
 */
#include "canvas/VS_Canvas.h"

#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_RenderContext.h"
#include "core/base/UT_Logging.h"

#include <utility>

// ---------------------------------------------------------------- state

VS_CanvasObjBuilder::GraphicState::GraphicState(const VS_CanvasObjBuilder& builder, bool onlyMatrices)
    : matricesOnly(onlyMatrices), model(VS_Matrix::CreateIdentity()), projection(VS_Matrix::CreateIdentity())
{
    // Both matrices start as identity because the builder's own getters write nothing; a back end
    // that overrides neither is saved as identity.
    builder.GetModelMatrix(model);
    builder.GetProjectionMatrix(projection);
    // A matrix-only entry never reads the other state, so RestoreState must check matricesOnly
    // before it uses those fields.
    if (!matricesOnly) {
        auto& b = const_cast<VS_CanvasObjBuilder&>(builder);
        depthEnabled = b.IsDepthModeEnabled();
        depthClipping = b.IsDepthClippingEnabled();
        transparency = b.GetTransparency();
        depthTest = b.GetDepthTest();
        smoothing = b.GetSmoothing();
    }
}

VS_CanvasObjBuilder::VS_CanvasObjBuilder()
{
    // Slot 0 holds an empty texture, so a recorded textureIndex of 0 means untextured and real
    // textures start at 1. ClearCurrentArrays puts the same slot back after each clear.
    m_textures.Add(VS_CanvasTexturePtr());
}

VS_CanvasObjBuilder::~VS_CanvasObjBuilder()
{
    // Frees a list whose End was never called. A list handed out by End is no longer tracked here,
    // so the caller must delete it.
    delete m_recording;
}

// ---------------------------------------------------------------- base Impls

void VS_CanvasObjBuilder::AddBitmapImpl(const BM_Bitmap&) {}
void VS_CanvasObjBuilder::SetArrays(VS_Vector*, VS_RGBA*) {}
void VS_CanvasObjBuilder::SetArray(VS_Vector*, unsigned long, VS_RGBA) {}
void VS_CanvasObjBuilder::SetColor(VS_RGBA) {}
void VS_CanvasObjBuilder::ClearArrays() {}
void VS_CanvasObjBuilder::RenderVertices(unsigned, unsigned, unsigned, const VS_TextureCoord*,
                                         const VS_CanvasTextureObj*)
{
}
void VS_CanvasObjBuilder::RenderIndexVertices(unsigned, unsigned, const unsigned long*) {}
void VS_CanvasObjBuilder::Points(unsigned, unsigned, const VS_Vector*, const VS_RGBA*) {}
void VS_CanvasObjBuilder::SetDepthTestImpl(DepthMode) {}
void VS_CanvasObjBuilder::SetBlendModeImpl(BlendMode) {}
void VS_CanvasObjBuilder::SetSmoothingImpl(bool) {}
void VS_CanvasObjBuilder::SetTransparencyImpl(bool) {}
void VS_CanvasObjBuilder::SetDepthImpl(bool) {}
void VS_CanvasObjBuilder::SetLineWidthImpl(float) {}
void VS_CanvasObjBuilder::SetPointSizeImpl(float) {}
// Leaves the argument untouched, so a caller has to fill it with identity first, as the callers
// here do.
void VS_CanvasObjBuilder::GetProjectionMatrix(VS_Matrix&) const {}
void VS_CanvasObjBuilder::GetModelMatrix(VS_Matrix&) const {}
void VS_CanvasObjBuilder::BeginClippingMaskImpl(bool) {}
void VS_CanvasObjBuilder::EndClippingMaskImpl() {}
void VS_CanvasObjBuilder::ClearClippingMaskImpl() {}
void VS_CanvasObjBuilder::BeginColorRefImpl(VS_ColorTransform*, unsigned, const VS_CanvasObjId&, const VS_RGBA*,
                                            const VS_Vector&, const VS_Vector&, const VS_Matrix&)
{
}
void VS_CanvasObjBuilder::EndColorRefImpl(VS_ColorTransform*, unsigned, CGraphicOps&) {}
void VS_CanvasObjBuilder::FillPathImpl() {}
void VS_CanvasObjBuilder::StrokePathImpl() {}
void VS_CanvasObjBuilder::SetClippingPathImpl() {}
void VS_CanvasObjBuilder::ClearClippingPathImpl() {}
void VS_CanvasObjBuilder::FillAndStrokePathImpl() {}
void VS_CanvasObjBuilder::SetFillColorImpl(const VS_RGBA&) {}
void VS_CanvasObjBuilder::SetStrokeColorImpl(const VS_RGBA&) {}
void VS_CanvasObjBuilder::AddEllipseImpl(const VS_Vector&, const VS_Vector&) {}

// ---------------------------------------------------------------- recording

bool VS_CanvasObjBuilder::Begin(bool colourPerVertex)
{
    if (m_recording) {
        // Lists do not nest. A second Begin deletes the unfinished list, drops its pending arrays
        // and open flat objects below, then starts afresh and still returns true.
        qCWarning(lcCanvas, "Error... nested canvas obj...");
        delete m_recording;
        m_recording = nullptr;
    }
    m_recording = new VS_CanvasObj(colourPerVertex);
    m_flatObjects.clear();
    ClearCurrentArrays();
    return true;
}

VS_CanvasObj* VS_CanvasObjBuilder::End()
{
    if (!m_recording)
        return nullptr;
    // The records hold positions in the pending arrays, not pointers, so each array has to move
    // into the list whole and in its order.
    VS_CanvasObj* list = m_recording;
    m_recording = nullptr;
    // Save the pending arrays into the list.
    list->Vertices().Items() = std::move(m_vertices.Items());
    list->Colours().Items() = std::move(m_colours.Items());
    list->TexCoords().Items() = std::move(m_texCoords.Items());
    list->Indices().Items() = std::move(m_indices.Items());
    list->Textures().Items() = std::move(m_textures.Items());
    m_flatObjects.clear();
    // A moved-from vector has no dependable contents, so this reset is also what brings back the
    // empty texture and the start positions for the next primitive.
    ClearCurrentArrays();
    return list;
}

void VS_CanvasObjBuilder::StartShapePrimitive(unsigned kind)
{
    // Notes where each array stands, so that EndObject can find this primitive's share by
    // subtraction. It has to come before the primitive's own vertices, colours, textures and
    // indices.
    m_currentKind = kind;
    m_colourStart = static_cast<unsigned>(m_colours.size());
    m_texCoordStart = static_cast<unsigned>(m_texCoords.size());
    m_textureStart = static_cast<unsigned>(m_textures.size());
    m_indexStart = static_cast<unsigned>(m_indices.size());
    // AddIndex adds the vertex start and the group base, so only one of them may carry the offset.
    // With ten vertices stored, a lone indexed primitive gets start 10 and base 0, while one in a
    // group opened there gets start 0 and base 10; index 2 becomes 12 either way.
    if ((kind >= 28 && kind <= 34) || kind == 37 || kind == 38)
        m_vertexStart = static_cast<unsigned>(m_vertices.size());
    else if (IsIndexedKind(kind))
        m_vertexStart = m_groupBase != 0 ? 0 : static_cast<unsigned>(m_vertices.size());
}

void VS_CanvasObjBuilder::ClearCurrentArrays()
{
    m_vertices.Clear();
    m_colours.Clear();
    m_texCoords.Clear();
    m_indices.Clear();
    m_textures.Clear();
    m_textures.Add(VS_CanvasTexturePtr());
    m_vertexStart = m_colourStart = m_texCoordStart = m_indexStart = 0;
    m_textureStart = 1;
}

void VS_CanvasObjBuilder::AddColor(const VS_RGBA& colour)
{
    // Red and blue trade places here when m_swap is set, so the stored colours are already
    // swapped. Outside a primitive (kind 0) only the current colour changes, and EndObject later
    // uses it for shapes that bring none.
    m_currentColour = m_swap ? VS_RGBA(colour.blue, colour.green, colour.red, colour.alpha) : colour;
    if (m_currentKind != 0)
        m_colours.Add(m_currentColour);
}

void VS_CanvasObjBuilder::AddIndex(int i)
{
    m_indices.Add(static_cast<unsigned long>(static_cast<long>(i) + m_vertexStart + m_groupBase));
}

void VS_CanvasObjBuilder::AddTexture(const VS_CanvasTextureObj* texture)
{
    m_textures.Add(VS_CanvasTexturePtr(texture));
}

void VS_CanvasObjBuilder::BeginGroupOfIndexedPrimitives()
{
    // Groups do not nest: a second begin keeps the first base, and the first end closes the group.
    if (m_group)
        return;
    m_group = true;
    m_groupBase = static_cast<unsigned>(m_vertices.size());
}

void VS_CanvasObjBuilder::EndGroupOfIndexedPrimitives()
{
    m_group = false;
    m_groupBase = 0;
}

void VS_CanvasObjBuilder::EndObject()
{
    // Each count is the array's size now minus its size at StartShapePrimitive. The vertex count
    // is guarded, since an unsigned subtraction below zero would wrap to a huge number.
    const unsigned kind = m_currentKind;
    const unsigned vertexCount = static_cast<unsigned>(m_vertices.size());
    const unsigned n = vertexCount >= m_vertexStart ? vertexCount - m_vertexStart : 0;
    unsigned c = static_cast<unsigned>(m_colours.size()) - m_colourStart;
    const unsigned k = static_cast<unsigned>(m_indices.size()) - m_indexStart;
    const bool addedTexture = m_textures.size() > m_textureStart;

    // A primitive without colours takes the current one; a colour-per-vertex
    // list gets one colour for every vertex.
    if (m_recording && m_recording->ColourPerVertex()) {
        // Pads with the current colour, the last one given to AddColor: four vertices with two
        // colours get two more copies of the second.
        while (c < n) {
            m_colours.Add(m_currentColour);
            ++c;
        }
    } else if (c == 0) {
        // One colour then stands for the whole primitive, and colourStart points at a real entry
        // even when the caller gave none.
        m_colours.Add(m_currentColour);
        c = 1;
    }

    if (m_recording) {
        using namespace VS_Record;
        if (IsIndexedKind(kind)) {
            auto* r = m_recording->AddPrimitive<IndexedShape>(kind);
            r->indexCount = k;
            r->indexStart = m_indexStart;
            r->colourStart = m_colourStart;
            r->colourCount = c;
        } else if (kind >= 28 && kind <= 33) {
            auto* r = m_recording->AddPrimitive<Shape>(kind);
            r->vertexCount = n;
            r->vertexStart = m_vertexStart;
            r->texCoordStart = m_texCoordStart;
            // Refers to the first texture added since the start; further ones are stored but not
            // named by this record.
            r->textureIndex = addedTexture ? m_textureStart : 0;
            r->colourStart = m_colourStart;
            r->colourCount = c;
        } else if (kind == Points2ColorsKind) {
            auto* r = m_recording->AddPrimitive<Point2Colors>(kind);
            r->count = n;
            r->vertexStart = m_vertexStart;
            r->colourStart = m_colourStart;
        } else if (kind == Path || kind == SubPath) {
            auto* r = m_recording->AddPrimitive<PathContour>(kind);
            r->vertexCount = n;
            r->vertexStart = m_vertexStart;
        }
    } else {
        const VS_CanvasTextureObj* texture = addedTexture ? m_textures[m_textureStart].get() : nullptr;
        // Indices already hold the vertex start: bind indexed primitives from
        // the first vertex, the others from their own first vertex.
        const unsigned bindFrom = IsIndexedKind(kind) ? 0 : m_vertexStart;
        // Both are pointers into the pending arrays, null when the position is past the end, and
        // they hold only until those arrays change.
        VS_Vector* vertices = m_vertices.At(bindFrom);
        VS_RGBA* colours = m_colours.At(m_colourStart);
        // Two or more colours are bound as an array; a lone one goes by value with the number of
        // vertices bound. The min keeps that unsigned count from wrapping when the start lies past
        // the end.
        if (c > 1)
            SetArrays(vertices, colours);
        else
            SetArray(vertices, vertexCount - std::min(bindFrom, vertexCount), colours ? *colours : m_currentColour);
        const VS_TextureCoord* texCoords =
            m_texCoords.size() > m_texCoordStart ? m_texCoords.At(m_texCoordStart) : nullptr;
        if (IsIndexedKind(kind)) {
            RenderIndexVertices(kind, k, m_indices.At(m_indexStart));
        } else if ((kind >= 28 && kind <= 32) || kind == Path || kind == SubPath) {
            RenderVertices(kind, n, 0, texCoords, texture);
        } else if (kind == PointList) {
            Points(n, c, vertices, colours);
        }
        // The back end was given pointers into the pending arrays, so it lets go of them before
        // they are emptied. Nothing gathered for this primitive carries over to the next one.
        ClearArrays();
        ClearCurrentArrays();
    }
    m_currentKind = 0;
}

// ---------------------------------------------------------------- matrices and state

void VS_CanvasObjBuilder::SetProjectionMatrix(const VS_Matrix& m)
{
    // With a list open the matrix is only noted down: the canvas's own matrix and the cached
    // product stay as they are. The other matrix calls follow the same rule.
    if (m_recording) {
        auto* r = m_recording->AddPrimitive<VS_Record::Matrix>(8);
        std::copy(m.m, m.m + 16, r->m);
        return;
    }
    // The cached product of model and projection depends on this matrix; without this,
    // BeginFlatObject would go on testing against the old view.
    m_world2DeviceValid = false;
    SetProjectionMatrixImpl(m);
}

void VS_CanvasObjBuilder::SetModelMatrix(const VS_Matrix& m)
{
    if (m_recording) {
        auto* r = m_recording->AddPrimitive<VS_Record::Matrix>(6);
        std::copy(m.m, m.m + 16, r->m);
        return;
    }
    m_world2DeviceValid = false;
    SetModelMatrixImpl(m);
}

void VS_CanvasObjBuilder::AddModelMatrix(const VS_Matrix& m)
{
    if (m_recording) {
        auto* r = m_recording->AddPrimitive<VS_Record::Matrix>(5);
        std::copy(m.m, m.m + 16, r->m);
        return;
    }
    VS_Matrix model = VS_Matrix::CreateIdentity();
    GetModelMatrix(model);
    m_world2DeviceValid = false;
    // The left factor acts first, so m is applied to points before the model matrix already in
    // place. With a scale by 2 in place, adding a shift by 5 takes x = 1 to 6 and then to 12.
    SetModelMatrixImpl(m * model);
}

void VS_CanvasObjBuilder::AddPostProjectionMatrix(const VS_Matrix& m)
{
    if (m_recording) {
        auto* r = m_recording->AddPrimitive<VS_Record::Matrix>(7);
        std::copy(m.m, m.m + 16, r->m);
        return;
    }
    VS_Matrix projection = VS_Matrix::CreateIdentity();
    GetProjectionMatrix(projection);
    m_world2DeviceValid = false;
    // Here m is the right factor, so it acts after the projection, on projected coordinates.
    SetProjectionMatrixImpl(projection * m);
}

void VS_CanvasObjBuilder::RestoreState(const GraphicState& state)
{
    // Uses the public setters, which also drop the cached product. They would record if a list
    // were open, but both callers return before this point in that case. Blend mode, line width
    // and point size are not put back.
    SetModelMatrix(state.model);
    SetProjectionMatrix(state.projection);
    if (!state.matricesOnly) {
        SetDepthMode(state.depthEnabled, state.depthClipping);
        SetTransparency(state.transparency);
        SetDepthTest(state.depthTest);
        SetSmoothing(state.smoothing);
    }
}

void VS_CanvasObjBuilder::PushMatrix()
{
    if (m_recording) {
        m_recording->AddPrimitive<VS_Record::ArgumentLess>(3);
        return;
    }
    // Matrix-only and full entries share one stack. What comes back depends on the entry on top,
    // not on whether PopMatrix or RestoreGraphicState takes it off, so the two kinds of pair must
    // nest strictly.
    m_stateStack.emplace_back(*this, true);
}

void VS_CanvasObjBuilder::PopMatrix()
{
    if (m_recording) {
        m_recording->AddPrimitive<VS_Record::ArgumentLess>(4);
        return;
    }
    // A pop without a matching push is ignored and leaves the state as it is.
    if (m_stateStack.empty())
        return;
    GraphicState state = m_stateStack.back();
    m_stateStack.pop_back();
    RestoreState(state);
}

void VS_CanvasObjBuilder::SaveGraphicState()
{
    if (m_recording) {
        m_recording->AddPrimitive<VS_Record::ArgumentLess>(9);
        return;
    }
    m_stateStack.emplace_back(*this, false);
}

void VS_CanvasObjBuilder::RestoreGraphicState()
{
    if (m_recording) {
        m_recording->AddPrimitive<VS_Record::ArgumentLess>(10);
        return;
    }
    if (m_stateStack.empty())
        return;
    GraphicState state = m_stateStack.back();
    m_stateStack.pop_back();
    RestoreState(state);
}

namespace {
template <class T, class V>
bool RecordMonadic(VS_CanvasObj* list, uint32_t tag, V value, uint8_t passBits = 255)
{
    // False means no list is open, and the setter then calls its Impl hook; a value is thus either
    // recorded or applied, never both. Setters without a pass mask record 255, all bits set.
    if (!list)
        return false;
    auto* r = list->AddPrimitive<VS_Record::Monadic<T>>(tag);
    r->value = static_cast<T>(value);
    r->passBits = passBits;
    return true;
}
} // namespace

void VS_CanvasObjBuilder::SetDepthTest(DepthMode mode)
{
    if (!RecordMonadic<int32_t>(m_recording, 11, mode))
        SetDepthTestImpl(mode);
}

void VS_CanvasObjBuilder::SetTransparency(bool on)
{
    if (!RecordMonadic<uint8_t>(m_recording, 12, on))
        SetTransparencyImpl(on);
}

void VS_CanvasObjBuilder::SetDepth(bool on)
{
    if (!RecordMonadic<uint8_t>(m_recording, 13, on))
        SetDepthImpl(on);
}

void VS_CanvasObjBuilder::SetLineWidth(float width)
{
    if (!RecordMonadic<float>(m_recording, 14, width))
        SetLineWidthImpl(width);
}

void VS_CanvasObjBuilder::SetPointSize(float size)
{
    if (!RecordMonadic<float>(m_recording, 15, size))
        SetPointSizeImpl(size);
}

void VS_CanvasObjBuilder::SetSmoothing(bool on)
{
    if (!RecordMonadic<uint8_t>(m_recording, 16, on))
        SetSmoothingImpl(on);
}

void VS_CanvasObjBuilder::SetBlendMode(BlendMode mode)
{
    if (!RecordMonadic<int32_t>(m_recording, 17, mode))
        SetBlendModeImpl(mode);
}

void VS_CanvasObjBuilder::BeginClippingMask(bool maskOnly, unsigned char passBits)
{
    // The pass bits go into the record only; in immediate mode the mask begins whatever they are.
    // The calls that end and clear the mask treat them alike.
    if (!RecordMonadic<uint8_t>(m_recording, 18, maskOnly, passBits))
        BeginClippingMaskImpl(maskOnly);
}

void VS_CanvasObjBuilder::ClearClippingMask(const VS_Vector&, const VS_Vector&, unsigned char passBits)
{
    if (!RecordMonadic<uint8_t>(m_recording, 19, 0, passBits))
        ClearClippingMaskImpl();
}

void VS_CanvasObjBuilder::EndClippingMask(unsigned char passBits)
{
    if (!RecordMonadic<uint8_t>(m_recording, 21, 0, passBits))
        EndClippingMaskImpl();
}

bool VS_CanvasObjBuilder::BeginFlatObject(const VS_Vector& min, const VS_Vector& max, unsigned id,
                                          unsigned char passBits)
{
    if (m_recording) {
        // Read before the record is added, so it is the position where that record will land.
        // EndFlatObject uses it to find the record again and fill in endPos.
        m_flatObjects.push_back(m_recording->PrimitiveEnd());
        auto* r = m_recording->AddPrimitive<VS_Record::BeginFlatObject>(1);
        r->min = min;
        r->max = max;
        r->id = id;
        r->passBits = passBits;
        return true;
    }
    const VS_Matrix& w = GetWorld2NormalizedDeviceMatrix();
    const VS_Vector corners[4] = {VS_Vector(min.x, min.y, 0), VS_Vector(min.x, max.y, 0),
                                  VS_Vector(max.x, min.y, 0), VS_Vector(max.x, max.y, 0)};
    // Each corner gets one bit for every side of the view it lies beyond, and the codes are ANDed
    // together. A bit that survives all four corners means the whole rectangle is beyond that one
    // side.
    unsigned all = 15;
    for (const VS_Vector& corner : corners) {
        const VS_Vector p = w.TransformVector(corner);
        unsigned code = 0;
        if (p.x < -1)
            code |= 1;
        if (p.x > 1)
            code |= 2;
        if (p.y > 1)
            code |= 4;
        if (p.y < -1)
            code |= 8;
        // A single corner inside the view settles the answer.
        if (code == 0)
            return true;
        all &= code;
    }
    // Four corners right of x = 1 all carry bit 2, so the answer is false. A rectangle from -2 to
    // 2 both ways gives 9, 5, 10 and 6, which share no bit, so it counts as visible although no
    // corner is inside. A rectangle passing diagonally by a corner of the view can also give true;
    // only a false is certain.
    return all == 0;
}

void VS_CanvasObjBuilder::EndFlatObject()
{
    if (!m_recording)
        return;
    // Taken before the closing record is added, so endPos is the position of that closing record
    // and not the one after it.
    const unsigned endPosition = m_recording->PrimitiveEnd();
    m_recording->AddPrimitive<VS_Record::ArgumentLess>(2);
    if (!m_flatObjects.empty()) {
        // The stack's top is the innermost open object, so nested flat objects each get their own
        // end. An end without a begin still adds its closing record.
        m_recording->RecordAt<VS_Record::BeginFlatObject>(m_flatObjects.back())->endPos = endPosition;
        m_flatObjects.pop_back();
    }
}

void VS_CanvasObjBuilder::FillPath()
{
    if (m_recording)
        m_recording->AddPrimitive<VS_Record::ArgumentLess>(40);
    else
        FillPathImpl();
}

void VS_CanvasObjBuilder::StrokePath()
{
    if (m_recording)
        m_recording->AddPrimitive<VS_Record::ArgumentLess>(41);
    else
        StrokePathImpl();
}

void VS_CanvasObjBuilder::FillAndStrokePath()
{
    if (m_recording)
        m_recording->AddPrimitive<VS_Record::ArgumentLess>(42);
    else
        FillAndStrokePathImpl();
}

void VS_CanvasObjBuilder::SetFillColor(const VS_RGBA& colour)
{
    if (!RecordMonadic<VS_RGBA>(m_recording, 45, colour))
        SetFillColorImpl(colour);
}

void VS_CanvasObjBuilder::SetStrokeColor(const VS_RGBA& colour)
{
    if (!RecordMonadic<VS_RGBA>(m_recording, 46, colour))
        SetStrokeColorImpl(colour);
}

void VS_CanvasObjBuilder::AddEllipse(const VS_Vector& a, const VS_Vector& b)
{
    if (m_recording) {
        auto* r = m_recording->AddPrimitive<VS_Record::Ellipse>(39);
        r->a = a;
        r->b = b;
        return;
    }
    AddEllipseImpl(a, b);
}

void VS_CanvasObjBuilder::BeginColorRef(const VS_Vector& min, const VS_Vector& max, const VS_CanvasObjId& id,
                                        VS_RGBA, const VS_Matrix& matrix)
{
    if (!m_recording)
        return;
    auto* r = m_recording->AddPrimitive<VS_Record::BeginColorRef>(35);
    r->min = min;
    r->max = max;
    r->id = GetId(id);
    // The position the next added colour will take, which marks where the colours recorded inside
    // this reference begin.
    r->colourIndex = static_cast<uint32_t>(m_colours.size());
    std::copy(matrix.m, matrix.m + 16, r->matrix);
}

void VS_CanvasObjBuilder::EndColorRef()
{
    if (m_recording)
        m_recording->AddPrimitive<VS_Record::ArgumentLess>(36);
}

void VS_CanvasObjBuilder::AddBitmap(const BM_Bitmap& bitmap)
{
    // Pending arrays are emptied first, so call this with no primitive half built.
    ClearCurrentArrays();
    AddBitmapImpl(bitmap);
}

void VS_CanvasObjBuilder::ChangeColors(VS_CanvasObj* list, VS_ArrayType<VS_ColorRef>& refs)
{
    // The list's colours were stored in the order AddColor gave them, so the swap flag goes along
    // with the new ones.
    if (list)
        list->ChangeColors(refs, m_swap);
}

const VS_Matrix& VS_CanvasObjBuilder::GetWorld2NormalizedDeviceMatrix()
{
    // Rebuilt only after a setter has marked it stale. Code that calls the matrix Impl hooks
    // directly has to call InvalidateWorld2Device itself, as Points2Colors does.
    if (!m_world2DeviceValid) {
        VS_Matrix model = VS_Matrix::CreateIdentity();
        VS_Matrix projection = VS_Matrix::CreateIdentity();
        GetModelMatrix(model);
        GetProjectionMatrix(projection);
        m_world2Device.MatrixMult(model, projection);
        m_world2DeviceValid = true;
    }
    return m_world2Device;
}

// ---------------------------------------------------------------- VS_Canvas

VS_Canvas::VS_Canvas(bool swap)
{
    // Assigned in the body because the member belongs to the builder base and cannot be named in
    // this initialiser list.
    m_swap = swap;
}

VS_Canvas::~VS_Canvas() = default;

void VS_Canvas::CanvasObjRef(const VS_CanvasObjId& id, const VS_Vector& min, const VS_Vector& max)
{
    if (!m_recording)
        return;
    auto* r = m_recording->AddPrimitive<VS_Record::CanvasObjRef>(20);
    r->id = GetId(id);
    r->min = min;
    r->max = max;
}

void VS_Canvas::Points2Colors(unsigned count, const VS_Vector* points, const VS_RGBA* colours)
{
    if (!points || !colours)
        return;
    VS_Matrix model = VS_Matrix::CreateIdentity();
    VS_Matrix projection = VS_Matrix::CreateIdentity();
    GetModelMatrix(model);
    GetProjectionMatrix(projection);
    // Points are projected here by hand and the quads drawn under identity matrices, so their size
    // is fixed in pixels and does not follow the zoom.
    const VS_Matrix w = model * projection;
    const VS_Matrix identity = VS_Matrix::CreateIdentity();
    SetModelMatrixImpl(identity);
    SetProjectionMatrixImpl(identity);
    InvalidateWorld2Device();

    int x = 0, y = 0;
    unsigned width = 0, height = 0;
    GetWindowPos(x, y, width, height);
    const float s = m_pointSize;
    // Normalised coordinates span 2 units across the window, so s / width is half of s pixels. For
    // size 6 in a window 800 wide the outer half-width is 0.0075 (3 pixels) and the inner 0.005 (2
    // pixels), leaving a border of one pixel. At size 2 or less the inner quad shrinks to nothing,
    // and a zero width or height gives zero extents instead of a division by zero.
    const float outerX = width ? s / static_cast<float>(width) : 0.0f;
    const float outerY = height ? s / static_cast<float>(height) : 0.0f;
    const float innerX = (s > 2 && width) ? (s - 2) / static_cast<float>(width) : 0.0f;
    const float innerY = (s > 2 && height) ? (s - 2) / static_cast<float>(height) : 0.0f;

    for (unsigned i = 0; i < count; ++i) {
        if (w.TransformVectorWouldFail(points[i]))
            continue;
        const VS_Vector q = w.TransformVector(points[i]);
        // Written as a negated range test so that a NaN depth is skipped too.
        if (!(q.z > -1 && q.z < 1))
            continue;
        VS_Vector quad[8] = {
            VS_Vector(q.x - outerX, q.y - outerY, q.z), VS_Vector(q.x + outerX, q.y - outerY, q.z),
            VS_Vector(q.x + outerX, q.y + outerY, q.z), VS_Vector(q.x - outerX, q.y + outerY, q.z),
            VS_Vector(q.x - innerX, q.y - innerY, q.z), VS_Vector(q.x + innerX, q.y - innerY, q.z),
            VS_Vector(q.x + innerX, q.y + innerY, q.z), VS_Vector(q.x - innerX, q.y + innerY, q.z),
        };
        VS_RGBA quadColours[8];
        for (int j = 0; j < 4; ++j) {
            // Colours come in pairs, outer then inner, so the caller's array must hold twice as
            // many entries as there are points.
            quadColours[j] = colours[2 * i];
            quadColours[j + 4] = colours[2 * i + 1];
        }
        SetArrays(quad, quadColours);
        RenderVertices(TriangleDuv, 4, 0, nullptr, nullptr);
        // The inner quad, vertices 4 to 7, is drawn after the outer one so that it lands on top.
        RenderVertices(TriangleDuv, 4, 4, nullptr, nullptr);
        // The bound arrays are locals of this iteration, so they are released before they go out
        // of scope.
        ClearArrays();
    }
    // The saved matrices go back through the same direct hooks, and the cached product is marked
    // stale again because it may have been rebuilt under identity.
    SetModelMatrixImpl(model);
    SetProjectionMatrixImpl(projection);
    InvalidateWorld2Device();
}

void VS_Canvas::BeginClippingMaskImpl(bool maskOnly)
{
    // ClearClippingMaskImpl takes this entry off again, so a mask has to run through begin, end
    // and clear; leaving out the clear would leave the entry on the stack and upset later pops.
    SaveGraphicState();
    BeginStencil(maskOnly, nullptr, VS_Vector(0, 0, 0), VS_Vector(0, 0, 0));
}

void VS_Canvas::EndClippingMaskImpl()
{
    EndStencil();
}

void VS_Canvas::ClearClippingMaskImpl()
{
    ClearStencil();
    RestoreGraphicState();
}

void VS_Canvas::BeginColorRefImpl(VS_ColorTransform*, unsigned passMask, const VS_CanvasObjId& id,
                                  const VS_RGBA* colour, const VS_Vector& min, const VS_Vector& max,
                                  const VS_Matrix& matrix)
{
    // A reference to another object needs a non-zero id and bit 16 in the pass mask. What
    // EndColorRefImpl will need is kept in members, so one reference is open at a time.
    if (GetId(id) != 0 && (passMask & 16)) {
        m_colorRefId = id;
        m_colorRefColour = VS_RGBA(0, 0, 0, 255);
        m_colorRefMin = min;
        m_colorRefMax = max;
        m_colorRefMatrix = matrix;
        SaveGraphicState();
        // The reference's matrix is needed only while its shape is drawn into the stencil; the pop
        // below removes it and leaves the full entry saved before it on the stack.
        PushMatrix();
        AddModelMatrix(matrix);
        SmPtr<VS_Shader> shader = VS_CanvasObjManager::Instance().GetCanvasObj(id, 0.0f, 2.0f);
        if (shader)
            BeginStencil(true, shader.get(), min, max);
        else
            BeginStencil(true, nullptr, VS_Vector(0, 0, 0), VS_Vector(0, 0, 0));
        PopMatrix();
    } else if (colour) {
        // A plain colour needs no mask; the zero id makes EndColorRefImpl return at once.
        m_colorRefId = CreateCanvasObjId(0);
        m_colorRefColour = *colour;
    }
}

void VS_Canvas::EndColorRefImpl(VS_ColorTransform* transform, unsigned passMask, CGraphicOps& ops)
{
    if (GetId(m_colorRefId) == 0)
        return;
    // Closes the mask for marking before the referenced object is drawn through it. The clear
    // comes last, as it removes the mask and restores the graphic state saved at the begin.
    EndClippingMaskImpl();
    SmPtr<VS_Shader> shader = VS_CanvasObjManager::Instance().GetCanvasObj(m_colorRefId, 0.0f, 2.0f);
    if (shader) {
        PushMatrix();
        AddModelMatrix(m_colorRefMatrix);
        shader->Draw(ops, transform, true, m_colorRefMin, m_colorRefMax, static_cast<unsigned char>(passMask));
        PopMatrix();
    }
    ClearClippingMaskImpl();
}

bool VS_Canvas::Create(const PL_Window& window)
{
    m_window = window;
    m_windowCanvas = true;
    return true;
}

void VS_Canvas::SetWindowPos(int, int, unsigned, unsigned) {}
void VS_Canvas::GetWindowPos(int&, int&, unsigned&, unsigned&) const {}
bool VS_Canvas::Create(unsigned, unsigned, unsigned) { return false; }
bool VS_Canvas::BeginDraw(bool, bool, bool) { return false; }
void VS_Canvas::EndDraw(bool) {}
void VS_Canvas::SetBackground(const VS_RGBA&) {}
void VS_Canvas::SetSmoothShading(bool) {}
VS_RGBA VS_Canvas::GetPixel(unsigned, unsigned) { return VS_RGBA(0, 0, 0, 0); }
void VS_Canvas::ClearDepthBuffer() {}
void VS_Canvas::BeginStencil(bool, VS_Shader*, const VS_Vector&, const VS_Vector&) {}
void VS_Canvas::EndStencil() {}
void VS_Canvas::ClearStencil() {}
void VS_Canvas::CopyOverlay() {}
void VS_Canvas::SetLogicOp(LogicOp) {}

void VS_Canvas::BeginFlatten(CGraphicOps& ops, bool)
{
    // Unlike a clipping mask, flattening saves no graphic state; EndFlatten only ends and clears
    // the stencil level begun here.
    ops.SetFlatten(true);
    BeginStencil(false, nullptr, VS_Vector(0, 0, 0), VS_Vector(0, 0, 0));
}

void VS_Canvas::EndFlatten(CGraphicOps& ops, bool, const VS_RGBA&)
{
    ops.SetFlatten(false);
    EndStencil();
    ClearStencil();
}

void VS_Canvas::GetDimension(unsigned& w, unsigned& h) const
{
    int x = 0, y = 0;
    // Zeroed first because the plain GetWindowPos writes nothing, so a canvas without a window
    // position reports 0 by 0.
    w = h = 0;
    GetWindowPos(x, y, w, h);
}

unsigned VS_Canvas::GetStencilWriteMask() const
{
    // Nested stencil level i owns bit i, and levels from 32 up are ignored. The search keeps the
    // topmost mask-only level, since later matches overwrite earlier ones.
    int highestMaskOnly = -1;
    for (int i = 0; i < static_cast<int>(m_stencilModes.size()) && i < 32; ++i)
        if (m_stencilModes[i] == StencilMaskOnly)
            highestMaskOnly = i;
    unsigned mask = 0;
    if (highestMaskOnly >= 0)
        mask |= 1u << highestMaskOnly;
    // Draw-and-mark levels write their bit only above that mask-only level. Levels of
    // draw-and-mark, mask-only, test, draw-and-mark give bits 1 and 3, a mask of 10; with no
    // mask-only level the loop starts at level 0.
    for (int i = highestMaskOnly + 1; i < static_cast<int>(m_stencilModes.size()) && i < 32; ++i)
        if (m_stencilModes[i] == StencilDrawAndMark)
            mask |= 1u << i;
    return mask;
}

unsigned VS_Canvas::GetStencilFunctionValue() const
{
    unsigned value = 0;
    // Only test levels ask for their bit to be set; in the same example that is bit 2, a value of
    // 4.
    for (int i = 0; i < static_cast<int>(m_stencilModes.size()) && i < 32; ++i)
        if (m_stencilModes[i] == StencilTest)
            value |= 1u << i;
    return value;
}

unsigned VS_Canvas::GetStencilFunctionMask() const
{
    // Bits being written are compared as well, yet are 0 in the function value: 4 | 10 = 14 in the
    // example. Under an equality test a pixel already marked therefore no longer matches.
    return GetStencilFunctionValue() | GetStencilWriteMask();
}

