#pragma once

// The tiered module picker as data: folders, modules and their sub-modules level by level, built
// from the state and turned into menus by the interface. Also the checks of a new module name.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvane {

class AppState;

namespace picker {

struct Node {
  enum class Kind { Entry, Menu, Separator };
  enum class Action { Choose, NewModule };
  Kind kind = Kind::Entry;
  std::string label;  // as shown; module names are not escaped for menus here
  Action action = Action::Choose;
  std::string key;  // Choose: what is chosen; NewModule: the parent ("" for a top-level module)
  std::vector<Node> children;
};

struct Options {
  std::string current;  // the module chosen so far, "" for none
  // A module that cannot be chosen (where the cards being moved already are); its sub-modules
  // stay offered. "" for none.
  std::string not_here;
  bool allow_new = false;
  bool include_packs = false;
  std::string here_label = "📥  Ranger ici";
  // The text after a module's name; empty: two spaces and its own card count in brackets.
  std::function<std::string(const std::string&)> suffix;
  std::vector<std::pair<std::string, std::string>> top;  // (text, key)
};

inline constexpr const char* CURRENT_MARK = "●  ";

std::vector<Node> build(const AppState& st, const Options& opt);

// What to do with an answer to the new-name prompt: a name to choose, with or without a notice,
// or a refusal (a notice and nothing chosen), or nothing at all for an empty answer.
struct NameOutcome {
  std::optional<std::string> chosen;
  std::optional<std::pair<std::string, std::string>> notice;  // (title, text)
};
NameOutcome check_new_name(const AppState& st, const std::string& parent, const std::string& answer,
                           bool include_packs);

}  // namespace picker
}  // namespace korvane
