// Runs the numpy/scipy references (reference.py beside this file) on rows
// of numbers the test writes, and reads their rows back.
#pragma once

#include <string>
#include <vector>

namespace lipsynctest {

using Rows = std::vector<std::vector<double>>;

// Throws std::runtime_error when the reference cannot run.
Rows RunReference(const std::string& command, const Rows& input);

std::string ReadFileBytes(const std::string& path);
std::string TempDir();

// Log energy (dB) of each 10 ms analysis frame of 8 kHz speech (the 25 ms
// window the recogniser's front end uses).
std::vector<double> FrameEnergiesDb(const std::vector<short>& speech);

// The best a silence detector does on these frames: the rest mouth X where
// the energy lies below a level, B above it, at the level that scores best
// against the reference mouths (so no tuning can beat it on this set).
double TunedEnergyAccuracy(const std::vector<double>& energiesDb, const std::string& mouths);

} // namespace lipsynctest
