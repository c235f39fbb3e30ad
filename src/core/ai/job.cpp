/*
 * Carries a key-based generation from its first run to a pause, a finished batch or its end, and
 * mirrors it in a record file that can be read back after a restart. begin_run clears the previous
 * pause, on_progress feeds the counters, and a run ends in on_ready or, through pause_for, in
 * on_paused; both write the record under the new status. The worker hands its plan over as copies,
 * and the plan is read and changed under lock_. The text functions at the end turn the job's state
 * into what the student reads.
 */
#include "core/ai/job.h"

#include <algorithm>
#include <filesystem>

#include "core/ai/pacing.h"
#include "core/ai/settings.h"
#include "core/storage/jsonio.h"
#include "core/storage/values.h"
#include "core/text/codepoints.h"
#include "core/text/french.h"

namespace korvane {

using text::whole_field_or_zero;

// The slot is created empty on the first call and returned by reference, so a caller can replace
// or clear the job in place. Whoever copies the shared_ptr keeps a job alive after it has left the
// slot.
std::shared_ptr<SlotJob>& current_job() {
  static std::shared_ptr<SlotJob> slot;
  return slot;
}

bool running() {
  return current_job() && current_job()->state == "running";
}

// Wider than running(): a paused job or one with cards ready still occupies the slot.
bool busy() {
  const auto& job = current_job();
  return job && (job->state == "running" || job->state == "ready" || job->state == "paused");
}

namespace {

// "1 fiche prête", "12 fiches prêtes": the count the pill and its tip announce.
std::string ready_count(size_t n) {
  return fr::count(static_cast<long long>(n), u"fiche prête", u"fiches prêtes").toStdString();
}

long long cards_in(const Json& plan) {
  auto it = plan.find("cards");
  return it != plan.end() && it->is_array() ? static_cast<long long>(it->size()) : 0;
}

// The journal line of a failure that ended a run: its kind in words (a compiler's type name means
// nothing to whoever reads the journal), its message and the provider's detail.
std::string journal_line(const std::exception& e) {
  std::string kind = "erreur interne";
  std::string detail;
  // Only an AIError supplies a detail; for the other kinds it stays empty and the closing
  // parenthesis part is left out.
  if (const auto* ai = dynamic_cast<const AIError*>(&e)) {
    kind = "erreur de l'IA";
    detail = ai->detail;
  } else if (dynamic_cast<const ValueError*>(&e)) {
    kind = "réponse illisible";
  } else if (dynamic_cast<const Error*>(&e)) {
    kind = "erreur";
  }
  std::string line = "Génération IA\u00a0: " + kind + "\u00a0: " + e.what();
  if (!detail.empty()) line += " (" + detail + ")";
  return line;
}

Json resume_json(const std::optional<double>& at) {
  return at ? Json(*at) : Json(nullptr);
}

}  // namespace

KeyJob::KeyJob(std::string text_in, std::map<std::string, std::string> keys_in, long long count_in,
               std::string kind_in, std::string dest_in, Json source_in, Json saved_plan,
               std::string job_file_in)
    : text(std::move(text_in)),
      keys(std::move(keys_in)),
      count(count_in),
      kind(std::move(kind_in)),
      dest(std::move(dest_in)),
      source(source_in.is_string() ? std::move(source_in) : Json(nullptr)),
      job_file(std::move(job_file_in)),
      plan_(saved_plan.is_object() ? std::move(saved_plan) : Json::object()) {
  // A saved plan sets the counters before any progress arrives: with 12 cards and a "total" of 30
  // the job starts at 12 / 30. Without a usable total the requested count takes its place.
  got = cards_in(plan_);
  const long long planned = whole_field_or_zero(plan_, "total");
  total = planned != 0 ? planned : count;
}

Json KeyJob::plan() const {
  std::lock_guard guard(lock_);
  return plan_;
}

// The caller must already hold lock_. The mutex is not recursive, so locking again here would
// hang; record() is the variant that takes the lock itself.
Json KeyJob::record_locked(const std::string& status) const {
  Json rec = Json::object();
  rec["v"] = 1;
  rec["status"] = status;
  rec["text"] = text;
  rec["count"] = count;
  rec["kind"] = kind;
  rec["dest"] = dest;
  rec["source"] = source;
  // Only a pause has a reason and a resume time; the worker writes "running" alone.
  rec["reason"] = status == "paused" ? reason : std::string();
  rec["resume_at"] = status == "paused" ? resume_json(resume_at) : Json(nullptr);
  // restore_plan looks for the plan under "state" and rejects a record where it is not an object.
  rec["state"] = plan_;
  return rec;
}

Json KeyJob::record(const std::string& status) const {
  std::lock_guard guard(lock_);
  return record_locked(status);
}

// Needs lock_ held by the caller, who has also checked closed. Keeping the lock during the file
// write stops close() from deleting the record between that check and the write.
void KeyJob::write_locked(const std::string& status) {
  try {
    atomic_write_json(job_file, record_locked(status));
  } catch (const std::exception& e) {
    _ai_log(std::string("Sauvegarde du travail IA impossible : ") + e.what());
  }
}

void KeyJob::write(const std::string& status) {
  std::lock_guard guard(lock_);
  if (closed) return;
  write_locked(status);
}

// The plan and the file change under one lock, so the record matches the plan in memory. Its
// "running" status makes restore_plan choose the run step if the program ends before the run does.
void KeyJob::save_from_worker(const Json& worker_plan) {
  std::lock_guard guard(lock_);
  if (closed) return;
  plan_ = worker_plan;
  write_locked("running");
}

// Changes memory only; the next write carries the plan to disk. on_ready and on_paused count their
// cards from plan_, so the final plan has to be adopted before them if its last cards are to be
// counted.
void KeyJob::adopt_plan(const Json& worker_plan) {
  std::lock_guard guard(lock_);
  if (closed || !worker_plan.is_object()) return;
  plan_ = worker_plan;
}

std::map<std::string, std::string> KeyJob::all_keys(
    const std::vector<std::pair<std::string, std::string>>& stored_keys) const {
  std::map<std::string, std::string> out = keys;
  // A stored key is the more recent: the student may have replaced a refused one meanwhile.
  for (const auto& [name, key] : stored_keys)
    if (!key.empty()) out[name] = key;
  // The loop above skips empty stored keys so that they cannot wipe a typed one. A typed key that
  // is itself empty can still be left in the map, and goes here.
  std::erase_if(out, [](const auto& kv) { return kv.second.empty(); });
  return out;
}

// Leaves the plan, got and total alone, so a resumed run goes on showing the cards it already has.
void KeyJob::begin_run() {
  state = "running";
  note.clear();
  reason.clear();
  resume_at.reset();
  stop = false;
}

void KeyJob::on_progress(long long received, long long planned, const std::string& note_in) {
  got = received;
  // A planned count of 0 keeps the former total; likewise an empty "last" in the plan keeps the
  // former provider.
  if (planned != 0) total = planned;
  note = note_in;
  const std::string last = with_plan([](const Json& p) { return text::string_or(p, "last"); });
  if (!last.empty()) provider = last;
}

void KeyJob::on_ready(CardBatch batch) {
  state = "ready";
  result = std::move(batch);
  got = with_plan([](const Json& p) { return cards_in(p); });
  write("ready");
}

// Turns the failure into a pause according to what the run has produced. An AIPaused passes
// through unchanged and is not journalled here. Any other failure with cards in hand becomes a
// "busy" pause with a resume time, which due() accepts later; with no cards it becomes an "error"
// pause without one, which due() refuses. The pointer must hold an exception, because rethrowing a
// null one is undefined.
AIPaused KeyJob::pause_for(const std::exception_ptr& err) const {
  try {
    std::rethrow_exception(err);
  } catch (const AIPaused& pause) {
    return pause;
  } catch (const std::exception& e) {
    _ai_log(journal_line(e));
    if (got != 0) return AIPaused("Un souci est survenu.", {}, "busy", _wall() + PAUSE_RETRY);
    const std::string msg = e.what();
    return AIPaused(msg.empty() ? "Un souci est survenu." : msg, {}, "error");
  } catch (...) {
    _ai_log("Génération IA : erreur inconnue");
    if (got != 0) return AIPaused("Un souci est survenu.", {}, "busy", _wall() + PAUSE_RETRY);
    return AIPaused("Un souci est survenu.", {}, "error");
  }
}

void KeyJob::on_paused(const AIPaused& pause) {
  state = "paused";
  reason = pause.reason;
  resume_at = pause.resume_at;
  error = pause;
  got = with_plan([](const Json& p) { return cards_in(p); });
  // Comes after reason and resume_at are set, since record_locked copies both into a "paused"
  // record.
  write("paused");
}

// Only reasons that can pass by themselves resume on the clock; "auth", "stopped" and "error" wait
// for someone to act. A resume time of 0 counts as none. With a "busy" pause until 1000, the job
// is due at 1000 and after, not at 999.
bool KeyJob::due(double now) const {
  if (closed || state != "paused" || !resume_at || *resume_at == 0) return false;
  return (reason == "busy" || reason == "offline" || reason == "day") && now >= *resume_at;
}

std::pair<std::string, long long> KeyJob::remaining_text() const {
  const Json jobs = with_plan([](const Json& p) { return text::value_or(p, "jobs", Json::array()); });
  if (!jobs.is_array() || jobs.empty()) return {{}, 0};
  // The parts' offsets count code points, not UTF-8 bytes, hence the conversion before slicing.
  const std::u32string course = text::to_u32(text);
  std::string out;
  long long owed = 0;
  bool first = true;
  for (const auto& part : jobs) {
    if (text::switch_by_truth(part, "done")) continue;
    // The clamps keep 0 <= a <= b <= length, so bad offsets in a saved plan give a shorter or
    // empty slice instead of making substr throw. In a course of 100 code points, a = 80 and b =
    // 150 yield 80 to 100.
    const auto a = size_t(
        std::clamp<long long>(whole_field_or_zero(part, "a"), 0, static_cast<long long>(course.size())));
    const auto b = size_t(std::clamp<long long>(whole_field_or_zero(part, "b"), static_cast<long long>(a),
                                                static_cast<long long>(course.size())));
    if (!first) out += '\n';
    first = false;
    out += text::to_utf8(course.substr(a, b - a));
    // A part with want 5 and got 2 owes 3; one with more cards than wanted owes 0 and does not
    // reduce what the others owe.
    owed += std::max(0LL, whole_field_or_zero(part, "want") - whole_field_or_zero(part, "got"));
  }
  return {out, owed};
}

// Takes the cards from index "delivered" on: with 10 cards and 7 delivered, those at 7, 8 and 9. A
// negative mark counts as 0 and one past the end gives no cards. It locks through with_plan, so it
// must not be called from inside another with_plan callback.
CardBatch KeyJob::undelivered() const {
  return with_plan([](const Json& p) {
    CardBatch batch;
    auto cards = p.find("cards");
    if (cards != p.end() && cards->is_array()) {
      const auto from = size_t(std::max(0LL, whole_field_or_zero(p, "delivered")));
      for (size_t i = from; i < cards->size(); ++i) batch.push_back((*cards)[i]);
    }
    auto providers = p.find("providers");
    if (providers != p.end() && providers->is_object())
      for (const auto& [id, n] : providers->items())
        batch.providers[id] = int(text::whole_from_any(n).value_or(0));
    return batch;
  });
}

// The mark never passes the number of cards: 7 delivered plus 5 handed, out of 10, gives 10. Only
// memory changes here, so the record on disk keeps the old mark until the next write.
void KeyJob::mark_delivered(size_t handed) {
  std::lock_guard guard(lock_);
  const long long before = std::max(0LL, whole_field_or_zero(plan_, "delivered"));
  plan_["delivered"] = std::min(before + static_cast<long long>(handed), cards_in(plan_));
}

// The flag and the deletion share one lock with the writers: a write under way finishes before the
// file is removed, and one that was waiting then finds closed set and does not recreate it. The
// error code keeps a missing file from throwing.
void KeyJob::close() {
  std::lock_guard guard(lock_);
  closed = true;
  stop = true;
  std::error_code ec;
  std::filesystem::remove(job_file, ec);
}

// The step stays "none" when the file cannot be loaded, has no course text or has no plan object;
// the other fields fall back to defaults, such as 40 cards.
RestorePlan restore_plan(const std::string& job_file) {
  RestorePlan out;
  auto [data, err] = load_json(job_file, Json(nullptr));
  if (err || !data.is_object()) return out;
  const std::string course = text::string_or(data, "text");
  auto st = data.find("state");
  if (course.empty() || st == data.end() || !st->is_object()) return out;
  out.text = course;
  out.state = *st;
  out.count = data.contains("count") ? text::whole_from_any(data["count"]).value_or(40) : 40;
  out.kind = text::string_or(data, "kind", "qr");
  out.dest = text::string_or(data, "dest");
  if (out.dest.empty()) out.dest = "Fiches IA";
  out.source = data.contains("source") && data["source"].is_string() ? data["source"] : Json(nullptr);
  const std::string status = text::string_or(data, "status");
  out.reason = text::string_or(data, "reason");
  out.resume_at = text::real_or_none(text::member(data, "resume_at"));
  // Only a "day" or "auth" pause is restored as a pause. Other records, such as one left at
  // "running" or paused as "busy", lead to a new run.
  if (status == "ready")
    out.step = RestoreStep::ready;
  else if (status == "paused" && (out.reason == "day" || out.reason == "auth"))
    out.step = RestoreStep::pause;
  else
    out.step = RestoreStep::run;
  return out;
}

std::string ai_name(const std::string& provider) {
  for (const auto& row : AI_NAMES)
    if (row.provider == provider) return std::string(row.name);
  return {};
}

// Picks the text by reason; one with no branch of its own, such as "error", reaches the end and
// shows the stored error's message. The short form drops the reassurance about kept cards and
// serves as the pill's tooltip. The function takes the job's lock through undelivered(), so it
// must not run under with_plan.
std::string pause_text(const KeyJob& job, bool short_form) {
  const std::string got = std::to_string(job.got), total = std::to_string(job.total);
  // Counts cards not yet filed, unlike got: with 12 written and 7 delivered, the texts say 5 are
  // ready and 12 are kept.
  const std::string ready = ready_count(job.undelivered().size());
  const std::string kept =
      job.got == 0   ? "Rien n'est perdu."
      : job.got == 1 ? "Votre fiche déjà rédigée est gardée."
                     : "Vos " + fr::number(job.got).toStdString() + " fiches déjà rédigées sont gardées.";
  const std::string& r = job.reason;
  if (r == "day") {
    if (short_form) return "Gemini a fini son quota gratuit du jour\u00a0: " + ready + " à relire.";
    const std::string back = job.resume_at ? when_text(*job.resume_at) : "demain";
    return "Gemini a utilisé tout son quota gratuit d'aujourd'hui (" + got + " / " + total +
           " fiches rédigées). " + kept +
           "\n\nPour continuer TOUT DE SUITE\u00a0:\n• « Finir sans clé (ChatGPT) »\u00a0: le reste du cours "
           "part dans "
           "ChatGPT "
           "(compte gratuit), Sollvanta récupère les fiches ;\n• ou ajoutez une IA de secours gratuite "
           "(Cerebras, "
           "Groq) dans l'Assistant IA, puis « Réessayer maintenant ».\n\n(Gemini revient " +
           back + ".)";
  }
  if (r == "offline") {
    if (short_form) return "Pas de connexion Internet pour le moment.";
    return "Pas de connexion Internet pour le moment. " + kept +
           "\nLa génération reprend toute seule dès que la connexion revient (vérifié chaque minute).";
  }
  if (r == "auth") {
    if (short_form) return "La clé d'IA est refusée (invalide, expirée ou désactivée).";
    return "La clé d'IA est refusée (invalide, expirée ou désactivée). " + kept +
           "\n\nOuvrez l'Assistant IA, vérifiez ou remplacez la clé (cochez « Mémoriser »), puis cliquez « "
           "Réessayer "
           "maintenant ».";
  }
  if (r == "busy") {
    // The pause says what held the run: an overload, or a failure of the service told in words.
    const std::string head = job.error && !job.error->message().empty()
                                 ? job.error->message()
                                 : "Les IA sont très demandées en ce moment.";
    if (short_form) return head;
    const std::string when = job.resume_at ? when_text(*job.resume_at) : "bientôt";
    return head + " " + kept + "\nLa génération reprend toute seule " + when +
           ". Vous pouvez aussi relire tout de suite les fiches prêtes.";
  }
  if (r == "stopped") return "Génération en pause. " + kept;
  std::string message = job.error ? job.error->message() : std::string();
  if (message.empty()) message = "La génération n'a pas abouti.";
  if (short_form) return message;
  return message + "\n" + kept + "\nVous pouvez réessayer, ou finir sans clé avec ChatGPT.";
}

// Handlers are tried from top to bottom, so a type that is also an AIError needs its place above
// that handler to keep its own text. Other exceptions get a general sentence, without their
// technical message. The pointer must not be null.
std::string error_text(const std::exception_ptr& err) {
  try {
    std::rethrow_exception(err);
  } catch (const AIPaused& e) {
    return e.message();
  } catch (const AIServiceFailure& e) {
    return e.message() + "\nRéessayez dans quelques minutes.";
  } catch (const GeminiBusy&) {
    return "Les IA sont toutes très demandées en ce moment.\nRéessayez dans quelques minutes, ou utilisez « "
           "Sans "
           "clé\u00a0: ✨ ChatGPT ».\n\nAstuce\u00a0: ajoutez une clé gratuite Cerebras ou Groq dans "
           "l'Assistant IA (« "
           "IA de "
           "secours »)\u00a0: Sollvanta les essaie quand Gemini sature.";
  } catch (const AIError& e) {
    return e.message();
  } catch (...) {
    return "La génération n'a pas abouti. Réessayez dans quelques minutes.";
  }
}

PillLook pill_look(const KeyJob& job) {
  static const std::string violet = "rgba(124, 58, 237, 235)", green = "rgba(22, 163, 74, 240)",
                           amber = "rgba(217, 119, 6, 240)";
  const std::string counts = std::to_string(job.got) + " / " + std::to_string(job.total);
  if (job.state == "running") {
    // A note takes precedence over the provider's name, and becomes the tooltip.
    if (!job.note.empty()) return {"⏳  Fiches IA… " + counts + " · patience", violet, job.note};
    const std::string name = ai_name(job.provider);
    return {"🤖  Fiches IA… " + counts + (name.empty() ? "" : " · " + name), violet,
            "L'IA rédige vos fiches. Continuez à réviser\u00a0: on vous prévient quand c'est prêt."};
  }
  if (job.state == "ready")
    return {"✅  " + ready_count(job.result ? job.result->size() : 0) + " — Voir", green,
            "Relire les fiches proposées, puis les ranger."};
  const std::string tip = pause_text(job, true);
  const std::string& r = job.reason;
  if (r == "day")
    return {"🌙  " + ready_count(job.undelivered().size()) + " — Voir · Gemini a fini pour aujourd'hui", amber,
            tip};
  if (r == "offline") return {"📶  Fiches IA " + counts + " · en attente d'Internet", amber, tip};
  if (r == "auth") return {"🔑  Fiches IA " + counts + " · clé à vérifier", amber, tip};
  // A "busy" pause without a resume time has nothing to announce and falls to the general paused
  // label below, as do "stopped" and "error".
  if (r == "busy" && job.resume_at)
    return {"⏸  Fiches IA " + counts + " · reprise " + when_text(*job.resume_at), amber, tip};
  return {"⏸  Fiches IA " + counts + " · en pause", amber, tip};
}

}  // namespace korvane
