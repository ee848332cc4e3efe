#pragma once

// Fails the case that leaves the process changed for the cases after it: the
// environment, the current folder, the umask, the temporary folder, the
// folders of the user's settings, the program folder, the program's names,
// the default locale, the mouse and its grab, open windows. What it finds is
// put back, so that one leak is named once, by the case that made it.

// Installed once by the shared test main, after the test framework starts.
void WatchProcessState();
