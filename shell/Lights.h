#pragma once
// The program's light definitions, handed to the device's fixed-function
// lights every game frame just before the scene and the objects are drawn.
#include "math/Types.h"
#include "shell/platform/d3d9.h"

#include <cstdint>
#include <memory>

namespace shell {

struct LightDefinition {
    int32_t type = 0;                // D3DLIGHTTYPE: 1 point, 2 spot, 3 directional
    math::Vector3 position;          // unused by a directional light
    math::Vector3 direction;         // where the light shines; any length
    math::Color diffuse;             // may exceed 1
    math::Color ambient;
    math::Color specular;
    float range = 0.0f;        // unused by a directional light
    float attenuation = 0.0f;  // constant factor; unused by a directional light
    uint8_t enabled = 0;       // exactly 1 = on
};

class LightList {
public:
    // Room for `capacity` lights; the list is then empty.
    void Reserve(int32_t capacity);
    // A directional light in the next slot, switched on. Refused (false) when
    // the reserved room is full.
    bool AddDirectional(math::Vector3 direction, math::Color diffuse, math::Color ambient, math::Color specular);
    // Light i goes to device slot i: set and enabled, or disabled when its
    // definition is not on.
    void Apply();
    // Drops the definitions; the device records stay until destruction.
    void Free();

    std::unique_ptr<LightDefinition[]> definitions;
    std::unique_ptr<D3DLIGHT9[]> deviceLights;  // rebuilt from the definitions every Apply
    int32_t count = 0;                          // definitions in use, never above capacity
    int32_t capacity = 0;
};

// The one light of the program: white, directional, from above.
void AddSceneLight(LightList& lights);

extern LightList g_lights;

}  // namespace shell
