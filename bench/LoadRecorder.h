/*
 * Replays a frame's device calls in order against a small copy of the device state, so a draw can
 * be resolved with the values in force at that moment. The constructor fills that copy from the
 * device; Record then lets state calls change it and draw calls read it. A draw is decoded through
 * its vertex format, expanded into single triangles, transformed and appended to one shared vertex
 * list, while a batch holds the range of vertices that share state. The copy must therefore be
 * taken before the frame's first call, and the calls must be passed in the order they were made.
 */
#pragma once
// Turns the calls the recording device saw during one frame into the frame's
// load (FrameLoad.h): each draw's vertices moved into clip space by the
// transforms then set, expanded into a triangle list, and kept with the
// states and textures it was drawn with.
#include "bench/FrameLoad.h"
#include "math/MathUtil.h"
#include "shell/platform/d3d9.h"
#include "shell/platform/recorded_call.h"

#include <array>
#include <cstring>
#include <map>
#include <span>

namespace bench {

// Good for one frame: Record moves the load out but leaves the texture indices and tracked states
// as the frame left them, so a second frame needs a new recorder.
class LoadRecorder {
public:
    // Starts from the device's states as they are before the frame.
    explicit LoadRecorder(const IDirect3DDevice9& device)
    {
        device.GetTransform(D3DTS_WORLD, &m_world);
        device.GetTransform(D3DTS_VIEW, &m_view);
        device.GetTransform(D3DTS_PROJECTION, &m_projection);
        // The map's keys choose which states are asked for; its initial zeros are all overwritten
        // here.
        for (auto& [state, value] : m_renderStates) device.GetRenderState(state, &value);
        device.GetMaterial(&m_material);
        // Goes straight into the load, because Record follows no light calls: the frame has the
        // light that was set before it began.
        RecordLight(device);
        // Of the texture stage states only stage 1's colour operation is kept, since it decides
        // whether a draw uses a second texture.
        device.GetTextureStageState(1, D3DTSS_COLOROP, &m_secondStageOp);
        for (DWORD stage = 0; stage < 2; ++stage) {
            LoadFilters& filters = m_filters[stage];
            // The device writes a DWORD, which need not be the same type as the uint32_t fields,
            // so the value passes through a local.
            DWORD value = 0;
            device.GetSamplerState(stage, D3DSAMP_MINFILTER, &value);
            filters.minFilter = value;
            device.GetSamplerState(stage, D3DSAMP_MAGFILTER, &value);
            filters.magFilter = value;
            device.GetSamplerState(stage, D3DSAMP_MIPFILTER, &value);
            filters.mipFilter = value;
        }
    }

    // State calls only update the members; draws and text lines append to the load. Calls with
    // other names are skipped. The arguments are stored as numbers of one type and are cast back
    // to the codes they stood for.
    FrameLoad Record(std::span<const platform::DeviceCall> calls)
    {
        for (const platform::DeviceCall& call : calls) {
            if (call.name == "SetTransform") SetTransform(DWORD(call.args[0]), call.matrix);
            else if (call.name == "SetMaterial") m_material = call.material;
            else if (call.name == "SetRenderState") SetRenderState(DWORD(call.args[0]), DWORD(call.args[1]));
            else if (call.name == "SetTextureStageState" && call.args[0] == 1 &&
                     call.args[1] == double(D3DTSS_COLOROP))
                m_secondStageOp = DWORD(call.args[2]);
            else if (call.name == "SetSamplerState") SetSamplerState(DWORD(call.args[0]), DWORD(call.args[1]), DWORD(call.args[2]));
            else if (call.name == "DrawPrimitive" || call.name == "DrawPrimitiveUP") AddDraw(call);
            else if (call.name == "DrawTextA") AddText(call);
        }
        // m_load is a member, so without the move the return would copy all the vertices.
        return std::move(m_load);
    }

private:
    static constexpr float kWidth = 800.0f;   // back buffer, pixels
    static constexpr float kHeight = 600.0f;
    static constexpr float kTextAdvance = 9.0f;  // pixels per character of the text writer's line
    static constexpr float kTextHeight = 21.0f;

    void SetTransform(DWORD state, const math::Matrix4& matrix)
    {
        if (state == D3DTS_WORLD) m_world = matrix;
        if (state == D3DTS_VIEW) m_view = matrix;
        if (state == D3DTS_PROJECTION) m_projection = matrix;
    }

    void SetRenderState(DWORD state, DWORD value)
    {
        // States outside the map are dropped, so the map keeps exactly the keys it was built with.
        if (auto found = m_renderStates.find(D3DRENDERSTATETYPE(state)); found != m_renderStates.end())
            found->second = value;
    }

    // The light the frame draws with: the scene's one directional light.
    void RecordLight(const IDirect3DDevice9& device)
    {
        D3DLIGHT9 light;
        // Without a light 0 the load keeps its default light, and the global ambient colour is
        // left at its default too.
        if (device.GetLight(0, &light) != D3D_OK) return;
        LoadLight& out = m_load.light;
        const math::Vector3 d = light.Direction;
        std::memcpy(out.direction, &d, sizeof out.direction);
        std::memcpy(out.diffuse, &light.Diffuse, sizeof out.diffuse);
        std::memcpy(out.specular, &light.Specular, sizeof out.specular);
        std::memcpy(out.ambient, &light.Ambient, sizeof out.ambient);
        DWORD ambient = 0;
        device.GetRenderState(D3DRS_AMBIENT, &ambient);
        // The colour is packed as ARGB, so the shifts 16, 8 and 0 take red, green and blue. For
        // example 0xFF804020 gives 128/255, 64/255 and 32/255, and alpha 1 from the top byte.
        for (int channel = 0; channel < 3; ++channel)
            out.globalAmbient[channel] = float((ambient >> (16 - 8 * channel)) & 0xFF) / 255.0f;
        out.globalAmbient[3] = float(ambient >> 24) / 255.0f;
    }

    void SetSamplerState(DWORD stage, DWORD type, DWORD value)
    {
        // m_filters has two entries, for the two textures a batch can carry.
        if (stage > 1) return;
        if (type == D3DSAMP_MINFILTER) m_filters[stage].minFilter = value;
        if (type == D3DSAMP_MAGFILTER) m_filters[stage].magFilter = value;
        if (type == D3DSAMP_MIPFILTER) m_filters[stage].mipFilter = value;
    }

    // The first nine values fill LoadStates in the order of its fields, so the two lists must
    // change together. at() throws for a state missing from m_renderStates, so a newly read state
    // has to be added to that map as well.
    LoadStates CurrentStates(const FvfLayout& layout) const
    {
        const auto at = [this](D3DRENDERSTATETYPE state) { return uint32_t(m_renderStates.at(state)); };
        LoadStates states{at(D3DRS_ZENABLE),  at(D3DRS_ZWRITEENABLE),     at(D3DRS_ZFUNC),
                          at(D3DRS_ALPHATESTENABLE), at(D3DRS_ALPHAREF), at(D3DRS_ALPHABLENDENABLE),
                          at(D3DRS_SRCBLEND), at(D3DRS_DESTBLEND),        at(D3DRS_CULLMODE)};
        // Lighting needs a normal and a vertex that still goes through the transforms; other draws
        // keep the default lighting fields even while D3DRS_LIGHTING is on, so they can share a
        // batch whatever those states are.
        if (layout.normal >= 0 && !layout.pretransformed && at(D3DRS_LIGHTING)) {
            states.lit = 1;
            states.specular = at(D3DRS_SPECULARENABLE) ? 1 : 0;
            states.normalize = at(D3DRS_NORMALIZENORMALS) ? 1 : 0;
            states.vertexColor = layout.diffuse >= 0 ? 1 : 0;
        }
        return states;
    }

    LoadMaterial CurrentMaterial(const LoadStates& states) const
    {
        LoadMaterial material;
        // An unlit draw gets the default material, so a material change that cannot affect it does
        // not split a batch.
        if (!states.lit) return material;
        std::memcpy(material.diffuse, &m_material.Diffuse, sizeof material.diffuse);
        std::memcpy(material.ambient, &m_material.Ambient, sizeof material.ambient);
        std::memcpy(material.specular, &m_material.Specular, sizeof material.specular);
        std::memcpy(material.emissive, &m_material.Emissive, sizeof material.emissive);
        material.power = m_material.Power;
        return material;
    }

    // Gives a texture its place in the load's list, adding it on first sight. The size is read
    // through the pointer at that point, so the textures must still exist when Record runs.
    int32_t TextureIndex(const IDirect3DTexture9* texture)
    {
        if (!texture) return -1;
        // The index comes from the load's list and not from the map's size, because AddText also
        // adds textures there without entering them in the map.
        const auto [found, added] = m_textureIndex.try_emplace(texture, int32_t(m_load.textures.size()));
        if (added) m_load.textures.push_back({texture->Width(), texture->Height(), texture->LevelCount()});
        return found->second;
    }

    // Copies the bytes instead of casting the pointer, since a field inside a raw vertex buffer
    // may not be aligned for its type.
    template <class T>
    static T Read(const uint8_t* at)
    {
        T value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }

    LoadVertex Convert(const uint8_t* vertex, const FvfLayout& layout, const math::Matrix4& worldViewProjection) const
    {
        const LoadVertex out = Place(vertex, layout, worldViewProjection);
        return layout.normal >= 0 ? WithNormal(out, vertex + layout.normal) : out;
    }

    // The normal turned by the world transform (row vectors: n times its upper 3 x 3).
    LoadVertex WithNormal(LoadVertex out, const uint8_t* normal) const
    {
        // The translation row is left out because a normal is a direction. The result is not
        // brought back to unit length; the batch's normalize flag tells the drawing side whether
        // the game asked for that.
        const float n[3] = {Read<float>(normal), Read<float>(normal + 4), Read<float>(normal + 8)};
        const auto row = [this](int r, int c) { return m_world.m[r][c]; };
        out.nx = n[0] * row(0, 0) + n[1] * row(1, 0) + n[2] * row(2, 0);
        out.ny = n[0] * row(0, 1) + n[1] * row(1, 1) + n[2] * row(2, 1);
        out.nz = n[0] * row(0, 2) + n[1] * row(1, 2) + n[2] * row(2, 2);
        return out;
    }

    LoadVertex Place(const uint8_t* vertex, const FvfLayout& layout, const math::Matrix4& worldViewProjection) const
    {
        LoadVertex out;
        const float x = Read<float>(vertex), y = Read<float>(vertex + 4), z = Read<float>(vertex + 8);
        if (layout.pretransformed) {
            // Already in pixels: x from 0 to 800 maps to -1 to 1, and y is flipped because pixels
            // count downwards. The point (400, 150) becomes (0, 0.5). Depth is kept, and w is 1,
            // so the later division changes nothing.
            out = {2.0f * x / kWidth - 1.0f, 1.0f - 2.0f * y / kHeight, z, 1.0f};
        } else {
            const math::Vector4 clip = math::D3DXVec3Transform({x, y, z}, worldViewProjection);
            // Left undivided by w, so that clipping and perspective-correct texturing still work
            // when the load is drawn.
            out = {clip.x, clip.y, clip.z, clip.w};
        }
        if (layout.texCoordCount > 0) {
            out.u0 = Read<float>(vertex + layout.texCoords[0]);
            out.v0 = Read<float>(vertex + layout.texCoords[0] + 4);
            // With a single set of coordinates the second texture uses the first set again.
            const int second = layout.texCoords[layout.texCoordCount > 1 ? 1 : 0];
            out.u1 = Read<float>(vertex + second);
            out.v1 = Read<float>(vertex + second + 4);
        }
        // Without a colour in the format the vertex stays opaque white.
        if (layout.diffuse >= 0) out.color = Read<uint32_t>(vertex + layout.diffuse);
        return out;
    }

    // The vertex indices of a draw's triangles, in list order.
    static std::vector<uint32_t> TriangleOrder(D3DPRIMITIVETYPE type, uint32_t count)
    {
        std::vector<uint32_t> order;
        // An incomplete last triangle is dropped: 7 vertices give 6 indices.
        if (type == D3DPT_TRIANGLELIST)
            for (uint32_t i = 0; i < count - count % 3; ++i) order.push_back(i);
        // Odd triangles swap their last two vertices, since a strip's winding alternates and
        // culling would otherwise remove every second one. Four vertices give 0 1 2, then 1 3 2.
        if (type == D3DPT_TRIANGLESTRIP)
            for (uint32_t i = 0; i + 2 < count; ++i)
                for (uint32_t k : {i, i % 2 ? i + 2 : i + 1, i % 2 ? i + 1 : i + 2}) order.push_back(k);
        // Triangles share vertex 0: four vertices give 0 1 2, then 0 2 3. Points and lines match
        // none of the three types and give an empty order.
        if (type == D3DPT_TRIANGLEFAN)
            for (uint32_t i = 1; i + 1 < count; ++i)
                for (uint32_t k : {0u, i, i + 1}) order.push_back(k);
        return order;
    }

    void AddDraw(const platform::DeviceCall& call)
    {
        // The stride divides the byte count below, so a call without one cannot be decoded.
        if (call.stride == 0) return;
        ++m_load.drawCalls;
        const FvfLayout layout = LayoutOfFvf(call.fvf);
        const auto count = uint32_t(call.vertices.size() / call.stride);
        const std::vector<uint32_t> order = TriangleOrder(D3DPRIMITIVETYPE(call.args[0]), count);
        // The call has already been counted in drawCalls, but without triangles it must not open
        // an empty batch.
        if (order.empty()) return;
        // Row vectors multiply from the left, so world comes first and projection last.
        const math::Matrix4 worldViewProjection = math::D3DXMatrixMultiply(math::D3DXMatrixMultiply(m_world, m_view), m_projection);
        // A texture still bound to a disabled stage is not drawn, so it is neither listed nor
        // allowed to split batches.
        const int32_t second = m_secondStageOp == D3DTOP_DISABLE ? -1 : TextureIndex(call.textures[1]);
        const LoadStates states = CurrentStates(layout);
        // Must come before the vertices are appended, because a new batch takes the current end of
        // the vertex list as its start. The reference stays valid meanwhile, as only the vertex
        // list grows.
        LoadBatch& batch = Batch(states, CurrentMaterial(states), {TextureIndex(call.textures[0]), second});
        for (uint32_t index : order)
            m_load.vertices.push_back(Convert(call.vertices.data() + size_t(index) * call.stride, layout,
                                              worldViewProjection));
        batch.vertexCount += uint32_t(order.size());
        // Pretransformed vertices or ones without a normal are counted as quads of six indices,
        // the rest as triangles of three. A four-vertex strip without normals counts as one quad;
        // 36 listed vertices with normals count as 12 triangles.
        const bool quads = layout.pretransformed || (call.fvf & D3DFVF_NORMAL) == 0;
        (quads ? m_load.quads : m_load.triangles) += uint32_t(order.size() / (quads ? 6 : 3));
    }

    // The text writer's line: one blended quad of about the line's size.
    void AddText(const platform::DeviceCall& call)
    {
        ++m_load.drawCalls;
        ++m_load.quads;
        LoadStates states;
        states.depthTest = 0;
        states.depthWrite = 0;
        states.blend = 1;
        states.sourceBlend = D3DBLEND_SRCALPHA;
        states.destinationBlend = D3DBLEND_INVSRCALPHA;
        states.cull = D3DCULL_NONE;
        // Five characters make a quad 45 pixels wide and 21 high.
        const auto width = uint32_t(kTextAdvance * float(call.text.size()));
        const int32_t picture = int32_t(m_load.textures.size());
        // A line of text gets a texture entry of its own, so it never joins the batch before it.
        m_load.textures.push_back({width, uint32_t(kTextHeight), 1});
        LoadBatch& batch = Batch(states, LoadMaterial{}, {picture, -1});
        const float left = float(call.args[0]), top = float(call.args[1]);
        const float corners[4][2] = {{left, top}, {left + float(width), top},
                                     {left + float(width), top + kTextHeight}, {left, top + kTextHeight}};
        // Two triangles over the corners, which run clockwise on screen from the top left; corners
        // 1 and 2 are the right edge and 2 and 3 the bottom, which sets the texture coordinates
        // below.
        for (int k : {0, 1, 2, 0, 2, 3}) {
            LoadVertex vertex{2.0f * corners[k][0] / kWidth - 1.0f, 1.0f - 2.0f * corners[k][1] / kHeight, 0, 1};
            vertex.u0 = k == 1 || k == 2 ? 1.0f : 0.0f;
            vertex.v0 = k >= 2 ? 1.0f : 0.0f;
            m_load.vertices.push_back(vertex);
        }
        batch.vertexCount += 6;
    }

    // The last batch when it has the same states and textures, else a new one.
    LoadBatch& Batch(const LoadStates& states, const LoadMaterial& material, std::array<int32_t, 2> textures)
    {
        // Only the last batch is a candidate: joining an earlier one would change the drawing
        // order, which blending depends on, and would break the rule that a batch's vertices lie
        // in one unbroken range.
        if (!m_load.batches.empty()) {
            LoadBatch& last = m_load.batches.back();
            if (last.states == states && last.material == material && last.textures[0] == textures[0] &&
                last.textures[1] == textures[1] && last.filters[0] == m_filters[0] && last.filters[1] == m_filters[1])
                return last;
        }
        LoadBatch batch;
        batch.states = states;
        batch.material = material;
        batch.textures[0] = textures[0];
        batch.textures[1] = textures[1];
        batch.filters[0] = m_filters[0];
        batch.filters[1] = m_filters[1];
        // vertexCount starts at zero; the caller adds what it appends.
        batch.firstVertex = uint32_t(m_load.vertices.size());
        return m_load.batches.emplace_back(batch);
    }

    math::Matrix4 m_world, m_view, m_projection;
    // The keys are the list of tracked states: the constructor reads them, SetRenderState updates
    // them and CurrentStates looks them up.
    std::map<D3DRENDERSTATETYPE, DWORD> m_renderStates = {
        {D3DRS_ZENABLE, 0},  {D3DRS_ZWRITEENABLE, 0}, {D3DRS_ZFUNC, 0},     {D3DRS_ALPHATESTENABLE, 0},
        {D3DRS_ALPHAREF, 0}, {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_SRCBLEND, 0}, {D3DRS_DESTBLEND, 0},
        {D3DRS_CULLMODE, 0}, {D3DRS_LIGHTING, 0}, {D3DRS_SPECULARENABLE, 0}, {D3DRS_NORMALIZENORMALS, 0}};
    math::Material m_material;
    DWORD m_secondStageOp = D3DTOP_DISABLE;
    LoadFilters m_filters[2];
    std::map<const IDirect3DTexture9*, int32_t> m_textureIndex;
    FrameLoad m_load;
};

}  // namespace bench
