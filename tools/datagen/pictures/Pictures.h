#pragma once
// The picture families of the game data. Each family paints its pictures
// into the list; WritePictures then encodes every one into its file.
#include "tools/datagen/pictures/Canvas.h"

#include <string>
#include <vector>

namespace pictures {

enum class FileFormat {
    Jpeg,   // lossy; never relied on for exact key colours
    Bmp24,  // lossless, opaque: exact key colours
    Bmp32,  // lossless with real alpha
};

struct Picture {
    std::string path;  // relative to the game folder
    FileFormat format = FileFormat::Jpeg;
    Canvas canvas;
};

using PictureList = std::vector<Picture>;

void AddSceneTextures(PictureList& pictures);   // the arena's floor, walls, metal, embers, glow, grate
void AddBlockTextures(PictureList& pictures);   // the crates, the iron blocks and the bomb
void AddSkins(PictureList& pictures);           // the two player figures
void AddSprites(PictureList& pictures);         // bonus badges and the burst's spark
void AddFlames(PictureList& pictures);          // the eight blast frames
void AddStatusBoxes(PictureList& pictures);     // the players' in-game boxes
void AddFontGrid(PictureList& pictures);        // the bitmap font
void AddMenuPictures(PictureList& pictures);    // logos, captions, headings, titles, labels
void AddAvatars(PictureList& pictures);         // the credits portraits
void AddBackdrops(PictureList& pictures);       // behind the scoreboard, the winner screen and the credits
void AddKeyboardPicture(PictureList& pictures); // the help screen's controls
void AddBackground(PictureList& pictures);      // the dusk sky behind the arena

}  // namespace pictures
