#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

// A failure inside the model, carrying the French message the user interface shows as it is.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace korvane
