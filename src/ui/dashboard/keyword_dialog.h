#pragma once

// The dashboard's secondary windows and their one window builder; here the review by keyword: the
// student narrows a module's cards by a keyword query or a tag system, sees live how many match and
// how many are due, and chooses free browsing or a spaced-repetition session on them. The window
// only chooses: the dashboard starts the session. The query stays the module's saved keyword.

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "core/state/state.h"
#include "core/storage/fiche.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class AppState;
class Theme;

namespace dialogs {
// A dialog owned by parent, titled and sized w x h (resizable, not fitted), neither laid out nor shown.
QDialog* _dialog(QWidget* parent, const QString& title, int w, int h);
}  // namespace dialogs

struct KeywordChoice {
  std::string mode;  // "libre" or "srs"
  FicheList cards;
  std::optional<std::string> label;
};

class KeywordDialog : public QObject {
  Q_OBJECT
 public:
  KeywordDialog(AppState& st, const Theme& theme, QWidget* parent, const std::string& module);
  ~KeywordDialog() override;

  void refresh();
  void go(const std::string& mode);
  void clear_kw();

  QDialog* dialog = nullptr;
  QLineEdit* field = nullptr;
  QLabel* count = nullptr;
  QCheckBox* everywhere = nullptr;
  std::vector<QPushButton*> system_buttons;
  QPushButton* clear_btn = nullptr;
  QPushButton* libre_btn = nullptr;
  QPushButton* srs_btn = nullptr;
  FicheList selection;
  std::optional<KeywordChoice> result;

 private:
  AppState& st_;
  std::string module_;
  FicheList cards_;
  std::string today_;
  // The folded search text of every card of a pool, made once per pool while the window is open:
  // a keystroke then only matches the words.
  struct Pool {
    FicheList cards;
    std::vector<QString> texts;
    std::vector<std::pair<std::string, FicheRef>> judged;  // each card with its module for the due count
    std::vector<DueRules::DueMark> marks;                  // judged once while the window is open
  };
  std::optional<Pool> module_pool_, all_pool_;
  const Pool& pool(bool everywhere);
};

// Runs the window modally over parent and returns the student's choice (none when closed or when
// the keyword was removed).
std::optional<KeywordChoice> keyword_dialog(AppState& st, const Theme& theme, QWidget* parent,
                                            const std::string& module);

}  // namespace korvane
