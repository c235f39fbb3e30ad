// The cards file's bytes kept between saves: whatever changed, and however it was told, a save
// writes exactly what a whole serialisation of the cards writes.
#include "core/state/cards_file_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../support/event_loop.h"
#include "core/error.h"
#include "core/review/session.h"
#include "core/storage/json_format.h"
#include "core/storage/jsonio.h"
#include "state_fixture.h"

namespace korvane::testing {
namespace {

constexpr size_t BLOCK = CardsFileCache::BLOCK;

FicheRef numbered_card(int n) {
  return make_fiche({{"n", n}, {"q", "Cœur 🫀 " + std::to_string(n)}});
}

FicheListRef numbered_list(int from, int count) {
  FicheList out;
  for (int i = 0; i < count; ++i) out.push_back(numbered_card(from + i));
  return make_fiche_list(std::move(out));
}

// A small module, one of five blocks and a part (enough cards for the writing threads), an empty
// one, and one holding entries that are no cards.
ModuleCollection cached_collection() {
  ModuleCollection data;
  data.set("Anatomie", numbered_list(0, 3));
  data.set("Cardiologie", numbered_list(100, int(5 * BLOCK + 100)));
  data.set("Vide", make_fiche_list());
  data.set("Divers",
           make_fiche_list({numbered_card(9000), nullptr, make_fiche(Json(5)), numbered_card(9001)}));
  return data;
}

FicheList& list(ModuleCollection& data, const char* module) {
  return *data.get(module);
}

std::string joined(CardsFileCache& cache, const ModuleCollection& data, unsigned threads,
                   const std::function<bool(std::string_view)>& leave_out = {}) {
  return cache.bytes(data, leave_out, {}, threads).join();
}

// The error text that writing gives, or "" when it goes through.
template <typename F>
std::string error_of(F&& write) {
  try {
    write();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

struct Step {
  const char* name;
  // Changes the collection and tells the cache as the program would (or tells it nothing).
  std::function<void(ModuleCollection&, CardsFileCache&)> change;
};

TEST(CardsFileCache, MatchesAWholeSerialisationAfterEveryChange) {
  const Step steps[] = {
      {"nothing changed", [](ModuleCollection&, CardsFileCache&) {}},
      {"a card graded in a late block, named",
       [](ModuleCollection& d, CardsFileCache& c) {
         FicheRef f = list(d, "Cardiologie")[3 * BLOCK + 7];
         (*f)["interval"] = 12;
         (*f)["revlog"] = Json::array({Json::array({"2026-01-15", 3, -1})});
         c.changed(f);
       }},
      {"a card of the first block and one of another module, named",
       [](ModuleCollection& d, CardsFileCache& c) {
         (*list(d, "Cardiologie")[0])["n"] = -1;
         (*list(d, "Divers")[3])["n"] = -2;
         c.changed(list(d, "Cardiologie")[0]);
         c.changed(list(d, "Divers")[3]);
       }},
      {"a card appended",
       [](ModuleCollection& d, CardsFileCache&) { list(d, "Cardiologie").push_back(numbered_card(1)); }},
      {"a card put first, every block shifting",
       [](ModuleCollection& d, CardsFileCache&) {
         auto& l = list(d, "Cardiologie");
         l.insert(l.begin(), numbered_card(2));
       }},
      {"a card erased in the middle",
       [](ModuleCollection& d, CardsFileCache&) {
         auto& l = list(d, "Cardiologie");
         l.erase(l.begin() + std::ptrdiff_t(2 * BLOCK + 3));
       }},
      {"two cards of one block swapped",
       [](ModuleCollection& d, CardsFileCache&) {
         std::swap(list(d, "Anatomie")[0], list(d, "Anatomie")[2]);
       }},
      {"a card replaced by another record at its place",
       [](ModuleCollection& d, CardsFileCache&) { list(d, "Cardiologie")[BLOCK] = numbered_card(3); }},
      {"an entry that is no card replaced",
       [](ModuleCollection& d, CardsFileCache&) { list(d, "Divers")[1] = numbered_card(4); }},
      {"a module's list replaced",
       [](ModuleCollection& d, CardsFileCache&) { d.set("Anatomie", numbered_list(500, 2)); }},
      {"a module renamed",
       [](ModuleCollection& d, CardsFileCache&) {
         for (auto& entry : d.entries())
           if (entry.first == "Divers") entry.first = "Divers \"bis\"";
       }},
      {"the modules' order changed",
       [](ModuleCollection& d, CardsFileCache&) {
         std::rotate(d.entries().begin(), d.entries().begin() + 1, d.entries().end());
       }},
      {"a module added, the empty one filled",
       [](ModuleCollection& d, CardsFileCache&) {
         d.set("Néphrologie", numbered_list(700, 5));
         list(d, "Vide").push_back(numbered_card(5));
       }},
      {"a module deleted", [](ModuleCollection& d, CardsFileCache&) { d.erase("Anatomie"); }},
      {"one list under two names, one of its cards graded and named",
       [](ModuleCollection& d, CardsFileCache& c) {
         d.set("Copie", d.get("Cardiologie"));
         (*list(d, "Cardiologie")[10])["n"] = -3;
         c.changed(list(d, "Cardiologie")[10]);
       }},
      {"cards changed in place, everything marked",
       [](ModuleCollection& d, CardsFileCache& c) {
         for (auto& f : list(d, "Cardiologie")) (*f)["vu"] = true;
         c.changed_all();
       }},
  };
  // One cache writing on one thread, one sharing the blocks among four.
  ModuleCollection data = cached_collection();
  CardsFileCache one, four;
  for (const Step& step : steps) {
    step.change(data, one);
    step.change(data, four);
    const std::string whole = dump_json(data, 1);
    EXPECT_EQ(joined(one, data, 1), whole) << step.name;
    EXPECT_EQ(joined(four, data, 4), whole) << step.name << " (four threads)";
  }
}

// A save written ahead a slice at a time, the cards changing between slices: the file is put
// together from the cards as they are at the end, each block written ahead that still stands is
// not written again, and a list under two names is written once.
TEST(CardsFileCache, WritesAheadASliceAtATimeWhateverChangesBetweenSlices) {
  // The first slice writes "Anatomie" (3) and the first two blocks of "Cardiologie".
  const size_t all = 3 + 5 * BLOCK + 100 + 4, first_slice = 3 + 2 * BLOCK;
  struct Case {
    Step step;
    size_t ahead;  // cards written ahead in all
  };
  const Case cases[] = {
      {{"nothing changed", [](ModuleCollection&, CardsFileCache&) {}}, all},
      {{"a card of a block written ahead, named",
        [](ModuleCollection& d, CardsFileCache& c) {
          (*list(d, "Cardiologie")[BLOCK + 2])["interval"] = 12;
          c.changed(list(d, "Cardiologie")[BLOCK + 2]);
        }},
       all + BLOCK},
      {{"a card of a block not yet written, named",
        [](ModuleCollection& d, CardsFileCache& c) {
          (*list(d, "Cardiologie")[4 * BLOCK])["interval"] = 12;
          c.changed(list(d, "Cardiologie")[4 * BLOCK]);
        }},
       all},
      {{"a card put first, every block shifting",
        [](ModuleCollection& d, CardsFileCache&) {
          auto& l = list(d, "Cardiologie");
          l.insert(l.begin(), numbered_card(2));
        }},
       all + 1 + 2 * BLOCK},
      {{"a module deleted, another added",
        [](ModuleCollection& d, CardsFileCache&) {
          d.erase("Anatomie");
          d.set("Néphrologie", numbered_list(700, 5));
        }},
       all + 5},
      {{"one list under two names",
        [](ModuleCollection& d, CardsFileCache&) { d.set("Copie", d.get("Cardiologie")); }},
       all},
      {{"cards changed in place, everything marked",
        [](ModuleCollection& d, CardsFileCache& c) {
          for (auto& f : list(d, "Cardiologie")) (*f)["vu"] = true;
          c.changed_all();
        }},
       all + first_slice},
  };
  for (const Case& c : cases) {
    for (unsigned threads : {1u, 4u}) {
      const std::string name = std::string(c.step.name) + ", " + std::to_string(threads);
      ModuleCollection data = cached_collection();
      CardsFileCache cache;
      size_t ahead = 0, again = 0;
      const auto count_ahead = [&](const FicheRef&) { ++ahead; };
      EXPECT_FALSE(cache.write_ahead(data, 2 * BLOCK, {}, count_ahead, threads)) << name;
      EXPECT_EQ(ahead, first_slice) << name;
      c.step.change(data, cache);
      int slices = 1;
      while (!cache.write_ahead(data, 2 * BLOCK, {}, count_ahead, threads) && slices < 10) ++slices;
      EXPECT_EQ(ahead, c.ahead) << name;
      const std::string bytes = cache
                                    .bytes(
                                        data, {}, [&](const FicheRef&) { ++again; }, threads)
                                    .join();
      EXPECT_EQ(bytes, dump_json(data, 1)) << name;
      EXPECT_EQ(again, 0u) << name;
      // Named after the last slice: written again by the save itself.
      (*list(data, "Cardiologie")[BLOCK])["interval"] = 30;
      cache.changed(list(data, "Cardiologie")[BLOCK]);
      EXPECT_EQ(cache
                    .bytes(
                        data, {}, [&](const FicheRef&) { ++again; }, threads)
                    .join(),
                dump_json(data, 1))
          << name;
      EXPECT_EQ(again, BLOCK) << name;
    }
  }
}

// What a save leaves out is not written ahead either, and a fault is left to the save to report.
TEST(CardsFileCache, WritesAheadNeitherWhatIsLeftOutNorAFault) {
  ModuleCollection data = cached_collection();
  CardsFileCache cache;
  std::vector<const Fiche*> ahead;
  const auto note = [&](const FicheRef& card) { ahead.push_back(card.get()); };
  const auto not_cardiologie = [](std::string_view m) { return m == "Cardiologie"; };
  EXPECT_TRUE(cache.write_ahead(data, 10 * BLOCK, not_cardiologie, note, 1));
  EXPECT_EQ(ahead.size(), 3u + 4u);

  (*list(data, "Cardiologie")[2 * BLOCK + 1])["q"] = "\xC3(";
  const std::string expected = error_of([&] { dump_json(data, 1); });
  ASSERT_NE(expected, "");
  EXPECT_TRUE(cache.write_ahead(data, 10 * BLOCK, {}, {}, 1));
  EXPECT_EQ(error_of([&] { joined(cache, data, 1); }), expected);
}

TEST(CardsFileCache, LeavesOutTheModulesItIsToldTo) {
  ModuleCollection data = cached_collection();
  const auto is_divers = [](std::string_view m) { return m == "Divers"; };
  ModuleCollection own = data;
  own.erase("Divers");
  CardsFileCache cache;
  EXPECT_EQ(joined(cache, data, 1, is_divers), dump_json(own, 1));
  // Left out of one save, written in the next one.
  EXPECT_EQ(joined(cache, data, 1), dump_json(data, 1));
}

TEST(CardsFileCache, ReportsTheFirstFaultInTheFilesOrder) {
  const std::string bad_utf8 = "\xC3(";
  const Json binary = Json::binary({1, 2, 3});
  struct Case {
    const char* name;
    std::function<void(ModuleCollection&)> spoil;
  };
  const Case cases[] = {
      {"a binary value in an early block, bad text in a later one",
       [&](ModuleCollection& d) {
         (*list(d, "Cardiologie")[BLOCK + 1])["x"] = binary;
         (*list(d, "Cardiologie")[4 * BLOCK + 2])["q"] = bad_utf8;
       }},
      {"bad text in an early block, a binary value in a later one",
       [&](ModuleCollection& d) {
         (*list(d, "Cardiologie")[BLOCK + 1])["q"] = bad_utf8;
         (*list(d, "Cardiologie")[4 * BLOCK + 2])["x"] = binary;
       }},
      {"a module's name that is no UTF-8 before a binary value",
       [&](ModuleCollection& d) {
         d.entries()[1].first = bad_utf8;
         (*list(d, "Divers")[0])["x"] = binary;
       }},
      {"a binary value before a module's name that is no UTF-8",
       [&](ModuleCollection& d) {
         (*list(d, "Anatomie")[1])["x"] = binary;
         d.entries()[1].first = bad_utf8;
       }},
  };
  for (const Case& c : cases) {
    for (unsigned threads : {1u, 4u}) {
      ModuleCollection data = cached_collection();
      CardsFileCache cache;
      joined(cache, data, threads);  // everything kept before the fault comes
      c.spoil(data);
      const std::string expected = error_of([&] { dump_json(data, 1); });
      ASSERT_NE(expected, "") << c.name;
      cache.changed_all();
      EXPECT_EQ(error_of([&] { joined(cache, data, threads); }), expected) << c.name << ", " << threads;
    }
  }
}

TEST(CardsFileCache, AFailedSaveForgetsNoCardNamedAsChanged) {
  // The save fails on a module's name ahead of the graded card; once the name is mended, the
  // next save still writes the grade.
  ModuleCollection data = cached_collection();
  CardsFileCache cache;
  joined(cache, data, 1);
  FicheRef graded = list(data, "Divers")[0];
  (*graded)["interval"] = 30;
  cache.changed(graded);
  data.entries()[1].first = "\xC3(";
  EXPECT_NE(error_of([&] { joined(cache, data, 1); }), "");
  data.entries()[1].first = "Cardiologie";
  EXPECT_EQ(joined(cache, data, 1), dump_json(data, 1));
}

// Through the state: grades and their undo name their card, every other change marks all; the
// file is each time what a whole serialisation of the student's own modules gives.
TEST_F(StateTest, EverySaveWritesWhatAWholeSerialisationWrites) {
  auto st = make();
  st->data.set("Anatomie", cards(4, {{"due_date", "2026-01-10"}}));
  st->data.set("Cardiologie", cards(int(2 * BLOCK + 9), {{"due_date", "2026-01-12"}}));
  st->data.set("Pack > Rein", cards(2));
  st->pack_modules["Pack > Rein"] = "pack-1";
  ASSERT_TRUE(st->save_data());
  const auto expect_file_whole = [&](const char* when) {
    st->finish_writes();
    ModuleCollection own = st->data;
    own.erase("Pack > Rein");
    EXPECT_EQ(read("modules_fiches.json"), dump_json(own)) << when;
  };
  expect_file_whole("first save");

  ManualClock steady(QDateTime(QDate(2026, 1, 15), QTime(10, 30)), 1000.0);
  ReviewSession session(*st, steady, "Cardiologie", *st->fiches("Cardiologie"));
  for (const srs::Grade grade : {srs::Grade::good, srs::Grade::again, srs::Grade::easy}) {
    session.reveal();
    ASSERT_TRUE(session.rate(grade));
    session.move_on();
    session.settle();
    timer->fire();
    expect_file_whole(std::string(srs::grade_name(grade)).c_str());
  }
  ASSERT_TRUE(session.undo());
  timer->fire();
  expect_file_whole("undo");

  // A change in place that names no card: the delayed save takes everything as changed.
  (*st->fiches("Anatomie")->at(2))["question"] = "Quel nerf ?";
  st->save_data_soon();
  timer->fire();
  expect_file_whole("an edit");

  ASSERT_TRUE(st->toggle_favorite(st->fiches("Cardiologie")->at(BLOCK + 1)));
  expect_file_whole("a star");

  st->fiches("Anatomie")->push_back(card({{"question", "sans uid"}}));
  st->data.erase("Pack > Rein");
  st->pack_modules.clear();
  st->data.set("Pack > Rein", cards(1));
  st->pack_modules["Pack > Rein"] = "pack-1";
  ASSERT_TRUE(st->save_data());
  expect_file_whole("a new card, a pack again");
  EXPECT_TRUE(st->fiches("Anatomie")->back()->contains("uid"));
}

// A card changed in place by a path that forgot to say so, then a grade elsewhere: the grade's
// delayed save may reuse the forgotten card's old bytes, but the final flush writes it as it is.
TEST_F(StateTest, TheFinalFlushWritesAnUnnamedChangeInPlace) {
  auto st = make();
  st->data.set("Cardiologie", cards(int(BLOCK + 3), {{"due_date", "2026-01-12"}}));
  ASSERT_TRUE(st->save_data());
  (*st->fiches("Cardiologie")->at(0))["question"] = "Quel nerf ?";
  const FicheRef graded = st->fiches("Cardiologie")->at(BLOCK + 1);
  (*graded)["due_date"] = "2026-02-01";
  st->save_data_soon(graded);
  ASSERT_TRUE(st->flush_data());
  st->finish_writes();
  EXPECT_EQ(read("modules_fiches.json"), dump_json(st->data));
}

// A delayed save of more cards than a slice goes over several turns of the event loop: it stays
// pending and writes nothing until its last turn, which writes the cards as they are then, a
// grade named between turns included. A quit in the middle still writes them whole.
TEST_F(StateTest, ADelayedSaveOfManyCardsWritesASliceATurn) {
  auto st = make();
  st->data.set("Anatomie", cards(4));
  st->data.set("Grand", cards(int(2 * AppState::SAVE_SLICE + 9), {{"due_date", "2026-01-12"}}));
  st->save_data_soon();
  ASSERT_TRUE(timer->fire());
  EXPECT_TRUE(st->save_pending());
  EXPECT_EQ(timer->interval(), 0);  // the next slice at the next turn
  st->finish_writes();
  EXPECT_FALSE(exists("modules_fiches.json"));

  const FicheRef graded = st->fiches("Grand")->at(3);  // in the slice already written
  (*graded)["due_date"] = "2026-02-01";
  st->save_data_soon(graded);
  int turns = 1;
  while (timer->fire()) ++turns;
  EXPECT_GE(turns, 3);
  EXPECT_FALSE(st->save_pending());
  st->finish_writes();
  EXPECT_EQ(read("modules_fiches.json"), dump_json(st->data));
  EXPECT_EQ(read_json("modules_fiches.json")["Grand"][3]["due_date"], "2026-02-01");

  for (const FicheRef& card : *st->fiches("Grand")) (*card)["interval"] = 4;
  st->save_data_soon();
  ASSERT_TRUE(timer->fire());
  ASSERT_TRUE(st->save_pending());
  ASSERT_TRUE(st->flush_data());
  st->finish_writes();
  EXPECT_FALSE(st->save_pending());
  EXPECT_EQ(read("modules_fiches.json"), dump_json(st->data));
}

// The bytes kept from a reading stand for a block only when every entry of it stood in the text as
// the writer writes it: the first save writes again exactly the other blocks and the named card's.
TEST(CardsFileCache, KeepsTheBlocksReadAsTheyAreWritten) {
  ModuleCollection data = cached_collection();
  std::string text = dump_json(data, 1);
  // One card of the second block of "Cardiologie" read in another form, and one of "Divers".
  const std::string written = dump_json(*list(data, "Cardiologie")[BLOCK + 7]);
  text.replace(text.find(written), written.size(), "{ " + written.substr(1));
  text.replace(text.find("{\"n\":9000"), 5, "{\"n\": ");
  ListBytes places;
  const auto read = parse_collection(text, 1, {}, places);
  ASSERT_TRUE(read);
  ASSERT_EQ(dump_json(*read, 1), dump_json(data, 1));

  CardsFileCache cache;
  const auto kept = std::make_shared<const std::string>(text);
  cache.keep_read(*read, kept, *kept, places);
  const FicheRef graded = read->get("Cardiologie")->at(3 * BLOCK + 1);
  (*graded)["interval"] = 12;
  cache.changed(graded);
  std::vector<std::string> rewritten;
  const std::string first =
      cache
          .bytes(
              *read, {}, [&](const FicheRef& card) { rewritten.push_back(dump_json(*card)); }, 1)
          .join();
  EXPECT_EQ(first, dump_json(*read, 1));
  // The block of the card read otherwise, the graded card's, and "Divers" (one block) whose first
  // entry had a space in it.
  ASSERT_EQ(rewritten.size(), 2 * BLOCK + 4);
  EXPECT_EQ(rewritten[7], dump_json(*read->get("Cardiologie")->at(BLOCK + 7)));
  EXPECT_EQ(rewritten[BLOCK + 1], dump_json(*graded));

  // A reading replaces what was kept: every block is written again when the text kept nothing.
  ListBytes none;
  cache.keep_read(*read, kept, *kept, none);
  rewritten.clear();
  EXPECT_EQ(cache
                .bytes(
                    *read, {}, [&](const FicheRef& card) { rewritten.push_back(dump_json(*card)); }, 1)
                .join(),
            first);
  EXPECT_EQ(rewritten.size(), 5 * BLOCK + 100 + 3 + 4);
}

// The blocks kept from a reading refer into the text read, which lives as long as something refers
// to it: a block the cache still reuses, or a save handed over and not yet written.
TEST(CardsFileCache, KeepsTheTextReadWhileABlockRefersToIt) {
  const ModuleCollection data = cached_collection();
  auto text = std::make_shared<const std::string>(dump_json(data, 1));
  const std::weak_ptr<const std::string> watched = text;
  ListBytes places;
  const auto read = parse_collection(*text, 1, {}, places);
  ASSERT_TRUE(read);
  CardsFileCache cache;
  cache.keep_read(*read, text, *text, places);
  text.reset();
  ASSERT_FALSE(watched.expired());

  // Every block but the last of "Cardiologie" written again: that one still refers to the text.
  const FicheListRef cardiologie = read->get("Cardiologie");
  for (const auto& [name, list] : *read)
    for (size_t i = 0; i < list->size(); ++i)
      if (list != cardiologie || i < 5 * BLOCK) cache.changed((*list)[i]);
  FileBytes handed_over = cache.bytes(*read, {}, {}, 1);
  EXPECT_FALSE(watched.expired());
  // The last block written again too: only the save handed over still holds the text.
  cache.changed(cardiologie->back());
  EXPECT_EQ(cache.bytes(*read, {}, {}, 1).join(), dump_json(*read, 1));
  EXPECT_FALSE(watched.expired());
  EXPECT_EQ(std::move(handed_over).join(), dump_json(*read, 1));
  EXPECT_TRUE(watched.expired());
}

// A text read large enough to be packed, "Petit" (one block) and "Grand" (forty), kept by `cache`,
// which alone still holds the text that `watched` follows.
struct LargeReading {
  std::string expected;
  std::optional<ModuleCollection> read;
  std::weak_ptr<const std::string> watched;

  explicit LargeReading(CardsFileCache& cache) {
    ModuleCollection data;
    data.set("Petit", numbered_list(0, 3));
    data.set("Grand", numbered_list(100, int(40 * BLOCK)));
    for (const FicheRef& card : *data.get("Grand")) (*card)["reponse"] = std::string(120, 'r');
    auto text = std::make_shared<const std::string>(dump_json(data, 1));
    expected = *text;
    watched = text;
    ListBytes places;
    read = parse_collection(*text, 1, {}, places);
    if (read) cache.keep_read(*read, text, *text, places);
  }
};

// A large text read is packed meanwhile: the packed blocks take the place of the text, which goes,
// and saves give the same bytes. A block written again before its packed bytes come back keeps what
// it was written with.
TEST(CardsFileCache, PacksTheBytesKeptFromALargeReading) {
  CardsFileCache cache;
  LargeReading large(cache);
  ASSERT_GE(large.expected.size(), CardsFileCache::PACK_FROM);
  ASSERT_TRUE(large.read);
  const ModuleCollection& read = *large.read;
  // Changed and saved before the packed blocks come back: its block is written from the card.
  const FicheRef graded = read.get("Grand")->at(7 * BLOCK + 2);
  (*graded)["interval"] = 12;
  cache.changed(graded);
  EXPECT_EQ(cache.bytes(read, {}, {}, 1).join(), dump_json(read, 1));

  // Both blocks of "Petit" and of "Grand" but the one written again.
  QObject root;
  ASSERT_TRUE(korvane::testing::run_until(root, [&] { return cache.packed_blocks() == 40; }));
  EXPECT_TRUE(large.watched.expired());
  EXPECT_EQ(cache.bytes(read, {}, {}, 1).join(), dump_json(read, 1));
  (*read.get("Petit")->at(1))["n"] = -1;
  cache.changed(read.get("Petit")->at(1));
  (*read.get("Grand")->back())["n"] = -2;
  cache.changed(read.get("Grand")->back());
  EXPECT_EQ(cache.bytes(read, {}, {}, 1).join(), dump_json(read, 1));
  EXPECT_EQ(cache.packed_blocks(), 38u);
  EXPECT_NE(dump_json(read, 1), large.expected);
}

// The start-up builds its window without turning the event loop: the text read must go as soon as
// its blocks are packed, not at the first turn of the loop, and saves made while the packing runs
// give the same bytes as before and after it.
TEST(CardsFileCache, LetsTheTextReadGoOncePackedWithoutTheEventLoop) {
  CardsFileCache cache;
  LargeReading large(cache);
  ASSERT_TRUE(large.read);
  // No event is handled here: only the packing threads can put their blocks in place.
  for (int round = 0; round < 2000000 && !large.watched.expired(); ++round) {
    if (round % 1000 == 0) {
      EXPECT_EQ(cache.bytes(*large.read, {}, {}, 1).join(), large.expected);
    }
    std::this_thread::yield();
  }
  EXPECT_TRUE(large.watched.expired());
  EXPECT_EQ(cache.packed_blocks(), 41u);
  EXPECT_EQ(cache.bytes(*large.read, {}, {}, 1).join(), large.expected);
}

// A large cards file written to `path` and read back into `cache`, which is given the file left
// open: `watched` follows the text read.
struct LargeFileReading {
  std::string expected;
  ModuleCollection read;
  std::weak_ptr<const void> watched;

  LargeFileReading(CardsFileCache& cache, const std::string& path) {
    ModuleCollection data;
    data.set("Petit", numbered_list(0, 3));
    data.set("Grand", numbered_list(100, int(40 * BLOCK)));
    for (const FicheRef& card : *data.get("Grand")) (*card)["reponse"] = std::string(120, 'r');
    expected = dump_json(data, 1);
    write_atomically(path, expected);
    auto [cards, error] = load_collection(
        path, 1, {},
        [&](const ModuleCollection& got, const std::shared_ptr<const void>& owner, std::string_view text,
            const ListBytes& places, const std::shared_ptr<const OpenedFile>& file) {
          watched = owner;
          cache.keep_read(got, owner, text, places, file);
        });
    EXPECT_FALSE(error);
    read = std::move(cards);
  }
};

std::string temporary_file(const QTemporaryDir& dir) {
  return dir.filePath("modules_fiches.json").toStdString();
}

// The bytes kept from a large file read stay in that file, which is left open: the text read goes,
// and saves read them again from the file, even once another file has been put in its place.
TEST(CardsFileCache, LeavesTheBytesKeptFromALargeFileInThatFile) {
  QTemporaryDir dir;
  CardsFileCache cache;
  LargeFileReading large(cache, temporary_file(dir));
  ASSERT_GE(large.expected.size(), CardsFileCache::PACK_FROM);
  QObject root;
  ASSERT_TRUE(korvane::testing::run_until(root, [&] { return cache.packed_blocks() == 41; }));
  EXPECT_TRUE(large.watched.expired());
  EXPECT_EQ(cache.bytes(large.read, {}, {}, 1).join(), large.expected);

  write_atomically(temporary_file(dir), "{}");  // the way every save replaces the file
  EXPECT_EQ(cache.bytes(large.read, {}, {}, 1).join(), large.expected);
  const FicheRef graded = large.read.get("Grand")->at(9 * BLOCK + 3);
  (*graded)["interval"] = 12;
  cache.changed(graded);
  EXPECT_EQ(cache.bytes(large.read, {}, {}, 1).join(), dump_json(large.read, 1));
  EXPECT_EQ(cache.packed_blocks(), 40u);
}

// Another program writing into the file read never gets its bytes into a save: the save that reads
// them fails, and from then on every block of that file is written again from its cards.
TEST(CardsFileCache, WritesTheBlocksAgainWhenTheFileReadChangedUnderThem) {
  const struct {
    const char* name;
    std::function<void(int fd, size_t size)> change;
  } cases[] = {
      {"a byte changed in a card",
       [](int fd, size_t size) { ASSERT_EQ(::pwrite(fd, "s", 1, off_t(size / 2)), 1); }},
      {"cut short", [](int fd, size_t size) { ASSERT_EQ(::ftruncate(fd, off_t(size / 3)), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    CardsFileCache cache;
    LargeFileReading large(cache, temporary_file(dir));
    QObject root;
    ASSERT_TRUE(korvane::testing::run_until(root, [&] { return cache.packed_blocks() == 41; }));
    const int fd = ::open(temporary_file(dir).c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    c.change(fd, large.expected.size());
    ::close(fd);

    EXPECT_THROW(cache.bytes(large.read, {}, {}, 1).join(), FileRangeChanged);
    EXPECT_EQ(cache.bytes(large.read, {}, {}, 1).join(), large.expected);
    EXPECT_EQ(cache.packed_blocks(), 0u);
  }
}

// Through the state: the first save after the start writes what a whole serialisation writes,
// whatever form the file read had, and whichever card is graded first, one the reading completed
// with its missing fields included.
TEST_F(StateTest, TheFirstSaveAfterALoadWritesWhatAWholeSerialisationWrites) {
  ModuleCollection saved;
  saved.set("Anatomie", cards(4, {{"due_date", "2026-01-10"}}));
  saved.set("Cardiologie", cards(int(2 * BLOCK + 9), {{"due_date", "2026-01-12"}}));
  saved.set("Rein", cards(3));
  for (const auto& [name, list] : saved)
    for (size_t i = 0; i < list->size(); ++i) (*(*list)[i])["uid"] = name.substr(0, 3) + std::to_string(i);
  std::string text = dump_json(saved);
  const auto in_other_form = [&text](const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  in_other_form("\"uid\":\"Car300\"", "\"uid\" : \"Car300\"");  // the second block
  in_other_form("\"uid\":\"Car5\"", "\"uid\":\"Car\\u0035\"");  // the first block
  in_other_form("\"ease\":2.5,\"due_date\":\"2026-01-15\",\"uid\":\"Rei1\"",
                "\"ease\":2.50,\"due_date\":\"2026-01-15\",\"uid\":\"Rei1\"");
  in_other_form("\"repetition\":0,\"ease\":2.5,\"due_date\":\"2026-01-10\",\"uid\":\"Ana2\"",
                "\"uid\":\"Ana2\"");  // completed by the reading
  const struct {
    const char* module;
    size_t card;
  } graded_first[] = {{"Cardiologie", BLOCK + 4}, {"Cardiologie", 5}, {"Rein", 0}, {"Anatomie", 0}};
  for (const auto& g : graded_first) {
    write("modules_fiches.json", text);
    auto st = make();
    ASSERT_EQ(st->fiches("Cardiologie")->size(), 2 * BLOCK + 9);
    const FicheRef graded = st->fiches(g.module)->at(g.card);
    (*graded)["interval"] = 7;
    st->save_data_soon(graded);
    timer->fire();
    st->finish_writes();
    EXPECT_EQ(read("modules_fiches.json"), dump_json(st->data)) << g.module << " " << g.card;
    EXPECT_EQ((*st->fiches("Anatomie")->at(2))["repetition"], 0);
  }
}

// Through the state: another program wrote into the large cards file after the start, under the
// bytes kept from it; the first save still writes the cards as they are, with no failure shown.
TEST_F(StateTest, TheFirstSaveWritesTheCardsWhenTheFileReadChangedUnderTheKeptBytes) {
  ModuleCollection saved;
  saved.set("Cardiologie", cards(int(12 * BLOCK), {{"due_date", "2026-01-12"}, {"uid", "u"}}));
  for (size_t i = 0; i < saved.get("Cardiologie")->size(); ++i) {
    const FicheRef card = saved.get("Cardiologie")->at(i);
    (*card)["uid"] = "Car" + std::to_string(i);
    (*card)["reponse"] = std::string(400, 'r');
  }
  const std::string text = dump_json(saved);
  ASSERT_GE(text.size(), CardsFileCache::PACK_FROM);
  for (const bool wait : {false, true}) {
    SCOPED_TRACE(wait ? "a save waited for" : "a delayed save");
    write("modules_fiches.json", text);
    auto st = make();
    QObject root;
    ASSERT_TRUE(
        korvane::testing::run_until(root, [&] { return st->cards_file_cache().packed_blocks() == 12; }));
    {
      std::fstream in_place(path("modules_fiches.json"), std::ios::in | std::ios::out | std::ios::binary);
      in_place.seekp(std::streamoff(text.size() / 2));
      in_place.put('s');
    }
    const FicheRef graded = st->fiches("Cardiologie")->at(3);
    (*graded)["interval"] = 7;
    if (wait) {
      EXPECT_TRUE(st->save_data());
    } else {
      st->save_data_soon(graded);
      timer->fire();
      st->finish_writes();
      st->finish_writes();  // the save made again after the first one failed
    }
    EXPECT_EQ(read("modules_fiches.json"), dump_json(st->data));
    EXPECT_FALSE(st->cards_save_failure());
    EXPECT_TRUE(notices.empty());
  }
}

}  // namespace
}  // namespace korvane::testing
