// tests/support/xwayland_number.h -- display numbers for a compositor's Xwayland that no parallel test takes
#pragma once

#include <string>
#include <vector>

// Takes the lowest display number from the beds' range (far above those
// Xvfb's -displayfd search hands out from 0, so that the two seldom meet)
// that no server holds, by writing its lock file as X servers do; -1 when
// none is free.
int ClaimXwaylandNumber();
// The same for a compositor that tries only the numbers up to highest (wlroots
// 0 to 32, mutter 0 to 49): count neighbouring numbers (mutter keeps the one
// above its Xwayland's for its own services), the lowest returned, taken from
// the top down, away from Xvfb's search; -1 when none are free. The lock
// files keep a later Xvfb off them, as they keep any X server.
int ClaimLowXwaylandNumbers(int count, int highest);
// The path of display number's socket, which an X server makes once it listens.
std::string XSocketPath(int number);
// Removes the number's lock file and the socket a killed compositor leaves
// behind. A number < 0 is ignored.
void GiveUpXwaylandNumber(int number);
// The command line that runs command in a mount namespace of its own whose
// /tmp shows every display number below number as taken, so that a
// compositor that starts Xwayland on the lowest free number takes number. The
// real X socket folder and folder (which must lie under /tmp to be seen
// there at its path) are bound into it. The command is exec'ed: the PID of
// the returned command line is command's.
std::vector<std::string> PinnedXwaylandCommand(const std::string& folder, int number,
                                               const std::vector<std::string>& command);
