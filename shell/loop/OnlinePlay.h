#pragma once
// An online match from the command line: `fusewick --host PORT` waits for
// one player on the port (UDP, every IPv4 and IPv6 address of the machine),
// `fusewick --join ADDRESS:PORT` joins a host (`[ADDRESS]:PORT` for IPv6; or
// `fusewick --join CODE`, with the join code the host shows for each of its
// IPv4 addresses). The host's options (as its
// settings keep them) and its seed set the match; both machines play it at 60
// steps a second with rollback, compare digests once a second, and save the
// confirmed match in the replay library. The game ends with the match: decided, left
// (ESC, then RETURN, on either machine), the other machine gone or timed
// out, or a desync. ESC while waiting for the other player cancels.
//
// Started from the play online page instead, the game goes back to the main
// menu after the match (see WatchOnlinePage).
//
// Exit status: 0 the match was decided or left; 1 a desync; 2 a bad
// argument or a port or address that can't be used; 3 no display; 4 no
// other player came, the host already had one, or the connection was lost.
#include <string>

namespace loop {

int HostOnlineMatch(const char* port);
int JoinOnlineMatch(const char* addressAndPort);

// The play online page's part of the frame loop, after each frame of the
// menu: takes what the page asked for (a try to host or join, or ESC's
// cancel), opens the connection without waiting for it (a join's address is
// resolved on the job pool), takes the link's events as they are and writes
// where the try stands into the page. Once the match is agreed the page shows
// the round trip a second, then the match plays here to its end (the same
// match as the command line's), is saved, and the main menu comes back with
// its own options and a notice of how the match ended.
void WatchOnlinePage();
// Drops a try the page left (the program shuts down).
void ForgetOnlinePageTry();

}  // namespace loop
