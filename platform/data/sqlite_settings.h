#pragma once

namespace data {

// The page cache of each embedded-database connection, in KiB. SQLite's
// default of 2 MiB holds the pages of a few thousand orders: past that, a
// report that looks rows up by key reads most of its pages from the file
// again, and its time grows faster than its rows. The cache takes memory
// only as pages are read into it.
inline constexpr int kSqlitePageCacheKiB = 65536;

}  // namespace data
