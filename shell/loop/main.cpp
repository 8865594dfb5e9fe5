#include "shell/loop/Entry.h"

int main() { return WinMain(nullptr, nullptr, nullptr, 0); }
