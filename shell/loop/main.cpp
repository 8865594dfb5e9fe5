#include "shell/loop/Entry.h"
#include "shell/platform/paths.h"

int main()
{
    // An installed game reads its data from its own share folder, wherever it was started from.
    EnterInstalledDataFolder();
    return WinMain(nullptr, nullptr, nullptr, 0);
}
