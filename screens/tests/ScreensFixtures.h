#pragma once
// The program started on the generated game data, with helpers that read the
// screens' draws back from the headless device.
#include "game/GameAssets.h"
#include "game/GameWorld.h"
#include "overlay/ScreenPanel.h"
#include "screens/Screens.h"
#include "shell/Settings.h"
#include "testsupport/TestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace screenstest {

// A folder of our own that sees the game's data, so that each test writes its own log.
class GameDataFolder {
public:
    GameDataFolder()
    {
        const std::filesystem::path game(FUSEWICK_GAME_DIR);
        for (const char* folder : {"models", "textures", "sounds"})
            std::filesystem::create_directory_symlink(game / folder, m_dir.Path() / folder);
    }
    const std::filesystem::path& Path() const { return m_dir.Path(); }
    static bool Generated() { return std::filesystem::exists(std::filesystem::path(FUSEWICK_GAME_DIR) / "textures/font.bmp"); }

private:
    testsupport::TempDir m_dir;
};

// One draw of screen-space vertices, read back as the quad or glyphs it drew.
struct ScreenDraw {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLEFAN;
    std::vector<overlay::ScreenVertex> vertices;
    const IDirect3DTexture9* texture = nullptr;
    bool blending = false;  // alpha blending was on
    // Of a panel's quad: the middle of its bottom edge is exact, so the centre
    // is taken from the bottom corners and the left edge.
    float CenterX() const { return (vertices[2].x + vertices[3].x) / 2.0f; }
    float CenterY() const { return vertices[2].y - Height() / 2.0f; }
    float Width() const { return vertices[2].x - vertices[3].x; }
    float Height() const { return vertices[3].y - vertices[0].y; }
    uint32_t Diffuse() const { return vertices[0].diffuse; }
};

// The draws of screen vertices (panels and bitmap text) among the recorded calls, in order.
inline std::vector<ScreenDraw> ScreenDraws(const IDirect3DDevice9& device)
{
    std::vector<ScreenDraw> draws;
    bool blending = false;
    for (const platform::DeviceCall& call : testsupport::RecordedCalls(device)) {
        if (call.name == "SetRenderState" && call.args[0] == double(D3DRS_ALPHABLENDENABLE)) blending = call.args[1] != 0;
        if (call.name != "DrawPrimitiveUP" || call.fvf != overlay::kScreenVertexFvf) continue;
        ScreenDraw draw;
        draw.type = D3DPRIMITIVETYPE(call.args[0]);
        draw.vertices.resize(call.vertices.size() / sizeof(overlay::ScreenVertex));
        std::memcpy(draw.vertices.data(), call.vertices.data(), draw.vertices.size() * sizeof(overlay::ScreenVertex));
        draw.texture = call.textures[0];
        draw.blending = blending;
        draws.push_back(std::move(draw));
    }
    return draws;
}

// The strings of the bitmap fonts among the draws, in order: each glyph read
// back from its quad's texture corner (code c in column c mod 16, row c div 16
// of the 16 x 16 grid of 16-pixel cells, the top texel row left out), and
// glyphs on one line a three-quarter glyph apart joined into one string.
struct DrawnString {
    float left = 0;
    float top = 0;
    uint32_t color = 0;
    std::string text;
};
inline std::vector<DrawnString> DrawnStrings(const std::vector<ScreenDraw>& draws)
{
    std::vector<DrawnString> strings;
    for (const ScreenDraw& draw : draws) {
        if (draw.type != D3DPT_TRIANGLELIST || draw.vertices.size() % 6 != 0) continue;
        float nextLeft = -1e9f;
        for (size_t q = 0; q + 6 <= draw.vertices.size(); q += 6) {
            const overlay::ScreenVertex& corner = draw.vertices[q];
            const float glyph = draw.vertices[q + 1].x - corner.x;
            const int column = int(std::lround(corner.u * 16.0f));
            const int row = int(std::lround((corner.v * 256.0f - 1.0f) / 16.0f));
            const char code = char(row * 16 + column);
            if (strings.empty() || std::abs(corner.x - nextLeft) > 0.01f || corner.y != strings.back().top ||
                corner.diffuse != strings.back().color)
                strings.push_back({corner.x, corner.y, corner.diffuse, ""});
            strings.back().text += code;
            nextLeft = corner.x + glyph * 0.75f;
        }
    }
    return strings;
}
inline bool HasString(const std::vector<DrawnString>& strings, const std::string& text)
{
    for (const DrawnString& s : strings)
        if (s.text == text) return true;
    return false;
}

// The lines of the system-font text writer, in order.
struct TextLine {
    double left = 0;
    double top = 0;
    uint32_t color = 0;
    std::string text;
};
inline std::vector<TextLine> TextLines(const IDirect3DDevice9& device)
{
    std::vector<TextLine> lines;
    for (const platform::DeviceCall& call : testsupport::RecordedCalls(device))
        if (call.name == "DrawTextA") lines.push_back({call.args[0], call.args[1], uint32_t(call.args[4]), call.text});
    return lines;
}

// The program on the game data, one frame at a time, 30 frames per second
// unless a test says otherwise.
class ScreensTest : public ::testing::Test {
protected:
    static constexpr double kFrameMs = 1000.0 / 30.0;

    void SetUp() override
    {
        if (!GameDataFolder::Generated()) GTEST_SKIP() << "no generated game data in " << FUSEWICK_GAME_DIR;
        // As a first run with no settings file, whatever an earlier test in
        // this process chose on a page.
        shell::g_settings.current = shell::Settings{};
        m_driver = std::make_unique<TestDriver>(m_data.Path());
    }
    TestDriver& Driver() { return *m_driver; }

    void Frame(std::initializer_list<int> held = {}) { m_driver->Frame(held, kFrameMs); }
    void Frames(int count, std::initializer_list<int> held = {}) { m_driver->Frames(count, held, kFrameMs); }
    void Press(int key) { m_driver->Press(key, kFrameMs); }
    // One frame with the key newly pressed, its draws recorded alone.
    void RecordedFrame(std::initializer_list<int> held = {})
    {
        testsupport::ClearRecordedCalls(m_driver->Device());
        Frame(held);
    }
    std::vector<ScreenDraw> Draws() const { return ScreenDraws(m_driver->Device()); }
    int MenuSounds() const { return game::g_gameAssets.soundPlays.menu; }

    // From the opening logo to the main menu.
    void SkipIntro() { Press(DIK_SPACE); }
    // From the main menu into a match, with the options as they are.
    void StartMatchFromMenu()
    {
        while (screens::g_screens.selectedItem != screens::kStartItem) Press(DIK_UP);
        Press(DIK_RETURN);
    }

private:
    GameDataFolder m_data;
    std::unique_ptr<TestDriver> m_driver;
};

// Starts in the main menu, the opening skipped.
class MainMenuTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        if (IsSkipped()) return;
        SkipIntro();
    }
    void Select(int32_t item)
    {
        while (screens::g_screens.selectedItem != item) Press(DIK_DOWN);
    }
};

}  // namespace screenstest
