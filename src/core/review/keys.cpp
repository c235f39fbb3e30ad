/*
 * Rewrites a key binding by stripping its angle brackets, cutting it at the hyphens and
 * translating the pieces through two fixed tables, the last piece as the key and those before it
 * as modifiers. The Json overload only reduces its value to text for the other one.
 */
#include "core/review/keys.h"

#include <QHash>
#include <QStringList>

namespace korvane {
namespace {

// Entries must be in lower case, because the name is lowered before the lookup.
const QHash<QString, QString>& tk_keys() {
  static const QHash<QString, QString> keys = {
      {"space", "Space"}, {"return", "Return"},       {"enter", "Return"}, {"tab", "Tab"},
      {"escape", "Esc"},  {"right", "Right"},         {"left", "Left"},    {"up", "Up"},
      {"down", "Down"},   {"backspace", "Backspace"}, {"delete", "Del"},   {"prior", "PgUp"},
      {"next", "PgDown"}, {"kp_enter", "Enter"},
  };
  return keys;
}

const QHash<QString, QString>& tk_mods() {
  static const QHash<QString, QString> mods = {
      {"control", "Ctrl"}, {"shift", "Shift"}, {"alt", "Alt"}, {"option", "Alt"}, {"command", "Ctrl"},
  };
  return mods;
}

}  // namespace

QString tk_to_qt_key(const QString& seq) {
  if (seq.isEmpty() || seq == QLatin1String("None")) return {};
  QString s = seq.trimmed();
  if (s.startsWith('<') && s.endsWith('>') && s.size() >= 2) s = s.mid(1, s.size() - 2);
  s.remove(QStringLiteral("KeyPress-"));
  QStringList parts = s.split('-', Qt::SkipEmptyParts);
  // A text of hyphens alone leaves no piece, and takeLast needs one.
  if (parts.isEmpty()) return {};
  QString key = parts.takeLast();
  QStringList out;
  // An unknown modifier passes through as written.
  for (const QString& mod : parts) out << tk_mods().value(mod.toLower(), mod);
  auto known = tk_keys().constFind(key.toLower());
  // "n" becomes "N" while "F5" stays as it is; counting code points keeps a surrogate pair as one
  // character.
  if (known != tk_keys().constEnd())
    out << *known;
  else
    out << (key.toUcs4().size() == 1 ? key.toUpper() : key);
  return out.join('+');
}

QString tk_to_qt_key(const Json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return tk_to_qt_key(QString::fromStdString(value.get<std::string>()));
  return tk_to_qt_key(QString::fromStdString(value.dump()));
}

}  // namespace korvane
