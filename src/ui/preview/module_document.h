#pragma once

// The module preview as one read-only HTML document: the search over a module's cards, the count
// line, and the block of every card. Card texts come through the content formats' own escaping;
// every other text from outside (module names, titles, notes, image names) is escaped here.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <memory>
#include <string>
#include <vector>

#include "core/state/state.h"
#include "core/storage/fiche.h"
#include "core/text/haystacks.h"
#include "core/text/summaries.h"

namespace korvane {

inline constexpr int PAGE = 400;        // cards per page while images are hidden
inline constexpr int PAGE_IMAGES = 30;  // cards per page while images are shown
inline constexpr int THUMB_H = 150;     // thumbnail height in pixels
inline constexpr int THUMBS_PER_SIDE = 6;

// The pairs whose card's searchable text holds every word of the query (lower-cased, split at
// white space); all of them for a blank query.
std::vector<ModuleCard> filter_cards(const std::vector<ModuleCard>& all, const QString& query,
                                     HaystackCache* cache = nullptr);

// "0 fiche", "12 fiches", "1 fiche trouvée", "12 fiches trouvées".
QString count_line(size_t n, bool searching);

struct DocumentContext {
  std::string module;  // the window's module, or FAV_KEY
  bool images = false;
  const Json* palette = nullptr;
  NameSet excluded;
  QDate today;
  QString color(const char* role) const;
};

// One paragraph of at most six thumbnails; empty without paths or while images are hidden.
QString imgs_html(const QStringList& paths, bool images);
QString fiche_html(size_t i, const std::string& module, const Fiche& f, const DocumentContext& ctx);
// The blocks of the first `shown` pairs, then the "more" line or "Aucune fiche.".
QString document_html(const std::vector<ModuleCard>& items, size_t shown, const DocumentContext& ctx);

// The document view: pictures of content packs come from memory by name, local files load as
// usual, nothing is fetched from anywhere else.
class PreviewBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int type, const QUrl& url) override;
};

}  // namespace korvane
