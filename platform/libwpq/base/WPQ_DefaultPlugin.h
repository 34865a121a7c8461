#pragma once
// The classification plug-in of a command that names none: what a new
// command names, and what a run of a command with an empty plug-in name
// loads (ZRK_ClsModuleList::PluginName).
constexpr const char* WPQ_DEFAULT_PLUGIN = "Default File Classification Plugin";
