#pragma once

class QCoreApplication;

namespace korvane {

// Qt's own French words (qtbase_fr), so that the standard dialogs and menus Qt builds (file
// choosers, the context menu of a text box, standard buttons) speak French. Once per run: a second
// call keeps the first translator. Returns whether Qt's French translation was found.
bool install_qt_french(QCoreApplication& app);

}  // namespace korvane
