#pragma once

// The archive libzip writes, gathered into large blocks. libzip writes an entry 8 KB at a time;
// written as it asks, a 300 MB pack costs tens of thousands of system calls. The ZIP format
// itself stays libzip's.

#include <zip.h>

#include <string>

namespace korvane::packs {

// A source that an archive opened with zip_open_from_source(..., ZIP_CREATE | ZIP_TRUNCATE) writes
// to `path` itself (no temporary file of its own: the caller writes to a name of its own and
// renames). The file is created when writing begins and removed when libzip rolls it back.
zip_source_t* output_source(const std::string& path, zip_error_t* error);

}  // namespace korvane::packs
