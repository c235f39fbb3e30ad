#pragma once

// Readable failures for texts: gtest prints a QString as its characters, not as its bytes. Defined
// once, so that test files and fixtures compiled together see a single definition.

#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
