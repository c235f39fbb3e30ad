#pragma once

// The editor of one course page: a paper-like rich text field whose pictures are files of the
// image folder named in the page's HTML, with the page's formatting commands, keys and menu.

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QTextListFormat>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QMenu;
class QMimeData;
class QTextBlock;

namespace korvane::cours {

inline constexpr const char* PAPER = "#FFFFFF";
inline constexpr const char* INK = "#1F2937";
inline constexpr int IMG_DEFAULT = 460;
struct ImgSize {
  const char* label;
  int width;
};
inline constexpr std::array<ImgSize, 4> IMG_SIZES{
    {{"Petite", 260}, {"Moyenne", 420}, {"Grande", 620}, {"Pleine largeur", 900}}};
// Point sizes by heading level, 0 being normal text, and the colours of levels 1 to 3.
inline constexpr std::array<double, 4> H_SIZES{12.0, 21.0, 16.5, 13.5};
inline constexpr std::array<const char*, 4> H_COLORS{nullptr, "#1E3A8A", "#1D4ED8", "#334155"};
// The page font: the program's family first, then faces Debian installs.
QStringList page_families();

using ImageHit = std::pair<QTextCursor, QTextImageFormat>;

class CoursEdit : public QTextEdit {
  Q_OBJECT

 public:
  explicit CoursEdit(QWidget* parent = nullptr);

  std::function<void()> on_make_card;
  std::function<void(const QTextCursor&, const QTextImageFormat&)> on_annotate;
  // Where the page's pictures live (empty: IMAGES_DIR); a test points it at its own folder.
  QString images_dir;

  void preload_images(const QString& html);
  bool insert_image(const QString& path, int width = 0);
  std::optional<ImageHit> image_at(const QPoint& pos) const;
  void resize_image(QTextCursor cur, QTextImageFormat fmt, int width);
  void replace_image(QTextCursor cur, QTextImageFormat fmt, const QString& new_path);

  // Formatting of the selection, or of what is typed next.
  void set_heading(int level);
  void toggle(const QString& what);
  void set_color(const QString& hexcol);
  void set_marker(const std::optional<QString>& hexcol);
  void clear_format();
  void toggle_list(QTextListFormat::Style style);
  void indent(int step);
  void insert_table(int rows, int cols);

  // The right-click menu for a point of the viewport, built anew (the caller owns it).
  QMenu* build_context_menu(const QPoint& pos);

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  // The blocks the selection touches (the cursor's block alone without a selection).
  std::vector<QTextBlock> _blocks() const;
  QString path_of(const QString& name) const;
  QImage decode(const QString& path) const;
};

}  // namespace korvane::cours
