// The headless mode's backend: draws nothing and records every call the game
// made, draws with the vertices they drew, for the tests' sink to keep.
#include "shell/platform/device_backend.h"
#include "shell/platform/recorded_call.h"
#include "shell/platform/test_hooks.h"

#include <atomic>
#include <utility>

using namespace math;

namespace platform {

namespace {
// Null means nobody is listening. Shared by all recording backends.
std::atomic<DeviceCallSink*> g_callSink{nullptr};

class RecordingBackend final : public DeviceBackend {
public:
    // Only a reference is kept, so the device must outlive this backend, destructor included,
    // which still hands it to the sink.
    explicit RecordingBackend(const IDirect3DDevice9& device) : m_device(device) {}
    ~RecordingBackend() override
    {
        // Reads the pointer once, so the test and the call use the same sink. This is sent even
        // when KeepCalls is off.
        if (DeviceCallSink* sink = g_callSink) sink->Released(m_device);
    }

    bool Draws() const override { return false; }
    void KeepCalls(bool keep) override { m_keepCalls = keep; }

    void Called(const char* name, std::initializer_list<double> args) override
    {
        if (Recording()) Send(Call(name, args));
    }
    void CalledSetTransform(D3DTRANSFORMSTATETYPE state, const Matrix4& matrix) override
    {
        // Tested first, so no record is built or matrix copied when nobody would keep it.
        if (!Recording()) return;
        // Arguments are all held as double, which represents every 32-bit integer exactly.
        DeviceCall call = Call("SetTransform", {double(state)});
        call.matrix = matrix;
        Send(std::move(call));
    }
    void CalledSetMaterial(const Material& material) override
    {
        if (!Recording()) return;
        DeviceCall call = Call("SetMaterial", {});
        call.material = material;
        Send(std::move(call));
    }
    void CalledSetLight(DWORD index, const D3DLIGHT9& light) override
    {
        if (!Recording()) return;
        DeviceCall call = Call("SetLight", {double(index)});
        call.light = light;
        Send(std::move(call));
    }
    void CalledSetTexture(DWORD stage, const IDirect3DTexture9* texture) override
    {
        if (!Recording()) return;
        DeviceCall call = Call("SetTexture", {double(stage)});
        call.textures[0] = texture;
        Send(std::move(call));
    }
    void CalledDrawText(const RECT& rect, D3DCOLOR color, std::string_view text) override
    {
        if (!Recording()) return;
        DeviceCall call = Call("DrawTextA", {double(rect.left), double(rect.top), double(rect.right),
                                             double(rect.bottom), double(color)});
        // The view may not outlive this call, so the record takes its own copy of the text.
        call.text = std::string(text);
        Send(std::move(call));
    }

    void Clear(DWORD, D3DCOLOR, float) override {}
    void Present() override {}
    void DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount, UINT vertexCount) override
    {
        if (!Recording()) return;
        IDirect3DVertexBuffer9* stream = nullptr;
        UINT offset = 0, stride = 0;
        m_device.GetStreamSource(0, &stream, &offset, &stride);
        // First byte of the draw: with offset 0, stride 32 and startVertex 4 it is byte 128 of the
        // stream.
        const uint8_t* data = stream->Bytes().data() + offset + size_t(startVertex) * stride;
        DeviceCall call = Call("DrawPrimitive", {double(type), double(startVertex), double(primitiveCount)});
        // Copies the bytes now, so the record keeps what was drawn even if the game refills the
        // buffer afterwards.
        call.vertices.assign(data, data + size_t(vertexCount) * stride);
        Describe(call, stride);
        Send(std::move(call));
    }
    void DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                              UINT startIndex, UINT primitiveCount, UINT indexCount) override
    {
        if (!Recording()) return;
        IDirect3DVertexBuffer9* stream = nullptr;
        IDirect3DIndexBuffer9* indices = nullptr;
        UINT offset = 0, stride = 0;
        m_device.GetStreamSource(0, &stream, &offset, &stride);
        m_device.GetIndices(&indices);
        DeviceCall call = Call("DrawIndexedPrimitive", {double(type), double(baseVertexIndex), double(minVertexIndex),
                                                        double(numVertices), double(startIndex), double(primitiveCount)});
        call.indices.reserve(indexCount);
        // One vertex is stored per index, repeats included: a quad of 4 vertices drawn with 6
        // indices at stride 32 takes 192 bytes, not 128.
        call.vertices.reserve(size_t(indexCount) * stride);
        for (UINT k = 0; k < indexCount; ++k) {
            const UINT index = indices->Index(startIndex + k);
            // The index is kept as the buffer holds it, without baseVertexIndex added.
            call.indices.push_back(index);
            // Worked in 64 bits because the base may be negative: base -4 with index 10 and stride
            // 32 picks vertex 6, 192 bytes past the offset.
            const uint8_t* vertex = stream->Bytes().data() + offset + (int64_t(baseVertexIndex) + index) * stride;
            call.vertices.insert(call.vertices.end(), vertex, vertex + stride);
        }
        Describe(call, stride);
        Send(std::move(call));
    }
    void DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* vertices, UINT vertexCount,
                         UINT stride) override
    {
        if (!Recording()) return;
        DeviceCall call = Call("DrawPrimitiveUP", {double(type), double(primitiveCount), double(stride)});
        // These vertices come straight from the caller's memory, not from a bound stream, so no
        // offset applies.
        call.vertices.assign(vertices, vertices + size_t(vertexCount) * stride);
        Describe(call, stride);
        Send(std::move(call));
    }

private:
    // A relaxed load will do, as this only decides whether building a record is worthwhile; Send
    // loads the pointer again and tests it.
    bool Recording() const { return m_keepCalls && g_callSink.load(std::memory_order_relaxed); }
    void Send(DeviceCall call) const
    {
        // The sink may have been removed since Recording() looked, in which case the record is
        // dropped.
        if (DeviceCallSink* sink = g_callSink) sink->Record(m_device, std::move(call));
    }
    static DeviceCall Call(const char* name, std::initializer_list<double> args)
    {
        DeviceCall call;
        call.name = name;
        call.args = args;
        return call;
    }
    // A draw's format, stride and the textures bound to stages 0 and 1.
    void Describe(DeviceCall& call, UINT stride) const
    {
        // Reads the device's current state, so it must run during the draw call, before the game
        // binds anything else.
        m_device.GetFVF(&call.fvf);
        call.stride = stride;
        call.textures = {m_device.GetTexture(0), m_device.GetTexture(1)};
    }

    const IDirect3DDevice9& m_device;
    // Recording is on from the start; a caller turns it off with KeepCalls(false).
    bool m_keepCalls = true;
};
}  // namespace

// Null stops the recording. The sink is never deleted here, so its owner must keep it alive while
// it is set.
void SetDeviceCallSink(DeviceCallSink* sink) { g_callSink = sink; }

std::unique_ptr<DeviceBackend> CreateRecordingBackend(const IDirect3DDevice9& device)
{
    return std::make_unique<RecordingBackend>(device);
}

}  // namespace platform
