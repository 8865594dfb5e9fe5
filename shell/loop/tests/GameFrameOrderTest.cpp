// One game frame through the real frame loop on the game's data, read back
// from the recorded draws: the scene's opaque faces, the background behind
// them, the scene's blended faces, the game objects and their effects, the
// status boxes, and the screens over the game in the order winner screen,
// scoreboard, exit prompt.
#include "effects/ParticleSystem.h"
#include "game/tests/GameTestSupport.h"
#include "model/Model.h"
#include "scene/Scene.h"

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

using namespace math;

namespace {

using namespace gametest;

// What each draw of the frame drew, by its vertex format and primitive.
std::vector<std::string> DrawKinds(const IDirect3DDevice9& device)
{
    std::vector<std::string> kinds;
    for (const platform::DeviceCall& call : testsupport::RecordedCalls(device)) {
        if (call.name.rfind("Draw", 0) != 0 || call.name == "DrawTextA") continue;
        std::string kind = "other";
        if (call.fvf == overlay::kScreenVertexFvf) {
            if (call.args[0] != double(D3DPT_TRIANGLEFAN))
                kind = "text";
            else if (call.textures[0] == nullptr && call.vertices.size() == 10 * sizeof(overlay::ScreenVertex))
                kind = "plate";  // under the camera hint or the exit prompt
            else if (call.vertices.size() >= 4 * sizeof(overlay::ScreenVertex))
                kind = "panel " + std::to_string(int(std::lround(
                                      reinterpret_cast<const overlay::ScreenVertex*>(call.vertices.data())[2].x -
                                      reinterpret_cast<const overlay::ScreenVertex*>(call.vertices.data())[3].x)));
        } else if (call.fvf == scene::kSceneVertexFormat) {
            kind = "scene";
        } else if (call.fvf == model::kModelVertexFvf) {
            kind = "model";
        } else if (call.fvf == effects::kParticleVertexFvf) {
            kind = "particles";
        }
        if (kinds.empty() || kinds.back() != kind) kinds.push_back(kind);
    }
    return kinds;
}

std::string Joined(const std::vector<std::string>& kinds)
{
    std::string text;
    for (const std::string& kind : kinds) text += kind + "; ";
    return text;
}

TEST(GameFrameOrder, EachPartOfAGameFrameDrawsInItsTurn)
{
    Round round(Round::Data::Game);
    round.Setup(LevelText({{6, 6, '1'}}));
    BombAt(0, {30, 0, 30});
    game::g_gameWorld.AddBlast({50, 0, 50});  // its flame
    game::g_match.roundOver = 1;
    screens::g_screens.roundEndTimer = 1.0f;  // the scoreboard holds
    screens::g_screens.exitPrompt = 1;
    round.Frame();
    testsupport::ClearRecordedCalls(round.Driver().Device());
    round.Frame();
    // The scene's opaque groups; the background behind them; the scene's
    // blended groups; the crate, the bomb and both figures; the flame; the
    // status boxes, the camera hint's plate and the numbers; the
    // scoreboard's backdrop, title and names; the exit prompt's plate and text.
    const std::vector<std::string> expected = {"scene",     "panel 800", "scene",     "model",
                                               "particles", "panel 120", "plate",     "text",
                                               "panel 900", "panel 334", "panel 160", "plate", "text"};
    EXPECT_EQ(Joined(DrawKinds(round.Driver().Device())), Joined(expected));
    // The background lies as deep as the depth buffer holds short of its
    // cleared value, without writing depth: it fills only what the opaque
    // faces left clear.
    int backgrounds = 0;
    double depthWrite = -1;
    for (const platform::DeviceCall& call : testsupport::RecordedCalls(round.Driver().Device())) {
        if (call.name == "SetRenderState" && call.args[0] == double(D3DRS_ZWRITEENABLE)) depthWrite = call.args[1];
        if (call.fvf != overlay::kScreenVertexFvf || call.vertices.size() < 4 * sizeof(overlay::ScreenVertex)) continue;
        const auto* corners = reinterpret_cast<const overlay::ScreenVertex*>(call.vertices.data());
        if (std::lround(corners[2].x - corners[3].x) != 800) continue;
        ++backgrounds;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(corners[k].z, std::nextafter(1.0f, 0.0f));
        EXPECT_EQ(depthWrite, 0);
    }
    EXPECT_EQ(backgrounds, 1);
}

// The digit keys are read before the preset is applied, so the camera stands
// at the new place in the very frame its key goes down.
TEST(GameFrameOrder, ACameraKeyPlacesTheCameraInTheFrameItIsPressed)
{
    const struct {
        int key;
        Vector3 eye, target;
    } presets[] = {
        {DIK_1, {75, 164, 165}, {65, 74, 111}}, {DIK_2, {84, 170, 148}, {76, 75, 103}},
        {DIK_3, {59, 215, 75}, {59, 110, 66}},  {DIK_4, {56, 147, 147}, {56, 0, 62}},
        {DIK_5, {-4, 149, 178}, {25, 65, 121}}, {DIK_6, {143, 127, 146}, {101, 44, 96}},
        {DIK_7, {-2, 70, 176}, {45, 22, 95}},
    };
    Round round;
    round.Setup();
    // From the last to the first, each a change from the one before (the start is preset 0).
    for (auto preset = std::rbegin(presets); preset != std::rend(presets); ++preset) {
        SCOPED_TRACE(preset->key);
        round.Frame({preset->key});
        EXPECT_EQ(scene::g_camera.eye.x, preset->eye.x);
        EXPECT_EQ(scene::g_camera.eye.y, preset->eye.y);
        EXPECT_EQ(scene::g_camera.eye.z, preset->eye.z);
        EXPECT_EQ(scene::g_camera.target.x, preset->target.x);
        EXPECT_EQ(scene::g_camera.target.y, preset->target.y);
        EXPECT_EQ(scene::g_camera.target.z, preset->target.z);
        round.Frame();
    }
}

}  // namespace
