#pragma once

namespace loop {

// The program's command-line options. Each option is one row of the table in
// CommandLine.cpp: its name, the name of its argument (if it takes one), a
// line of help, and what it does. With no option the game starts as usual.

// Runs what the arguments ask for and returns the exit status.
int RunCommandLine(int argc, char** argv);

}  // namespace loop
