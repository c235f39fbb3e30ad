#pragma once

// What libzip, zlib and the system say when an archive cannot be read, said in French: their own
// texts are English and never reach the student.

#include <zip.h>

#include <string>

namespace korvane {

// The system's reason for an errno value.
std::string system_error_text(int code);

// libzip's reason for an error code of its own (ZIP_ER_*).
std::string zip_error_text(int code);

// libzip's reason for a failure of an archive or of one of its entries, with the system's or
// zlib's detail when libzip has one.
std::string zip_error_text(zip_error_t* error);

}  // namespace korvane
