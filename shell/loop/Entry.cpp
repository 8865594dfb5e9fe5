#include "shell/loop/Entry.h"

int WinMain(HINSTANCE, HINSTANCE, char*, int) { return 0; }
