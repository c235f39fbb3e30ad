/*
 * Turns a list of (module, card) pairs into the HTML page of the preview. filter_cards narrows the
 * list, document_html writes one block per card through fiche_html, and imgs_html adds the
 * thumbnails. The browser then asks loadResource for each picture named in the page. A card is
 * known to the page only by its position in the list, carried by its edit link, so the caller must
 * keep the very list it rendered for as long as the page stands.
 */
#include "ui/preview/module_document.h"

#include <QImage>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

#include "core/packs/packs.h"
#include "core/state/module_tree.h"
#include "core/storage/card_fields.h"
#include "core/storage/values.h"
#include "core/text/cloze.h"
#include "core/text/codepoints.h"
#include "core/text/french.h"
#include "core/text/qcm.h"
#include "core/text/richtext.h"
#include "core/text/summaries.h"
#include "core/theme/palettes.h"
#include "core/threads/in_parallel.h"
#include "ui/kit/shown_text.h"

namespace korvane {

namespace {

QString esc(const QString& s) {
  return richtext::html_escape(s);
}

// Cards of a search handed to one thread at a time.
constexpr size_t PART = 1024;

// The fallback stands in only for a missing key: a member that is present but empty gives an empty
// text.
QString text_of(const Fiche& f, const char* key, const char* fallback = "") {
  const Json* v = text::find_member(f, key);
  return v ? text::qstr(text::text_form(*v)) : QString::fromUtf8(fallback);
}

}  // namespace

// Works in three passes: get one searchable text per card, mark the cards that hold every word,
// then copy the marked pairs. Words may come in any order and match inside longer words: "  Os
// MAIN " becomes "os" and "main", and a card holding "la main et les os" is kept.
std::vector<ModuleCard> filter_cards(const std::vector<ModuleCard>& all, const QString& query,
                                     HaystackCache* cache) {
  const QString q = query.trimmed().toLower();
  if (q.isEmpty()) return all;
  // With Unicode properties on, \s also matches spaces such as the non-breaking one, common in
  // French text.
  static const QRegularExpression spaces(QStringLiteral("\\s+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
  const QStringList words = q.split(spaces, Qt::SkipEmptyParts);
  // A module of tens of thousands of cards is searched while the student types: the texts are made
  // and searched over several threads, each card on its own.
  std::vector<QString> made;
  // Pointers to the texts, not copies: they lead into the cache or into `made`, which must both
  // stay unchanged until the search below is over.
  std::vector<const QString*> hays;
  if (cache) {
    hays = cache->texts(all, [](const ModuleCard& c) -> const FicheRef& { return c.second; });
  } else {
    // Sized before the threads start, so that each writes only its own slots and no growth moves
    // the strings that `hays` will point to.
    made.resize(all.size());
    in_parts(all.size(), PART, [&](size_t, size_t from, size_t to) {
      for (size_t i = from; i < to; ++i) made[i] = summaries::fiche_haystack(*all[i].second);
    });
    for (const QString& hay : made) hays.push_back(&hay);
  }
  // One char per card and not vector<bool>, which packs its flags into shared words: threads
  // writing neighbouring flags would then race.
  std::vector<char> found(all.size(), 0);
  in_parts(all.size(), PART, [&](size_t, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
      found[i] =
          std::all_of(words.begin(), words.end(), [&](const QString& w) { return hays[i]->contains(w); });
  });
  // Gathered on one thread, after all marks are set, so the result keeps the order of `all`.
  std::vector<ModuleCard> out;
  for (size_t i = 0; i < all.size(); ++i)
    if (found[i]) out.push_back(all[i]);
  return out;
}

QString count_line(size_t n, bool searching) {
  const auto count = static_cast<long long>(n);
  return searching ? fr::count(count, u"fiche trouvée", u"fiches trouvées") : fr::count(count, u"fiche");
}

// Falls back to black without a palette, for a role it lacks and for a value that is not a string,
// so the style attributes built from it always receive a colour text.
QString DocumentContext::color(const char* role) const {
  if (!palette) return QStringLiteral("#000000");
  const auto it = palette->find(role);
  return it != palette->end() && it->is_string() ? text::qstr(it->get_ref<const std::string&>())
                                                 : QStringLiteral("#000000");
}

QString imgs_html(const QStringList& paths, bool images) {
  if (paths.isEmpty() || !images) return {};
  QStringList tags;
  for (const QString& p : paths.mid(0, THUMBS_PER_SIDE)) {
    // A pack name is left as it is, since loadResource recognises it by this prefix; any other
    // path becomes a file URL, which passes the local-file test there.
    const QString src = p.startsWith(QLatin1String("pack://")) ? p : QUrl::fromLocalFile(p).toString();
    tags << QStringLiteral("<img src=\"") + esc(src) + QStringLiteral("\" height=\"") +
                QString::number(THUMB_H) + QStringLiteral("\">");
  }
  return QStringLiteral("<p>") + tags.join(QStringLiteral("&nbsp;")) + QStringLiteral("</p>");
}

// Builds one card as a table: a header row with number, kind and marks on the left, due date and
// edit link on the right, then the body. `i` is the zero-based place in the rendered list: for i =
// 0 the reader sees "#1" while the link says "edit:0".
QString fiche_html(size_t i, const std::string& module, const Fiche& f, const DocumentContext& ctx) {
  const QString muted = ctx.color("fg_muted"), accent = ctx.color("accent");
  summaries::Kind kind = summaries::fiche_kind(f);
  const bool cloze_card = cloze::is_cloze(f);
  if (cloze_card) kind.label = QStringLiteral("À trous");
  const QString chip_bg =
      text::qstr(blend(text::to_utf8(ctx.color("bg_panel")), text::to_utf8(kind.colour), 0.16));
  const QStringList q_imgs = summaries::question_images(f), a_imgs = summaries::answer_images(f);

  QStringList header;
  header << QStringLiteral("<b style=\"color:") + muted + QStringLiteral("\">#") + QString::number(i + 1) +
                QStringLiteral("</b>");
  header << QStringLiteral("<span style=\"background:") + chip_bg + QStringLiteral("; color:") + kind.colour +
                QStringLiteral("; font-weight:700\">&nbsp;") + kind.label + QStringLiteral("&nbsp;</span>");
  // The module is named only where it differs from the window's, as for cards of sub-modules;
  // among the favourites, ctx.module is FAV_KEY, so cards show where they come from.
  if (module != ctx.module)
    header << QStringLiteral("<span style=\"color:") + muted + QStringLiteral("\">") +
                  esc(text::qstr(leaf_of(module))) + QStringLiteral("</span>");
  if (card::FAVORI.read(f)) header << QStringLiteral("⭐");
  const qsizetype n_imgs = q_imgs.size() + a_imgs.size();
  // Tells the reader that pictures exist while they are hidden. The count covers both sides in
  // full, without the limit of six per side.
  if (n_imgs > 0 && !ctx.images)
    header << QStringLiteral("<span style=\"color:") + muted + QStringLiteral("\">🖼 ") +
                  fr::count(n_imgs, u"image") + QStringLiteral("</span>");

  // A card that the rules keep out of spaced review gets the pause mark and not a date, whatever
  // its date field holds.
  const QString due = DueRules::in_srs(f, module, ctx.excluded)
                          ? summaries::describe_due(card::DUE_DATE.value(f), ctx.today).text
                          : QStringLiteral("⏸️ Hors révision");
  const QString right = QStringLiteral("<span style=\"color:") + muted + QStringLiteral("\">") + due +
                        QStringLiteral("</span> &nbsp; <a href=\"edit:") + QString::number(i) +
                        QStringLiteral("\" style=\"color:") + accent +
                        QStringLiteral("; text-decoration:none\">✏ Modifier</a>");

  QString body;
  if (text::has_type(f, "image_occlusion")) {
    // "Anatomie" serves only when the card has no answer member at all.
    body += QStringLiteral("<p style=\"font-size:15px\"><b>🖼 ") +
            esc(text_of(f, card::ANSWER.key, "Anatomie")) + QStringLiteral("</b></p>");
    body += imgs_html(q_imgs, ctx.images);
    const QString extra = text_of(f, card::EXTRA.key);
    if (!extra.isEmpty())
      body += QStringLiteral("<p style=\"color:") + muted + QStringLiteral("\">") +
              esc(extra).replace(u'\n', QStringLiteral("<br>")) + QStringLiteral("</p>");
  } else {
    // Each text is cut to what the page lays out; the card keeps its whole text.
    const shown::Shown cloze_q = cloze_card ? shown::bounded(card::QUESTION.value(f)) : shown::Shown{};
    // A cloze text is cut first and converted afterwards, so the cut never falls inside generated
    // tags; the note about the cut is added last. Other cards go through shown::html with the
    // question prepared for display.
    const QString question = cloze_card
                                 ? cloze::to_html(cloze_q.data, true) + shown::cut_note_html(cloze_q.cut)
                                 : shown::html(cloze::display_question(f));
    body += QStringLiteral("<p style=\"font-size:15px\">") + question + QStringLiteral("</p>");
    body += imgs_html(q_imgs, ctx.images);
    if (text::has_type(f, "qcm")) body += qcm::to_html(f, ctx.color("success"));
    const shown::Shown answer = shown::bounded(card::REPONSE.value(f));
    const Json& reponse = answer.data;
    // The rule and the answer appear only if there is something to see below them. An answer made
    // of blanks counts as empty, and one made of pictures alone is left out while images are
    // hidden.
    if (!richtext::plain(reponse).trimmed().isEmpty() || (!a_imgs.isEmpty() && ctx.images)) {
      body += QStringLiteral("<hr style=\"background:") + ctx.color("border") + QStringLiteral("\">");
      body += QStringLiteral("<p");
      if (cloze_card) body += QStringLiteral(" style=\"color:") + text::qstr(richtext::cloze_fg()) + u'"';
      body += u'>' + richtext::to_html(reponse) + shown::cut_note_html(answer.cut) + QStringLiteral("</p>");
      body += imgs_html(a_imgs, ctx.images);
    }
  }
  return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"12\" style=\"background:") +
         ctx.color("bg_panel") + QStringLiteral("; margin-bottom:10px; border:1px solid ") +
         ctx.color("border") +
         QStringLiteral("\"><tr><td><table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td>") +
         header.join(QStringLiteral(" &nbsp; ")) + QStringLiteral("</td><td align=\"right\">") + right +
         QStringLiteral("</td></tr></table>") + body + QStringLiteral("</td></tr></table>");
}

// Cards are numbered from the start of `items`, not of the page, so links keep pointing to the
// same entries when more cards are shown.
QString document_html(const std::vector<ModuleCard>& items, size_t shown, const DocumentContext& ctx) {
  QString html;
  // The clamp also protects the subtraction below, which is unsigned and would wrap to a huge
  // number if `shown` exceeded the size. With 1000 items and 400 shown, the link announces 600
  // more.
  shown = std::min(shown, items.size());
  for (size_t i = 0; i < shown; ++i) html += fiche_html(i, items[i].first, *items[i].second, ctx);
  const size_t rest = items.size() - shown;
  if (rest > 0)
    html += QStringLiteral("<p align=\"center\" style=\"margin:14px\"><a href=\"more\" style=\"color:") +
            ctx.color("accent") +
            QStringLiteral("; font-weight:700; text-decoration:none\">▾ Afficher la suite (") +
            fr::count(static_cast<long long>(rest), u"fiche") + QStringLiteral(")</a></p>");
  if (items.empty())
    html +=
        QStringLiteral("<p style=\"color:") + ctx.color("fg_muted") + QStringLiteral("\">Aucune fiche.</p>");
  return html;
}

QVariant PreviewBrowser::loadResource(int type, const QUrl& url) {
  const QString name = url.toString();
  // Must come before the scheme test, which would refuse "pack" as neither empty nor local. Bytes
  // that do not decode give a null image.
  if (name.startsWith(QLatin1String("pack://"))) return QImage::fromData(packs::image_bytes(name));
  // Card content may name any address: only local files are read, as the default view does.
  if (!url.scheme().isEmpty() && !url.isLocalFile()) return {};
  return QTextBrowser::loadResource(type, url);
}

}  // namespace korvane
