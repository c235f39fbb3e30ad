#pragma once

#include <QObject>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class AppState;

// One dashboard folder of top-level modules (stored under "folders"). A pack folder has no section.
struct FolderRecord {
  std::string name;
  std::vector<std::string> modules;
  std::optional<std::string> parent;
  std::optional<std::string> section;
  bool operator==(const FolderRecord&) const = default;
};

// One folder of the direct sub-modules of a module (stored under "module_folders").
struct ModuleFolder {
  std::string name;
  std::vector<std::string> modules;
  bool operator==(const ModuleFolder&) const = default;
};

// The dashboard folders of top-level modules (stored under "folders") and the folders of
// sub-modules inside a module (under "module_folders"), both kept in the configuration. Held by
// AppState; each change is saved with the configuration.
class Folders {
 public:
  explicit Folders(AppState& state) : state_(state) {}
  Folders(const Folders&) = delete;
  Folders& operator=(const Folders&) = delete;

  // Dashboard folders of top-level modules.
  std::vector<FolderRecord> list() const;
  std::vector<std::string> folder_descendants(std::string_view name) const;
  std::optional<std::string> folder_parent(std::string_view name) const;
  bool set_folder_parent(std::string_view name, const std::optional<std::string>& parent,
                         QObject* widget = nullptr);
  void set_modules_folder(const std::vector<std::string>& modules, const std::optional<std::string>& folder,
                          QObject* widget = nullptr);
  std::optional<std::string> folder_of(std::string_view module) const;
  bool add_folder(std::string_view name, QObject* parent = nullptr,
                  const std::optional<std::string>& inside = {},
                  const std::optional<std::string>& section = {});
  void set_folder_section(std::string_view name, const std::optional<std::string>& section,
                          QObject* parent = nullptr);
  std::optional<std::string> folder_section(std::string_view name) const;
  bool move_folder_step(std::string_view name, int delta, QObject* parent = nullptr);

  // Folders of sub-modules inside a module.
  std::vector<ModuleFolder> module_folders(std::string_view module) const;
  bool add_module_folder(std::string_view module, std::string_view name, QObject* parent = nullptr);
  bool rename_module_folder(std::string_view module, std::string_view old, std::string_view new_name,
                            QObject* parent = nullptr);
  void delete_module_folder(std::string_view module, std::string_view name, QObject* parent = nullptr);
  void set_module_folder(const std::vector<std::string>& subs, std::string_view module,
                         const std::optional<std::string>& folder, QObject* parent = nullptr);
  std::optional<std::string> module_folder_of(std::string_view sub) const;
  bool move_module_folder_step(std::string_view module, std::string_view name, int delta,
                               QObject* parent = nullptr);
  void rename_module_folders(std::string_view old, std::string_view new_name, QObject* parent = nullptr);

  // Renaming, deleting and filing folders; the student's folders followed by the packs' folders.
  bool rename_folder(std::string_view old, std::string_view new_name, QObject* parent = nullptr);
  void delete_folder(std::string_view name, QObject* parent = nullptr);
  void set_folder(std::string_view module, const std::optional<std::string>& folder,
                  QObject* parent = nullptr);
  std::vector<FolderRecord> all_folders() const;

  // Keeps the folders in line with a module renamed or moved.
  void rename_in_folders(std::string_view old, std::string_view new_name, QObject* parent = nullptr);

 private:
  // Store the whole list as given, and save the configuration.
  void _set_folders(const std::vector<FolderRecord>& folders, QObject* parent = nullptr);
  void _set_module_folders(std::string_view module, const std::vector<ModuleFolder>& folders,
                           QObject* parent = nullptr);

  AppState& state_;
};

}  // namespace korvane
