// The benchmarks' game: 2 teams x 12 players, 4 quarters, 3,000 events and
// 1,500 map shots, built through the event agents as a scout would record it.
// Shared by the model and the window benchmarks so their figures compare.
#pragma once

#include "model/MScoring.h"

TInstantRef<TCNGame> BuildBenchmarkGame();

// The ten counters the game records besides its shots, in recording order.
extern const char* const BenchmarkPlainCodes[10];
