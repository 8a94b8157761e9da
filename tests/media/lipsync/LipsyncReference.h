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

} // namespace lipsynctest
