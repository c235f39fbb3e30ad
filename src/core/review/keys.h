#pragma once

#include <QString>

#include "core/storage/fiche.h"

namespace korvane {

// Key bindings are kept in the configuration in the "<Control-n>" form; the windows need the text
// form that QKeySequence reads ("Ctrl+N"). The empty text means there is nothing to bind.
QString tk_to_qt_key(const QString& seq);
// The same for a configuration value: null gives the empty text, any other value its text form.
QString tk_to_qt_key(const Json& value);

}  // namespace korvane
