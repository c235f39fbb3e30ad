#pragma once

// Cards without a key: a chatbot site in the student's browser writes them, one part of the
// course at a time, and its answers come back through the clipboard.

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ai/job.h"
#include "ui/kit/modal.h"
#include "ui/kit/pill.h"

class QAction;
class QMenu;
class QPoint;
class QPushButton;
class QTimer;

namespace korvane {

class AiHost;

struct ChatSite {
  std::string name;
  std::string prefill;  // the address the request is appended to; empty when the site takes none
  std::string home;
  bool autosend = false;
};
extern const std::map<std::string, ChatSite> SITES;
inline constexpr int URL_MAX = 34000;

// Opens an http(s) address in the browser, a long one through a page served once on 127.0.0.1.
// Other addresses are refused (false).
bool _open_long(const QString& url);

class WebJob : public SlotJob, public std::enable_shared_from_this<WebJob> {
 public:
  // Throws ValueError for a course with no text.
  WebJob(AiHost& host, const std::string& text, long long count, const std::string& kind, std::string dest,
         std::string site);

  AiHost& host;
  const std::string dest, site, name;
  std::vector<std::pair<std::string, long long>> parts;
  size_t i = 0;
  std::vector<Json> got;
  std::optional<CardBatch> result;
  QPushButton* pill() const { return pill_; }

  void start();
  void open_part();
  void review();
  void finish();
  // The opening of the next part once an answer came in: its wait in ms while it is pending.
  std::optional<int> next_part_wait() const;

 private:
  QPointer<QPushButton> pill_;  // in the main window's bottom row while the job lasts
  QString _hint() const;
  void _clip();
  void _complete();
  void _disconnect();
  void _make_pill();
  void _show();
  void _clicked();
  void _skip();
  void _cancel();

  QString _own;
  bool _watching = false;
  QPointer<QTimer> _next;  // the opening of the next part, pending
  QMetaObject::Connection watch_;
};

// The web job in the slot, if that is what it holds.
std::shared_ptr<WebJob> current_web_job();
// False when a generation holds the slot; throws ValueError before taking it for an empty course.
bool web_start(AiHost& host, const std::string& text, long long count, const std::string& kind,
               const std::string& dest, const std::string& site = "chatgpt");

}  // namespace korvane
