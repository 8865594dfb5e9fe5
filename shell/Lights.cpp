/*
 * Holds light definitions in an array of fixed size and copies them into Direct3D's fixed-function
 * light slots. Reserve must come first, because adding a light never grows the array. Apply
 * converts each enabled entry afresh and sends it to the slot of the same index, so a changed
 * definition takes effect at the next Apply.
 */
#include "shell/Lights.h"

#include "shell/Graphics.h"

using namespace math;

namespace shell {

LightList g_lights;

namespace {
D3DLIGHT9 DeviceLight(const LightDefinition& definition)
{
    D3DLIGHT9 light{};
    light.Type = static_cast<D3DLIGHTTYPE>(definition.type);
    light.Diffuse = definition.diffuse;
    light.Specular = definition.specular;
    light.Ambient = definition.ambient;
    light.Position = definition.position;
    light.Direction = definition.direction;
    light.Range = definition.range;
    light.Attenuation0 = definition.attenuation;
    return light;
}
}  // namespace

void LightList::Reserve(int32_t newCapacity)
{
    capacity = newCapacity > 0 ? newCapacity : 0;
    definitions = std::make_unique<LightDefinition[]>(capacity);
    deviceLights = std::make_unique<D3DLIGHT9[]>(capacity);
    count = 0;
}

bool LightList::AddDirectional(Vector3 direction, Color diffuse, Color ambient, Color specular)
{
    // After Free both count and capacity are 0, so this refuses until Reserve runs again.
    if (count >= capacity || !definitions) return false;
    LightDefinition& light = definitions[count];
    light = LightDefinition{};
    light.type = D3DLIGHT_DIRECTIONAL;
    light.direction = direction;
    light.diffuse = diffuse;
    light.ambient = ambient;
    light.specular = specular;
    light.enabled = 1;
    ++count;
    return true;
}

void LightList::Apply()
{
    if (!g_pD3DDevice) return;
    // Slots from count upward are not touched: a light switched on there earlier stays on.
    for (int32_t i = 0; i < count; ++i) {
        const DWORD slot = static_cast<DWORD>(i);
        if (definitions[i].enabled != 1) {
            g_pD3DDevice->LightEnable(slot, FALSE);
            continue;
        }
        deviceLights[i] = DeviceLight(definitions[i]);
        g_pD3DDevice->SetLight(slot, &deviceLights[i]);
        g_pD3DDevice->LightEnable(slot, TRUE);
    }
}

void LightList::Free()
{
    definitions.reset();
    count = 0;
    capacity = 0;
}

void AddSceneLight(LightList& lights)
{
    // Diffuse 2 saturates early: a white surface at a cosine of 0.5 to the light already receives
    // 2 * 0.5 = 1.
    lights.AddDirectional(Vector3{1.5f, -1.0f, 1.5f}, Color{2.0f, 2.0f, 2.0f, 2.0f}, Color{0.2f, 0.2f, 0.2f, 0.2f},
                          Color{1.0f, 1.0f, 1.0f, 1.0f});
}

}  // namespace shell
