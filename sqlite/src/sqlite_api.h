// The host's service pointers: every file of the extension calls SQLite through the one table
// the entry routine stores (extension.cpp), never through symbols of a linked libsqlite3.
#pragma once

#include <sqlite3ext.h>

SQLITE_EXTENSION_INIT3
