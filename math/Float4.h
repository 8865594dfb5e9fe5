#pragma once
// Four floats side by side, for running one test over four records at once:
// the compiler's generic vectors, which become SSE on x86-64 and NEON on
// 64-bit ARM. Each lane takes the same IEEE single-precision operations as
// a scalar float would, so a lane's result is bit for bit the scalar one
// (with contraction into fused multiply-adds off, see the top CMakeLists).
#include <cstdint>

namespace math {

typedef float Float4 __attribute__((vector_size(16)));
// A lane comparison's result: all bits set where it holds, zero elsewhere.
typedef int32_t Mask4 __attribute__((vector_size(16)));

inline Float4 Splat4(float value) { return Float4{value, value, value, value}; }

// Bit i set when lane i of the mask is set.
inline unsigned LaneBits(Mask4 mask)
{
    return unsigned(mask[0] & 1) | unsigned(mask[1] & 2) | unsigned(mask[2] & 4) | unsigned(mask[3] & 8);
}

}  // namespace math
