#pragma once

// The cards file's bytes kept between saves. A save after a grade changes one card of tens of
// thousands: its bytes are written again, and the bytes kept for every other card are reused, so
// that the interface thread does not serialise the whole collection for every grade.
//
// The bytes are kept by blocks of consecutive entries of a module's list, each with the very
// entries (references) it was written from. A block is reused only when its list holds the same
// entries at the same places and none of them was named as changed since; a change in place of a
// card's fields is seen only through changed(), so whoever changes cards without naming them calls
// changed_all().
//
// The bytes kept from the file read at start are as large as the file. When that file is left
// open, they stay in it: pooled threads take a digest of each block meanwhile and put it in place of
// the block's text, so that the text goes while the window is still being built rather than at the
// first turn of the event loop, and the writer thread reads the blocks again from the file as it
// puts the new one together (a block whose bytes changed in the file fails that save, and every
// block of that file is written again from its cards from then on). Without the file, the blocks
// are packed instead, and unpacked by the writer thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/state/save_writer.h"
#include "core/storage/fiche.h"
#include "core/storage/json_format.h"
#include "core/storage/jsonio.h"

namespace korvane {

class CardsFileCache {
 public:
  // Entries of a list written as one block.
  static constexpr size_t BLOCK = 256;
  // Bytes kept from a read text that are packed; below, they are kept as they are.
  static constexpr size_t PACK_FROM = size_t(1) << 20;

  CardsFileCache();
  ~CardsFileCache();
  CardsFileCache(const CardsFileCache&) = delete;
  CardsFileCache& operator=(const CardsFileCache&) = delete;

  // The cards file of the modules of `data` that `leave_out` does not name (all when empty), byte
  // for byte what dump_json writes for them, with the same error for the first fault in the file's
  // order. `before_writing` runs here for each entry of the blocks to write again, before any is
  // written, and may change it. Those blocks are shared among up to `threads` threads (0: as many as
  // the machine has, at most 8). After a failure, nothing named as changed is forgotten.
  FileBytes bytes(const ModuleCollection& data, const std::function<bool(std::string_view)>& leave_out = {},
                  const std::function<void(const FicheRef&)>& before_writing = {}, unsigned threads = 0);

  // Writes again, ahead of the next bytes(), the blocks that it would write again, in the file's
  // order, until about `budget` cards are written (whole blocks), so that a save of many cards can
  // be spread over several turns of the event loop. The blocks written here are kept as those a
  // save writes: the next bytes() writes again only those whose cards changed since. True once no
  // block is left to write again, or when one cannot be written (bytes() then reports the fault).
  // `leave_out`, `before_writing` and `threads` as for bytes().
  bool write_ahead(const ModuleCollection& data, size_t budget,
                   const std::function<bool(std::string_view)>& leave_out = {},
                   const std::function<void(const FicheRef&)>& before_writing = {}, unsigned threads = 0);

  // Keeps the bytes of the text that the cards of `data` were just read from, `places` telling
  // where each list's entries stand in it, so that the first save need not write every card again:
  // a block is kept when each of its entries stands in `text` as the writer writes it, one comma
  // after the other. What was kept before is dropped. Whatever changes the cards read from then on
  // is named with changed() or changed_all(), as for bytes written by a save.
  //
  // The blocks kept refer into `text`, which `owner` keeps alive and nobody changes: the text is
  // not copied, and it is let go with the last block that refers to it. `file`, when given, is the
  // file `text` was read from, whole from its start.
  void keep_read(const ModuleCollection& data, std::shared_ptr<const void> owner, std::string_view text,
                 const ListBytes& places, std::shared_ptr<const OpenedFile> file = nullptr);

  // How many kept blocks no longer hold their text: left in the file read, or packed (for tests
  // and measurements).
  size_t packed_blocks() const;

  // The fields of this card changed in place: the block that holds it is written again.
  void changed(const FicheRef& card);
  // Anything may have changed: nothing kept is reused, and the memory it took is given back.
  void changed_all();

 private:
  struct Block {
    FicheList entries;  // what the bytes were written from; empty while the bytes are not valid
    std::shared_ptr<const void> owner;  // keeps `bytes` alive; null while they are not valid
    std::string_view bytes;
    std::shared_ptr<const PackedBytes> packed;  // the bytes once packed (then also the owner)
    std::shared_ptr<const FileRange> range;     // the bytes once left in the file (then the owner)
    std::uint64_t seen = 0;                     // the changes named when the bytes were written
  };
  struct Kept {
    FicheListRef list;  // held, so that no other list takes its address while it is kept
    std::vector<Block> blocks;
    unsigned round = 0;  // the last save that wrote the list
  };
  // A block to write again: entries [from, to) of the kept list.
  struct Task {
    Kept* kept;
    size_t block, from, to;
    std::string text;
    std::exception_ptr error;
  };

  // A block packed, or left in the file, on a pooled thread, from the bytes it had then.
  struct Packed {
    const FicheList* list;
    size_t block;
    const char* from;
    std::shared_ptr<const PackedBytes> packed;
    std::shared_ptr<const FileRange> range;
  };
  // What the packing threads share with the cache: they put packed blocks in place under the lock,
  // which the cache holds whenever it looks at or changes its blocks, while the cache lives.
  struct Shared {
    std::mutex mutex;
    CardsFileCache* cache = nullptr;  // null once the cache is gone
  };

  bool still_stands(const Block& block, const FicheList& list, size_t from, size_t to) const;
  static void run(std::vector<Task>& tasks, unsigned threads);
  // Hands each entry of the tasks to `before_writing`, then writes them (`cards` entries in all) on
  // up to `threads` threads, as bytes() says.
  static void write(std::vector<Task>& tasks, size_t cards,
                    const std::function<void(const FicheRef&)>& before_writing, unsigned threads);
  // Keeps the bytes a task wrote as its block's.
  void keep_written(Task& task);
  void drop_all();
  void pack_later(const std::shared_ptr<const void>& owner, const char* text,
                  const std::shared_ptr<const OpenedFile>& file);
  void take_packed(const std::vector<Packed>& packed);

  std::unordered_map<const FicheList*, Kept> kept_;
  // The cards named as changed since the last save, each with the number of its latest naming.
  std::unordered_map<const Fiche*, std::uint64_t> changed_;
  std::uint64_t changes_ = 0;
  unsigned round_ = 0;
  std::shared_ptr<Shared> shared_;
};

}  // namespace korvane
