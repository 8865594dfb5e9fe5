// The frame-rate yardstick of the game's own load: a plain SDL2 + OpenGL
// program that draws a frame recorded from the game (FrameLoad.h) — the same
// triangles and quads in the same places, with textures of the same sizes and
// the same depth, blend, alpha-test and culling states — and nothing of the
// game's work: the vertices sit in one buffer uploaded once, already in clip
// space and unlit, drawn batch by batch with only the states that change.
//
//     same_load FILE [--warm-up S] [--seconds S]
#define GL_GLEXT_PROTOTYPES
#include "bench/FrameLoad.h"
#include "bench/FrameRate.h"
#include "bench/YardstickWindow.h"

#include <SDL_opengl.h>
#include <SDL_opengl_glext.h>

#include <cstdint>
#include <cstdio>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

// Direct3D's codes to GL's, for the states the load keeps.
GLenum CompareFunction(uint32_t function)
{
    // Indexed by Direct3D's code, which runs from 1 (never) to 8 (always); slot 0 is a filler, so
    // 7 lands on GL_GEQUAL without subtracting one.
    constexpr GLenum kFunctions[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                     GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return function < std::size(kFunctions) ? kFunctions[function] : GL_ALWAYS;
}

// Same scheme as CompareFunction: the codes start at 1 with zero, so 5 and 6 give GL_SRC_ALPHA and
// GL_ONE_MINUS_SRC_ALPHA; 0 and codes past 10 fall back to GL_ONE.
GLenum BlendFactor(uint32_t factor)
{
    constexpr GLenum kFactors[] = {GL_ONE,       GL_ZERO,          GL_ONE,       GL_SRC_COLOR,
                                   GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
                                   GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR};
    return factor < std::size(kFactors) ? kFactors[factor] : GL_ONE;
}

void Enable(GLenum capability, bool on) { on ? glEnable(capability) : glDisable(capability); }

// Textures of the recorded sizes and levels, filled with a busy pattern.
std::vector<GLuint> MakeTextures(const std::vector<bench::LoadTexture>& textures)
{
    std::vector<GLuint> names(textures.size());
    if (names.empty()) return names;
    glGenTextures(GLsizei(names.size()), names.data());
    for (size_t i = 0; i < textures.size(); ++i) {
        const bench::LoadTexture& texture = textures[i];
        std::vector<uint32_t> texels(size_t(texture.width) * texture.height);
        // The multiplication scatters the colour bits, and the OR sets the top byte, which this
        // pixel format reads as alpha, to 255. Texels are thus opaque, and the alpha that testing
        // and blending see is the vertex colour's.
        for (size_t k = 0; k < texels.size(); ++k) texels[k] = uint32_t(k * 2654435761u) | 0xFF000000u;
        glBindTexture(GL_TEXTURE_2D, names[i]);
        // Levels count from 0, so 4 recorded levels give a maximum of 3. Without this limit GL
        // expects the full chain down to 1x1, and a texture with fewer levels would be incomplete
        // under a mipmap filter. It must also precede glGenerateMipmap, which stops at this level.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(texture.levels > 0 ? texture.levels - 1 : 0));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(texture.width), GLsizei(texture.height), 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
        if (texture.levels > 1) glGenerateMipmap(GL_TEXTURE_2D);
    }
    return names;
}

// A sampler for each filter choice met, made once.
class Samplers {
public:
    GLuint For(const bench::LoadFilters& filters)
    {
        for (const auto& [made, sampler] : m_made)
            if (made == filters) return sampler;
        GLuint sampler = 0;
        glGenSamplers(1, &sampler);
        // GL folds the minifying and mip filters into one value: min 2 with mip 0 gives GL_LINEAR,
        // with mip 1 GL_LINEAR_MIPMAP_NEAREST, with mip 2 GL_LINEAR_MIPMAP_LINEAR.
        const bool linear = filters.minFilter >= 2;  // D3DTEXF_LINEAR
        GLint minFilter = linear ? GL_LINEAR : GL_NEAREST;
        if (filters.mipFilter == 1) minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        if (filters.mipFilter >= 2) minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filters.magFilter >= 2 ? GL_LINEAR : GL_NEAREST);
        m_made.push_back({filters, sampler});
        return sampler;
    }

private:
    std::vector<std::pair<bench::LoadFilters, GLuint>> m_made;
};

// What one texture unit holds; GL is touched only when it changes.
struct UnitBinding {
    // ~0u differs from 0, so the first Bind reaches GL even when it asks for no texture, and the
    // unit starts in a known state.
    GLuint texture = ~0u;
    GLuint sampler = ~0u;

    void Bind(int unit, GLuint wanted, GLuint wantedSampler)
    {
        // With no texture the unit is disabled and its sampler has no effect, so a differing
        // sampler alone is no reason to call GL. Going back to a texture changes the name from 0
        // and so binds both again.
        if (wanted == texture && (wanted == 0 || wantedSampler == sampler)) return;
        glActiveTexture(GL_TEXTURE0 + GLenum(unit));
        if (wanted != 0) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, wanted);
            glBindSampler(GLuint(unit), wantedSampler);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        texture = wanted;
        sampler = wantedSampler;
    }
};

void ApplyStates(const bench::LoadStates& states)
{
    Enable(GL_DEPTH_TEST, states.depthTest != 0);
    glDepthFunc(CompareFunction(states.depthFunction));
    glDepthMask(states.depthWrite ? GL_TRUE : GL_FALSE);
    Enable(GL_ALPHA_TEST, states.alphaTest != 0);
    glAlphaFunc(CompareFunction(7), float(states.alphaReference & 0xFF) / 255.0f);  // D3DCMP_GREATEREQUAL
    Enable(GL_BLEND, states.blend != 0);
    glBlendFunc(BlendFactor(states.sourceBlend), BlendFactor(states.destinationBlend));
    // Clockwise front faces, as the game draws them (2: cull clockwise, 3: counter-clockwise).
    Enable(GL_CULL_FACE, states.cull == 2 || states.cull == 3);
    // GL culls back faces unless told otherwise, so the winding to be culled must be the back one:
    // for cull 2 counter-clockwise is the front and clockwise triangles go. With culling off the
    // setting has no effect.
    glFrontFace(states.cull == 2 ? GL_CCW : GL_CW);
}

class LoadDrawer {
public:
    // Needs a current GL context, so the window must be open by now, and keeps a reference to the
    // load, which must outlive the drawer.
    explicit LoadDrawer(const bench::FrameLoad& load) : m_load(load), m_textures(MakeTextures(load.textures))
    {
        glGenBuffers(1, &m_buffer);
        // The pointer calls below take byte offsets into the buffer bound at that moment, so this
        // binding has to come first.
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(load.vertices.size() * sizeof(bench::LoadVertex)),
                     load.vertices.data(), GL_STATIC_DRAW);
        constexpr auto kStride = GLsizei(sizeof(bench::LoadVertex));
        const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(4, GL_FLOAT, kStride, at(offsetof(bench::LoadVertex, x)));
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, kStride, at(offsetof(bench::LoadVertex, color)));
        for (int unit = 0; unit < 2; ++unit) {
            glClientActiveTexture(GL_TEXTURE0 + GLenum(unit));
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, kStride, at(unit == 0 ? offsetof(bench::LoadVertex, u0)
                                                                   : offsetof(bench::LoadVertex, u1)));
            glActiveTexture(GL_TEXTURE0 + GLenum(unit));
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
        // Positions are in clip space already, with Direct3D's depth range.
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glShadeModel(GL_SMOOTH);
    }

    void Draw()
    {
        // glClear obeys the depth mask, and the last batch of the previous frame may have turned
        // it off; the depth buffer would then keep its old values.
        glDepthMask(GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Starts at null in each frame, so the first batch sets its full state, including the
        // depth mask changed above.
        const bench::LoadStates* applied = nullptr;
        for (const bench::LoadBatch& batch : m_load.batches) {
            if (!applied || !(*applied == batch.states)) ApplyStates(batch.states);
            applied = &batch.states;
            for (int unit = 0; unit < 2; ++unit) {
                const int32_t texture = batch.textures[unit];
                m_units[unit].Bind(unit, texture >= 0 ? m_textures[size_t(texture)] : 0,
                                   m_samplers.For(batch.filters[unit]));
            }
            glDrawArrays(GL_TRIANGLES, GLint(batch.firstVertex), GLsizei(batch.vertexCount));
        }
    }

private:
    const bench::FrameLoad& m_load;
    std::vector<GLuint> m_textures;
    Samplers m_samplers;
    // Kept from frame to frame, unlike the applied states, since nothing else in Draw changes the
    // bindings.
    UnitBinding m_units[2];
    GLuint m_buffer = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    bench::FrameLoad load;
    if (argc < 2 || !bench::ReadFrameLoad(argv[1], load)) {
        std::fprintf(stderr, "usage: same_load FILE [--warm-up S] [--seconds S] (FILE from game_frames --record-load)\n");
        return 2;
    }
    const bench::FrameRateOptions options = bench::ParseFrameRateOptions(argc, argv);
    bench::YardstickWindow window;
    window.UseDepthBits(24);
    if (!window.Open()) return 1;
    LoadDrawer drawer(load);
    const bench::FrameRateResult result = bench::MeasureFrames(options, [&] {
        window.PumpEvents();
        drawer.Draw();
        window.Present();
    });
    std::string name = argv[1];
    // find_last_of gives npos without a slash, and npos + 1 is 0, so a bare name is kept whole;
    // "out/busy.load" becomes "busy.load".
    name = "same load " + name.substr(name.find_last_of('/') + 1);
    bench::PrintFrameRate(name, result);
    return 0;
}
