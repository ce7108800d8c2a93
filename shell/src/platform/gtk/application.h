// The GtkApplication the shell runs in: one instance per user session, set up on its first
// activation, revealed by every later launch.
#pragma once

namespace tallowmere::gtk {

// Runs the app until it quits; returns the process's exit status.  A launch while the app
// already runs hands its links over and ends; it needs no display of its own for that.
int run_application(int argc, char** argv);

}  // namespace tallowmere::gtk
