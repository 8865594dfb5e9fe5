#include "cpu/Tournament.h"
#include "shell/loop/Entry.h"

int main(int argc, char** argv)
{
    if (const std::optional<int> exitCode = cpu::RunTournamentIfAsked(argc, argv)) return *exitCode;
    return WinMain(nullptr, nullptr, nullptr, 0);
}
