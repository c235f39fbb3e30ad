/*
 * Builds the data paths together when one of them is first asked for, then hands out references to
 * those same strings until the program ends. A later change of data folder does not reach them.
 */
#include "core/storage/constants.h"

#include <filesystem>

#include "platform/paths.h"

namespace korvane {
namespace fs = std::filesystem;

namespace {

struct DataPaths {
  std::string base, data_file, config_file, tasks_file, images_dir;
};

const DataPaths& data_paths() {
  static const DataPaths p = [] {
    DataPaths d;
    d.base = DATA_DIR();
    d.data_file = data_file("modules_fiches.json");
    d.config_file = data_file("config_app.json");
    d.tasks_file = data_file("tasks.json");
    d.images_dir = data_file("images_stockees");
    return d;
  }();
  return p;
}

}  // namespace

const std::string& BASE_DIR() {
  return data_paths().base;
}
const std::string& DATA_FILE() {
  return data_paths().data_file;
}
const std::string& CONFIG_FILE() {
  return data_paths().config_file;
}
const std::string& TASKS_FILE() {
  return data_paths().tasks_file;
}

const std::string& IMAGES_DIR() {
  // If the lambda throws, the static stays uninitialised and the next call tries again. After a
  // success the disk is not looked at again, so a folder deleted later is not recreated.
  static const std::string& dir = []() -> const std::string& {
    const std::string& d = data_paths().images_dir;
    fs::create_directories(d);  // an existing folder is fine; a file of that name throws
    if (!fs::is_directory(d))
      throw fs::filesystem_error("images_stockees", d, std::make_error_code(std::errc::file_exists));
    return d;
  }();
  return dir;
}

}  // namespace korvane
