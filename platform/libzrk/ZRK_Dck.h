#pragma once
// The key text of the system's own configuration files (the index, the
// configuration exports). It is a setting: the environment variable
// VANDRA_FILE_KEY when it is set and not empty, else the built-in default.
// Files saved under one key need the same key to load; changing the setting
// makes older files unreadable (ZRK_ERR_DECRYPT) until it is set back.
// Read once per process; the returned text lives as long as the process.
// Thread-safe.
const char* ZRK_GetDck();
