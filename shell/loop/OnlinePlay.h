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
// Exit status: 0 the match was decided or left; 1 a desync; 2 a bad
// argument or a port or address that can't be used; 3 no display; 4 no
// other player came, the host already had one, or the connection was lost.
#include <string>

namespace loop {

int HostOnlineMatch(const char* port);
int JoinOnlineMatch(const char* addressAndPort);

}  // namespace loop
