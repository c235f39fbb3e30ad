#pragma once

// "Connexion": the address of the maker's server, the student's account key (sealed by the vault,
// never shown), and the two public keys that packs and update announcements are checked against.
// Nothing is written until the save button; the window can be built and driven without running it.
// A pack key that would no longer open some installed packs is saved only once the student, told
// which, agrees.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class AppState;
namespace packs {
class PackLibrary;
}

class ConnexionDialog : public QDialog {
  Q_OBJECT
 public:
  // `installed`: the packs now open, checked against a new pack key before it is saved; none: no
  // check.
  ConnexionDialog(AppState& state, QWidget* parent = nullptr, const packs::PackLibrary* installed = nullptr);

  // Checks every field, then writes: the address to the configuration and to the run, a typed
  // account key to the vault under that address, the two public keys to the configuration. A field
  // that does not read keeps the window open with a warning and writes nothing; so does a "no" to
  // a pack key that would leave installed packs closed.
  bool do_save();
  // Forgets the kept account key, after a question.
  void clear_account_key();
  // Whether an account key is kept for the address in force.
  bool account_key_kept() const;

  QLineEdit *address = nullptr, *account = nullptr, *pack_key = nullptr, *update_key = nullptr;
  QLabel* account_state = nullptr;
  QPushButton *clear_account = nullptr, *save = nullptr;

 private:
  void show_account_state();
  bool pack_key_agreed(const std::string& key);
  AppState& state_;
  const packs::PackLibrary* installed_;
};

// Runs the window; true when it saved.
bool connexion_dialog(AppState& state, QWidget* parent, const packs::PackLibrary* installed = nullptr);

}  // namespace korvane
