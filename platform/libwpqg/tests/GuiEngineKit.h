#pragma once
// Real engine objects for the GUI tests: a small tree of files, a
// classification of it (ZRK_ClsManager with the default plug-in) and a
// disk-space analysis of it (ZRK_SizeManager), run to their end.
#include "engine/ZRK_ClsManager.h"
#include "size/ZRK_SizeManager.h"

#include <string>

namespace guitest
{

// Writes files of the given sizes (relative paths, parents made) under a new
// folder in the test's home and returns the folder.
std::string MakeFiles(const std::string& name, const std::vector<std::pair<std::string, size_t>>& files);
// Runs the manager to its end over folder; the final status.
uint32_t Classify(ZRK_ClsManager& manager, const std::string& folder);
uint32_t Analyse(ZRK_SizeManager& manager, const std::string& folder);

} // namespace guitest
