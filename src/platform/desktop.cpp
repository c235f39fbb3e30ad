#include "platform/desktop.h"

#include <QtGlobal>

namespace korvane {

const char* screenshot_keys() {
#ifdef Q_OS_WIN
  return "Windows + Maj + S";
#else
  // GNOME, KDE and Xfce all open their screenshot tool on this key; the picture taken there is
  // put in the clipboard.
  return "Impr. écran";
#endif
}

const char* online_services(bool windows) {
  return windows ? "Google Drive ou OneDrive" : "Nextcloud, Dropbox ou un autre service de synchronisation";
}

}  // namespace korvane
