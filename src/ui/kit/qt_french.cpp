/*
 * Loads Qt's own French texts from its translations folder into the application.
 */
#include "ui/kit/qt_french.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace korvane {

bool install_qt_french(QCoreApplication& app) {
  // Empties itself when the application, the translator's parent, is destroyed.
  static QPointer<QTranslator> installed;
  if (installed) return true;
  auto* tr = new QTranslator(&app);
  if (!tr->load(QLocale(QLocale::French), "qtbase", "_",
                QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // A failed load leaves nothing behind, so a later call tries again.
    delete tr;
    return false;
  }
  QCoreApplication::installTranslator(tr);
  installed = tr;
  return true;
}

}  // namespace korvane
