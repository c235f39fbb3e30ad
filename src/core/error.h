#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace korvane {

// A failure inside the model, carrying the French message the user interface shows as it is.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// What the student may read of `e`: an Error's own French message, else a French sentence for its
// kind (memory, files, anything else). The English text of other exceptions is for the error
// journal only.
std::string shown_message(const std::exception& e);

}  // namespace korvane
