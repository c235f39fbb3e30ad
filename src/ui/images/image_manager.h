#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <optional>

#include "ui/images/images_app.h"

class QVBoxLayout;

namespace korvane {

inline constexpr int NAME_MAX_CHARS = 34;

// The picture scaled to fit size × size (smaller pictures enlarged too), on white; none when it
// cannot be read.
std::optional<QPixmap> _thumb(const QString& path, int size = 72);

// The last component of the path, cut to its first 31 characters and "..." past 34 (code points).
QString shown_name(const QString& path);

// The window listing one card side's pictures: add, paste, drop, annotate, crop, reorder, remove.
// It works on its own copy of the list and never touches the caller's.
class ImageManager : public QDialog {
  Q_OBJECT
 public:
  ImageManager(const ImagesApp& app, const QString& title, const QStringList& paths, QWidget* parent);

  void render();
  void add_files();
  void paste();
  void remove(int i);
  void move(int i, int step);
  void crop(int i);
  void annotate(int i);
  void dropped(const QStringList& stored);

  QStringList paths;  // the working list
  int renders = 0;
  QWidget* panel = nullptr;

 private:
  void add_row(int i, const QString& path);
  QString images_dir() const;

  ImagesApp app_;
  QVBoxLayout* rows_ = nullptr;
};

// Shows the manager modally (run_modal) and returns the working list when it closes, however it
// is closed: there is no cancel.
QStringList image_manager(const ImagesApp& app, const QString& title, const QStringList& paths,
                          QWidget* parent = nullptr);

}  // namespace korvane
