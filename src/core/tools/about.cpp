/*
 * Holds the help text and builds the version line and the terms of use as Qt strings. read_terms()
 * goes through opening, reading and strict UTF-8 decoding, and a failure at any of these steps
 * gives the same fallback text, never a partial one.
 */
#include "core/tools/about.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>

#include "core/storage/constants.h"

namespace korvane {

// The extern declaration in the header is what makes this constant visible to other files, since a
// const pointer is otherwise local to its own. The text is HTML, so a literal < or & added to it
// must be escaped.
const char* const HELP_HTML =
    "<h3>📌 Modules et sous-modules</h3>"
    "<p>Sur la <b>Page d'accueil</b>, choisissez un module puis lancez directement un mode de révision "
    "(Libre ou SRS), ou ouvrez le tableau de bord complet.</p>"
    "<p>Dans le <b>Tableau de bord</b>\u00a0: les modules à gauche (clic droit ou ⋯ pour créer, renommer, "
    "déplacer et supprimer ; ▲ ▼ pour réordonner), les fiches au centre (filtres, recherche, sélection "
    "multiple) et la création de fiches à droite (Q/R, Occlusion, Cas clinique).</p>"
    "<h3>🧭 Mode Exploration libre</h3>"
    "<p>Les fiches défilent dans l'ordre, sans impact sur la répétition espacée. Avec un "
    "<b>mot-clé actif</b> ou un <b>filtre du tableau</b>, vous restez dans les fiches choisies.</p>"
    "<h3>🧠 Répétition espacée (SRS)</h3>"
    "<p>Seules les cartes dues sont proposées. Notez chaque carte selon votre souvenir\u00a0: "
    "1 À revoir, 2 Assez bien, 3 Bien, 4 Facile. Plus la note est haute, plus la carte revient tard.</p>"
    "<h3>⌨️ Raccourcis utiles</h3>"
    "<p>Espace\u00a0: afficher la réponse · Ctrl+N\u00a0: carte suivante · F11\u00a0: plein écran · "
    "Échap\u00a0: quitter le "
    "plein écran · Ctrl+Entrée\u00a0: enregistrer une fiche · Ctrl+Z / Ctrl+Y\u00a0: annuler / rétablir · "
    "Ctrl+B\u00a0: gras</p>";

QString version_line() {
  return QStringLiteral("Version ") + QString::fromUtf8(APP_VERSION);
}

QString read_terms(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return QString::fromUtf8(TERMS_FALLBACK);
  QByteArray bytes = file.readAll();
  // readAll() returns whatever it got before a failure, so only error() tells a cut-off read from
  // a complete one. An empty file is no error and gives an empty text.
  if (file.error() != QFileDevice::NoError) return QString::fromUtf8(TERMS_FALLBACK);
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  // Only the one mark is dropped; anything after it is the text itself. Stateless, so that a
  // character cut short at the end is an error and not a wait for more bytes.
  QStringDecoder utf8(QStringDecoder::Utf8,
                      QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
  QString text = utf8(bytes);
  // Asked only after the conversion to QString above, which does the decoding. Bad bytes would
  // otherwise show as replacement characters.
  if (utf8.hasError()) return QString::fromUtf8(TERMS_FALLBACK);
  return text;
}

}  // namespace korvane
