#pragma once

// What the state's tests set and read inside AppState and its parts, where no public way gives it:
// a whole folder list stored at once, a daily intake judged alone, a repair run again. `seam(x)`
// (seam.h) opens the one of x.

#include <string_view>
#include <vector>

#include "core/state/state.h"
#include "core/test_seam.h"
#include "seam.h"

namespace korvane {

template <>
struct TestSeam<AppState> {
  AppState& of;

  int _ensure_uids(bool backup = false, const FicheList* candidates = nullptr) {
    return of._ensure_uids(backup, candidates);
  }
};

template <>
struct TestSeam<Folders> {
  Folders& of;

  void _set_folders(const std::vector<FolderRecord>& folders, QObject* parent = nullptr) {
    of._set_folders(folders, parent);
  }
  void _set_module_folders(std::string_view module, const std::vector<ModuleFolder>& folders,
                           QObject* parent = nullptr) {
    of._set_module_folders(module, folders, parent);
  }
};

template <>
struct TestSeam<DueRules> {
  const DueRules& of;

  std::vector<ModuleCard> _new_quota(const std::vector<ModuleCard>& pairs, std::string_view today) const {
    return of._new_quota(pairs, today);
  }
};

}  // namespace korvane
