#pragma once

// The time limits of the tests. Each one is a hang detector, never a speed
// test: a limit a run on a quiet machine stays far below, multiplied by
// COURTNOTE_TEST_TIME_SCALE (a positive number, 1 when unset), which the test
// command sets from the machine's load and CTest applies to its own limits
// too (cmake/TestTimeLimits.cmake), so a test's own limit comes first.

// The scale; a value that is no positive number counts as 1.
double TestTimeScale();

// A limit in milliseconds, scaled.
int HangLimitMs(int quietMs);
