#include "core/cours/html.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/cours/passage.h"

namespace korvane::cours {

namespace {

const QRegularExpression& img_src() {
  static const QRegularExpression re(QStringLiteral(R"re(<img[^>]+src="([^"]+)")re"));
  return re;
}

}  // namespace

QStringList image_names(const QString& html) {
  QStringList out;
  for (auto it = img_src().globalMatch(html); it.hasNext();) out << it.next().captured(1);
  return out;
}

bool local_source(const QString& name) {
  const QString s = name.trimmed();
  return s.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive) || QDir::isAbsolutePath(s) ||
         s.startsWith(u'\\') || s.startsWith(u'/');
}

namespace {

// What the nesting rules need to know of an element; the rest are plain containers.
enum class Sem : uint8_t { Other, P, Li, Td, Th, Tr, Table, Section, Caption, Dd, Dt, Dl, Body, Head };

struct NameInfo {
  Sem sem = Sem::Other;
  bool block = false;  // a block of the document, which a new paragraph looks for
  bool empty = false;  // never has children: img, hr, br, meta
};

// An open element: its interned name and the nearest block element at or below it.
struct Open {
  int name;
  Sem sem;
  int block_below;  // index in the stack, -1 for none
};

// The element rules of Qt's reader that decide where an element goes: which elements are
// blocks, which are empty, which may not nest in themselves or only in certain parents.
class Nesting {
 public:
  explicit Nesting(const QString& html) : s_(html), n_(html.size()) {
    for (const char* b :
         {"blockquote", "body", "caption", "center", "dd", "div", "dl",  "dt", "h1", "h2", "h3", "h4",
          "h5",         "h6",   "hr",      "li",     "ol", "p",   "pre", "qt", "td", "th", "ul"})
      info_[intern(QString::fromLatin1(b))].block = true;
    for (const char* e : {"img", "hr", "br", "meta"}) info_[intern(QString::fromLatin1(e))].empty = true;
    const std::pair<const char*, Sem> sems[] = {
        {"p", Sem::P},           {"li", Sem::Li},           {"td", Sem::Td},         {"th", Sem::Th},
        {"tr", Sem::Tr},         {"table", Sem::Table},     {"thead", Sem::Section}, {"tbody", Sem::Section},
        {"tfoot", Sem::Section}, {"caption", Sem::Caption}, {"dd", Sem::Dd},         {"dt", Sem::Dt},
        {"dl", Sem::Dl},         {"body", Sem::Body},       {"qt", Sem::Body},       {"head", Sem::Head}};
    for (const auto& [name, sem] : sems) info_[intern(QString::fromLatin1(name))].sem = sem;
    table_ = intern(QStringLiteral("table"));
    tr_ = intern(QStringLiteral("tr"));
  }

  BoundedHtml run() {
    while (pos_ < n_) {
      if (s_[pos_] != u'<') {
        ++pos_;
        continue;
      }
      const qsizetype start = pos_++;
      const bool kept = tag();
      if (!kept) {
        out_ += QStringView(s_).mid(copied_, start - copied_);
        copied_ = pos_;
        dropped_ = true;
      }
    }
    if (!dropped_) return {s_, depth_};
    out_ += QStringView(s_).mid(copied_);
    return {out_, depth_};
  }

 private:
  bool at(QChar c) const { return pos_ < n_ && s_[pos_] == c; }
  void eat_space() {
    while (pos_ < n_ && s_[pos_].isSpace() && s_[pos_] != QChar::ParagraphSeparator) ++pos_;
  }
  void skip_past(QChar c) {
    while (pos_ < n_ && s_[pos_++] != c) {
    }
  }

  // One word as Qt's reader takes it: quoted, or up to a blank, "<", "=", ">" or "/>".
  QStringView word() {
    const qsizetype from = pos_;
    if (at(u'"')) {
      ++pos_;
      while (pos_ < n_ && s_[pos_++] != u'"') {
      }
      return QStringView(s_).mid(from + 1, std::max<qsizetype>(0, pos_ - from - 2));
    }
    if (at(u'\'')) {
      ++pos_;
      while (pos_ < n_) {
        const QChar c = s_[pos_++];
        if (c == u'\'' && s_[pos_ - 2] != u'\\') break;
      }
      return QStringView(s_).mid(from + 1, std::max<qsizetype>(0, pos_ - from - 2));
    }
    while (pos_ < n_) {
      const QChar c = s_[pos_];
      if (c == u'>' || (c == u'/' && pos_ + 1 < n_ && s_[pos_ + 1] == u'>') || c == u'<' || c == u'=' ||
          c.isSpace())
        break;
      ++pos_;
    }
    return QStringView(s_).mid(from, pos_ - from);
  }

  int intern(const QString& lower) {
    const auto it = names_.constFind(lower);
    if (it != names_.constEnd()) return *it;
    const int id = int(info_.size());
    names_.insert(lower, id);
    info_.emplace_back();
    open_count_.push_back(0);
    return id;
  }
  int intern(QStringView name) { return intern(name.toString().toLower()); }

  // Whether Qt lets an element of `child` sit directly in one of `parent`.
  static bool allowed(Sem child, Sem parent) {
    switch (child) {
      case Sem::Dd:
      case Sem::Dt:
        return parent == Sem::Dl;
      case Sem::Tr:
        return parent == Sem::Table || parent == Sem::Section;
      case Sem::Td:
      case Sem::Th:
        return parent == Sem::Tr;
      case Sem::Section:
      case Sem::Caption:
        return parent == Sem::Table;
      case Sem::Body:
        return parent != Sem::Head;
      default:
        return true;
    }
  }

  void push(int name) {
    const int below = stack_.empty() ? -1 : stack_.back().block_below;
    stack_.push_back({name, info_[size_t(name)].sem, info_[size_t(name)].block ? int(stack_.size()) : below});
    ++open_count_[size_t(name)];
    depth_ = std::max(depth_, int(stack_.size()));
  }
  void pop_to(qsizetype size) {
    while (stack_.size() > size_t(size)) {
      --open_count_[size_t(stack_.back().name)];
      stack_.pop_back();
    }
  }
  static bool kept_at(size_t index) { return index < size_t(HTML_DEPTH_MAX); }

  // After a "<": reads the tag and follows it in the stack of open elements. False when the tag
  // is to be left out.
  bool tag() {
    eat_space();
    if (at(u'!')) {
      ++pos_;
      if (QStringView(s_).mid(pos_, 2) == QLatin1String("--")) {
        const qsizetype end = s_.indexOf(QLatin1String("-->"), pos_ + 2);
        pos_ = end >= 0 ? end + 3 : n_;
      } else {
        skip_past(u'>');
      }
      return true;
    }
    if (at(u'/')) {
      ++pos_;
      const QString name = word().toString().toLower().trimmed();
      skip_past(u'>');
      const auto it = names_.constFind(name);
      if (name.isEmpty() || it == names_.constEnd() || open_count_[size_t(*it)] == 0) return true;
      // The nearest open element of that name closes, and all it holds.
      qsizetype i = qsizetype(stack_.size()) - 1;
      while (stack_[size_t(i)].name != *it) --i;
      pop_to(i);
      return kept_at(size_t(i));
    }
    const QStringView raw = word();
    if (pos_ < n_ && s_[pos_].isSpace()) attributes();
    bool closed = false;
    while (pos_ < n_ && s_[pos_] != u'>') closed |= s_[pos_++] == u'/';
    ++pos_;
    if (raw.isEmpty()) return true;  // a nameless tag holds nothing
    return open(intern(raw), closed);
  }

  void attributes() {
    while (pos_ < n_) {
      eat_space();
      if (at(u'>') || at(u'/')) break;
      if (word().isEmpty()) break;
      eat_space();
      if (at(u'=')) {
        ++pos_;
        eat_space();
        word();
      }
    }
  }

  bool open(int name, bool closed) {
    const NameInfo info = info_[size_t(name)];
    qsizetype parent = qsizetype(stack_.size()) - 1;  // -1: the document itself
    auto has_open = [this](int n) { return open_count_[size_t(n)] > 0; };
    // A cell or a row outside a table gets the row and the table it lacks.
    if (info.sem == Sem::Td && !has_open(tr_)) {
      push(table_);
      push(tr_);
      parent = qsizetype(stack_.size()) - 1;
    } else if (info.sem == Sem::Tr && !has_open(table_)) {
      push(table_);
      parent = qsizetype(stack_.size()) - 1;
    }
    auto sem_at = [this](qsizetype i) { return i < 0 ? Sem::Other : stack_[size_t(i)].sem; };
    // A paragraph closes the inline elements of the paragraph it follows.
    if (info.sem == Sem::P && parent >= 0) {
      const int block = stack_[size_t(parent)].block_below;
      if (block >= 0 && stack_[size_t(block)].sem == Sem::P) parent = block;
    }
    if ((info.sem == Sem::P || info.sem == Sem::Li) && parent >= 0 && sem_at(parent) == info.sem) --parent;
    while (parent >= 0 && !allowed(info.sem, sem_at(parent))) --parent;
    pop_to(parent + 1);
    if (info.empty || closed) return true;  // holds nothing: always kept, a picture stays a picture
    push(name);
    return kept_at(stack_.size() - 1);
  }

  const QString& s_;
  const qsizetype n_;
  qsizetype pos_ = 0;
  QHash<QString, int> names_;
  std::vector<NameInfo> info_;
  std::vector<int> open_count_;
  std::vector<Open> stack_;
  int table_ = 0;
  int tr_ = 0;
  int depth_ = 0;
  QString out_;
  qsizetype copied_ = 0;
  bool dropped_ = false;
};

}  // namespace

BoundedHtml bounded_html(const QString& html) {
  return Nesting(html).run();
}

QTextDocumentFragment pasted_fragment(const QString& html) {
  QTextDocument doc;
  doc.setHtml(bounded_html(html).html);
  // Collect first, delete from the end, so positions stay valid while removing.
  std::vector<std::pair<int, int>> drop;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (f.charFormat().isImageFormat() && local_source(f.charFormat().toImageFormat().name()))
        drop.emplace_back(f.position(), f.length());
    }
  for (auto r = drop.rbegin(); r != drop.rend(); ++r) {
    QTextCursor c(&doc);
    c.setPosition(r->first);
    c.setPosition(r->first + r->second, QTextCursor::KeepAnchor);
    c.removeSelectedText();
  }
  return QTextDocumentFragment(&doc);
}

namespace {

// Applies `change` to every run of the document whose format `wanted` accepts.
template <class Wanted, class Change>
bool each_run(QTextDocument& doc, Wanted wanted, Change change) {
  std::vector<std::pair<int, int>> runs;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (wanted(it.fragment().charFormat()))
        runs.emplace_back(it.fragment().position(), it.fragment().length());
  for (const auto& [at, n] : runs) {
    QTextCursor c(&doc);
    c.setPosition(at);
    c.setPosition(at + n, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    change(f);
    c.mergeCharFormat(f);
  }
  return !runs.empty();
}

bool mark_colour(const QTextCharFormat& f) {
  return f.underlineColor() == QColor(CARD_MARK);
}

bool dotted(const QTextCharFormat& f) {
  return f.underlineStyle() == QTextCharFormat::DotLine && mark_colour(f);
}

}  // namespace

QString page_html(const QTextDocument& doc) {
  bool any = false;
  for (QTextBlock b = doc.begin(); b.isValid() && !any; b = b.next())
    for (auto it = b.begin(); !it.atEnd() && !any; ++it) any = dotted(it.fragment().charFormat());
  if (!any) return doc.toHtml();
  std::unique_ptr<QTextDocument> copy(doc.clone());
  each_run(*copy, dotted, [](QTextCharFormat& f) { f.setUnderlineStyle(QTextCharFormat::SingleUnderline); });
  return copy->toHtml();
}

void drop_marks(QTextDocument& doc) {
  each_run(doc, dotted, [](QTextCharFormat& f) { f.setUnderlineStyle(QTextCharFormat::NoUnderline); });
}

void restore_marks(QTextDocument& doc) {
  each_run(
      doc,
      [](const QTextCharFormat& f) {
        return f.underlineStyle() == QTextCharFormat::SingleUnderline && mark_colour(f);
      },
      [](QTextCharFormat& f) { f.setUnderlineStyle(QTextCharFormat::DotLine); });
}

}  // namespace korvane::cours
