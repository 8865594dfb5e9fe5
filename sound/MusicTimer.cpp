/*
 * Adds up frame time and restarts the music once past the limit.
 */
#include "sound/MusicTimer.h"

double g_musicTimer = 0.0;

void AdvanceMusicTimer(double& musicTimer, Sound& music, float frameMs)
{
    if (musicTimer > kMusicRestartMs) {
        music.Play(0);
        musicTimer = 0.0;
    } else {
        musicTimer += frameMs;
    }
}
