/*
 * Passes the program's arguments on and returns the result as its exit status.
 */
#include "shell/loop/CommandLine.h"

int main(int argc, char** argv) { return loop::RunCommandLine(argc, argv); }
