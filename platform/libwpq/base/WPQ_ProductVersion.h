#pragma once
// The version of this release ("11.9.16"): what the programs show, stamp into
// their files and compare with a newer release: ZRK_PRODUCT_VERSION, made by
// the build from project(VERSION).
const char* WPQ_GetProductVersion();
