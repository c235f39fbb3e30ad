#include "ui/kit/drop_target.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include "../../support/event_loop.h"
#include "../../support/pictures.h"

namespace korvane {
namespace {

using korvane::testing::two_colours;
using korvane::testing::write_bytes;
using korvane::testing::write_picture;

// Records what reaches the widget's own drag handlers, which take any drag: what the filter
// leaves to the widget.
class Recorder : public QWidget {
 public:
  int own_enters = 0, own_drops = 0;

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override {
    ++own_enters;
    e->acceptProposedAction();
  }
  void dropEvent(QDropEvent* e) override {
    ++own_drops;
    e->acceptProposedAction();
  }
};

class DropTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    target = new DropTarget(
        &widget, [this](const QStringList& p) { calls << p; }, images());
  }
  QString file(const QString& name) const { return QDir(root.path()).filePath(name); }
  QString images() const { return file("images_stockees"); }

  static QMimeData* files(const QStringList& paths) {
    auto* md = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    md->setUrls(urls);
    return md;
  }
  bool enter(QMimeData* md) {
    QDragEnterEvent e(QPoint(5, 5), Qt::CopyAction, md, Qt::LeftButton, Qt::NoModifier);
    e.ignore();
    QCoreApplication::sendEvent(&widget, &e);
    delete md;
    return e.isAccepted();
  }
  // As a real drag does: the drop reaches only the widget that took the drag's entry.
  bool drop(QMimeData* md) {
    QDragEnterEvent entry(QPoint(5, 5), Qt::CopyAction, md, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &entry);
    QDropEvent e(QPointF(5, 5), Qt::CopyAction, md, Qt::LeftButton, Qt::NoModifier);
    e.ignore();
    QCoreApplication::sendEvent(&widget, &e);
    delete md;
    return e.isAccepted();
  }

  QTemporaryDir root;
  Recorder widget;
  QPointer<DropTarget> target;
  QList<QStringList> calls;
};

TEST_F(DropTargetTest, TakesPicturesAndLeavesOtherDragsToTheWidget) {
  EXPECT_TRUE(widget.acceptDrops());
  EXPECT_EQ(target->parent(), &widget);
  const QString photo = write_picture(file("PHOTO.JPG"), two_colours(10, 10), "jpeg");
  const QString text = write_bytes(file("notes.txt"), "du texte");
  QDir().mkpath(file("dossier"));

  EXPECT_TRUE(enter(files({photo})));
  EXPECT_EQ(widget.own_enters, 0);
  EXPECT_TRUE(enter(files({text})));
  EXPECT_TRUE(enter(files({file("dossier")})));
  EXPECT_EQ(widget.own_enters, 2);

  EXPECT_TRUE(drop(files({photo})));
  EXPECT_EQ(widget.own_drops, 0);
  EXPECT_TRUE(calls.isEmpty());  // taken in on a worker: the drop returned first
  ASSERT_TRUE(testing::run_until(widget, [&] { return !calls.isEmpty(); }));
  ASSERT_EQ(calls.size(), 1);
  ASSERT_EQ(calls[0].size(), 1);
  EXPECT_EQ(QFileInfo(calls[0][0]).fileName(), "PHOTO.JPG");
  EXPECT_TRUE(calls[0][0].startsWith(QDir(images()).absolutePath()));

  EXPECT_TRUE(drop(files({text})));
  EXPECT_EQ(widget.own_drops, 1);
  EXPECT_EQ(calls.size(), 1);
}

TEST_F(DropTargetTest, ADropOfCorruptPicturesIsAcceptedWithoutCallback) {
  const QString bad = write_bytes(file("casse.png"), "pas une image");
  EXPECT_TRUE(drop(files({bad, file("absente.png")})));
  // The intake ends, its busy window with it, and nothing is handed over.
  ASSERT_TRUE(testing::run_until(widget, [&] { return widget.findChildren<QDialog*>().isEmpty(); }));
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_EQ(widget.own_drops, 0);
}

// A target taken off its widget while a drop's pictures are read: the widget keeps its life, the
// pictures' end reaches no target.
TEST_F(DropTargetTest, ATargetGoneBeforeThePicturesAreInHearsNothing) {
  const QString photo = write_picture(file("photo.png"), two_colours(10, 10), "png");
  EXPECT_TRUE(drop(files({photo})));
  delete target.data();
  ASSERT_TRUE(testing::run_until(widget, [&] { return widget.findChildren<QDialog*>().isEmpty(); }));
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(DropTargetTest, DiesWithItsWidget) {
  {
    QWidget other;
    target = new DropTarget(&other, {});
  }
  EXPECT_TRUE(target.isNull());
}

}  // namespace
}  // namespace korvane
