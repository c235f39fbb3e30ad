#pragma once

// `seam(x)` opens the test seam of x's class: the TestSeam specialisation a test header gives,
// holding x, with the private members the tests read and drive.

#include "core/test_seam.h"

namespace korvane {

template <class T>
TestSeam<T> seam(T& t) {
  return TestSeam<T>{t};
}

}  // namespace korvane
