#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <nlohmann/ordered_map.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace korvane {

// The key of a member of a record, in one pointer.
//
// A loaded collection holds over a million members, written with a few hundred distinct keys
// ("question", "fsrs", "revlog"...). A short key therefore points to the one copy of its text kept in a
// process-wide table that is never emptied, so that a member is a pointer and a value. The table
// is bounded: a key longer than INTERNED_KEY_LENGTH, or a new key once the table holds
// INTERNED_KEY_COUNT texts, owns a text of its own, copied with the key. Both kinds behave alike
// everywhere: the key reads as a const std::string& and compares by its text.
class JsonKey {
 public:
  static constexpr size_t INTERNED_KEY_LENGTH = 64;
  static constexpr size_t INTERNED_KEY_COUNT = 65536;

  JsonKey() noexcept : bits_(empty_bits()) {}
  JsonKey(std::string_view text) : bits_(make(text)) {}                  // NOLINT: converts like a string
  JsonKey(const std::string& text) : JsonKey(std::string_view(text)) {}  // NOLINT
  JsonKey(const char* text) : JsonKey(std::string_view(text)) {}         // NOLINT

  JsonKey(const JsonKey& other) : bits_(other.owned() ? own(other.str()) : other.bits_) {}
  JsonKey(JsonKey&& other) noexcept : bits_(std::exchange(other.bits_, empty_bits())) {}
  JsonKey& operator=(const JsonKey& other) {
    if (this != &other) JsonKey(other).swap(*this);
    return *this;
  }
  JsonKey& operator=(JsonKey&& other) noexcept {
    JsonKey(std::move(other)).swap(*this);
    return *this;
  }
  ~JsonKey() {
    if (owned()) delete text();
  }
  void swap(JsonKey& other) noexcept { std::swap(bits_, other.bits_); }

  const std::string& str() const noexcept { return *text(); }
  operator const std::string&() const noexcept { return *text(); }  // NOLINT: reads as a string
  operator std::string_view() const noexcept { return *text(); }    // NOLINT
  std::string_view view() const noexcept { return *text(); }

  size_t size() const noexcept { return text()->size(); }
  bool empty() const noexcept { return text()->empty(); }
  const char* data() const noexcept { return text()->data(); }
  const char* c_str() const noexcept { return text()->c_str(); }

  // Whether the text is the table's shared copy (for tests and measurements).
  bool interned() const noexcept { return !owned(); }
  // Whether both keys hold the same copy of a text. For a key of the table's this is equality
  // itself (a text is shared by all its keys or by none), in one comparison of pointers: the
  // lookups of a declared field compare it with every member they pass.
  bool same_copy(const JsonKey& other) const noexcept { return bits_ == other.bits_; }
  // A number equal for two keys exactly when same_copy holds, read without reaching the text: a
  // walk that hashes every member's key then loads nothing more for each.
  std::uintptr_t copy_id() const noexcept { return bits_; }

  // Two shared texts are equal exactly when they are the same copy; a key with a text of its own is
  // compared by its bytes.
  friend bool operator==(const JsonKey& a, const JsonKey& b) noexcept {
    return a.bits_ == b.bits_ || ((a.owned() || b.owned()) && a.view() == b.view());
  }
  friend bool operator==(const JsonKey& a, const std::string& b) noexcept { return a.view() == b; }
  friend bool operator==(const JsonKey& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const JsonKey& a, const char* b) noexcept { return a.view() == b; }

  friend std::strong_ordering operator<=>(const JsonKey& a, const JsonKey& b) noexcept {
    return a.view() <=> b.view();
  }
  friend std::strong_ordering operator<=>(const JsonKey& a, const std::string& b) noexcept {
    return a.view() <=> std::string_view(b);
  }
  friend std::strong_ordering operator<=>(const JsonKey& a, std::string_view b) noexcept {
    return a.view() <=> b;
  }
  friend std::strong_ordering operator<=>(const JsonKey& a, const char* b) noexcept {
    return a.view() <=> std::string_view(b);
  }

 private:
  // The pointer to the text, with its lowest bit set when the key owns the text.
  static constexpr std::uintptr_t OWNED = 1;

  bool owned() const noexcept { return bits_ & OWNED; }
  const std::string* text() const noexcept { return reinterpret_cast<const std::string*>(bits_ & ~OWNED); }

  // The empty key's text: every empty key, default, moved from or made from "", points here.
  static std::uintptr_t empty_bits() noexcept {
#if defined(__clang__) && defined(_GLIBCXX_RELEASE) && _GLIBCXX_RELEASE < 13
    // clang cannot make libstdc++ 12's string at compile time (the fuzz builds and the lint use it).
    static const std::string empty;
#else
    static constinit const std::string empty;
#endif
    return reinterpret_cast<std::uintptr_t>(&empty);
  }
  static std::uintptr_t make(std::string_view text);
  static std::uintptr_t own(std::string_view text) {
    return reinterpret_cast<std::uintptr_t>(new std::string(text)) | OWNED;
  }

  std::uintptr_t bits_;
};

// A key joined to a text gives a text, as a std::string key would.
inline std::string operator+(const std::string& a, const JsonKey& b) {
  return a + b.str();
}
inline std::string operator+(const char* a, const JsonKey& b) {
  return a + b.str();
}
inline std::string operator+(const JsonKey& a, const std::string& b) {
  return a.str() + b;
}
inline std::string operator+(const JsonKey& a, const char* b) {
  return a.str() + b;
}

inline std::ostream& operator<<(std::ostream& out, const JsonKey& key) {
  return out << key.str();
}

inline void swap(JsonKey& a, JsonKey& b) noexcept {
  a.swap(b);
}

// The members of a record in their order: an ordered map whose keys are JsonKey, whatever key type
// the JSON library names (its text type).
template <class IgnoredKey, class T, class... Ignored>
using JsonMap = nlohmann::ordered_map<JsonKey, T>;

}  // namespace korvane

template <>
struct std::hash<korvane::JsonKey> {
  size_t operator()(const korvane::JsonKey& key) const noexcept {
    return std::hash<std::string_view>{}(key.view());
  }
};
