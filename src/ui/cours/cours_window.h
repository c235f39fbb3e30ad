#pragma once

// "Mes cours": the student's course pages listed on the left, one page edited on the right, saved
// by itself 1200 ms after the last edit, on Ctrl+S, on a change of course and on closing.

#include <QObject>
#include <QString>
#include <QTextCursor>
#include <QTextImageFormat>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "core/cours/store.h"

class QComboBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QWidget;

namespace korvane::cours {

class CoursEdit;
class CoursHost;

inline constexpr int AUTOSAVE_MS = 1200;
struct Marker {
  const char* color;
  const char* name;
};
inline constexpr std::array<Marker, 4> MARKERS{
    {{"#FEF08A", "Jaune"}, {"#BBF7D0", "Vert"}, {"#FBCFE8", "Rose"}, {"#BFDBFE", "Bleu"}}};

class CoursWindow : public QObject {
  Q_OBJECT

 public:
  // Builds the window on the store at `path`, shows the first course; not run.
  CoursWindow(CoursHost& app, QWidget* parent, std::optional<std::string> open_id,
              const std::string& path = COURS_FILE());
  ~CoursWindow() override;

  // Runs the window until it may close: closing writes what is pending and, when the store could
  // not be written, asks before letting the edits go.
  void run();
  // What closing does once the window's own loop has ended: true when it may go away.
  bool may_close();

  Book book;
  struct State {
    Json* cur = nullptr;
    bool loading = false;
    bool dirty = false;
  } state;

  QDialog* dlg = nullptr;
  QLineEdit* search = nullptr;
  QComboBox* flt = nullptr;
  QListWidget* lst = nullptr;
  QWidget* right = nullptr;
  QLineEdit* title = nullptr;
  QPushButton* mod_btn = nullptr;
  QPushButton* exp_btn = nullptr;
  QPushButton* style_b = nullptr;
  QPushButton* mark_b = nullptr;
  CoursEdit* edit = nullptr;
  QLabel* status = nullptr;
  QTimer* timer = nullptr;

  Json& courses() { return book.courses(); }
  Json* course() const { return state.cur; }
  void touched();
  void flush();
  void refresh_item(const Json& cu);
  void fill_filter();
  void fill_list(const std::optional<std::string>& select_id = std::nullopt);
  void show_course(Json* cu);
  void on_select();
  void new_course();
  void delete_course();
  void pick_mod();
  void choose(const std::string& name);
  void export_menu();
  void run_export(const QString& fmt);
  void make_card();
  void ai_cards();
  void annotate(const QTextCursor& cur, const QTextImageFormat& fmt);
  // The toolbar's menus and insertions.
  void heading_menu();
  void marker_menu();
  void insert_table();
  void insert_images();

 private:
  void build_toolbar(QHBoxLayout* bar);
  std::optional<std::string> current_id() const;
  QString course_title() const;

  CoursHost& app_;
};

// Refills the list with the courses `listed` gives (the line text, the "id" as its user data, 52 px
// high), `select_id`'s line current, without a signal.
void fill_course_list(QListWidget* lst, const Json& courses, const std::optional<std::string>& module,
                      const QString& query, const std::optional<std::string>& select_id = std::nullopt);

// Builds and runs the window over `parent` (none: the main window), opening `open_id` when given.
void cours_dialog(CoursHost& app, QWidget* parent = nullptr,
                  std::optional<std::string> open_id = std::nullopt);

}  // namespace korvane::cours
