#pragma once

namespace data {

// The page cache of each embedded-database connection: 64 MiB. SQLite's
// default of 2 MiB holds the pages of a few thousand orders: past that, a
// report that looks rows up by key reads most of its pages from the file
// again, and its time grows faster than its rows. The cache takes memory
// only as pages are read into it.
inline constexpr const char* kSqlitePageCachePragma = "PRAGMA cache_size=-65536";

}  // namespace data
