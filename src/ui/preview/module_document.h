#pragma once

// The module preview as one read-only HTML document: the search over a module's cards, the count
// line, and the block of every card. Card texts come through the content formats' own escaping;
// every other text from outside (module names, titles, notes, image names) is escaped here.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <array>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/state/state.h"
#include "core/storage/fiche.h"
#include "core/text/summaries.h"

namespace korvane {

inline constexpr int PAGE = 400;        // cards per page while images are hidden
inline constexpr int PAGE_IMAGES = 30;  // cards per page while images are shown
inline constexpr int THUMB_H = 150;     // thumbnail height in pixels
inline constexpr int THUMBS_PER_SIDE = 6;

// The searchable text of each card, kept while the card's content stays the same: a search over a
// large module then reads the cards' texts instead of rendering them again for every query.
class HaystackCache {
 public:
  // The searchable text of each card, in their order, made again for the cards whose fields
  // changed since. The texts stand until the next call.
  std::vector<const QString*> texts(const std::vector<ModuleCard>& cards);

 private:
  // The values of the fields the text is made from, as it was made (not the whole card).
  using Read = std::array<Json, std::size(summaries::HAYSTACK_FIELDS)>;
  struct Entry {
    std::weak_ptr<Fiche> card;  // a new card at a reused address is not taken for the old one
    Read read;
    QString haystack;
    unsigned round = 0;  // the last call that looked at it
  };
  void refresh(Entry& e, const FicheRef& fiche);
  std::unordered_map<const Fiche*, Entry> entries_;
  unsigned round_ = 0;
};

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
