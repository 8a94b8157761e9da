#pragma once
// Every bitmap test runs with the disk cache in a temporary folder, the
// memory lists at their defaults and cache warnings collected.

#include "core/strings/UT_String.h"

#include <string>
#include <vector>

namespace cachetest {
// The temporary folder standing in for the product's cache folder.
std::string Folder();
// Warnings the cache gave since the last Clear.
std::vector<std::string>& Warnings();
// Debug lines printed since the last Clear.
std::vector<std::string>& DebugLines();
void Clear();
} // namespace cachetest
