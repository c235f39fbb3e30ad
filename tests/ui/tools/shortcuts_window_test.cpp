#include <QComboBox>
#include <QDialog>
#include <filesystem>

#include "tools_fixture.h"
#include "ui/tools/shortcuts_window.h"

namespace korvane::testing {
namespace {

using Shortcuts = ToolsTest;

TEST_F(Shortcuts, SuccessIsToldOnlyWhenTheFileWasWritten) {
  for (bool writable : {true, false}) {
    std::vector<BoxRequest> boxes;
    set_notifier([&](const BoxRequest& r) {
      boxes.push_back(r);
      return BoxAnswer{};
    });
    // A folder where the configuration file should be makes its write fail.
    if (!writable) {
      st->finish_writes();
      std::filesystem::remove(st->config_file());
      std::filesystem::create_directories(st->config_file());
    }
    st->config.erase("srs_2");
    st->config.erase("srs_2_name");
    ShortcutsWindow w(*host);
    std::unique_ptr<QDialog> owned(w.dialog());
    ASSERT_EQ(w.combos.size(), 7u);
    w.combos[4]->setCurrentText("Désactivé");
    w.save();
    EXPECT_TRUE(w.saved);
    EXPECT_EQ(w.dialog()->result(), QDialog::Accepted);
    EXPECT_EQ(st->config["srs_2"], "None");
    EXPECT_EQ(st->config["srs_2_name"], "Désactivé");
    QStringList titles;
    for (const auto& b : boxes) titles << b.title;
    // The failed write is reported by the state itself, not by a box of this window.
    EXPECT_EQ(titles, writable ? QStringList{"Succès"} : QStringList{}) << writable;
  }
}

}  // namespace
}  // namespace korvane::testing
