#pragma once
// The version of this release ("11.9.16"): what the programs show, stamp into
// their files and compare with a newer release. The one place that says it.
const char* WPQ_GetProductVersion();
