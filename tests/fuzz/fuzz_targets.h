#pragma once

// The entry functions of the fuzz targets: each reads one input as outside data reach the
// program (a file chosen by the student, a reply of a server, a datagram of a neighbour) and may
// refuse it, but never crash, leak nor hang. ./dev fuzz runs them under libFuzzer; the corpus
// test replays the seeds kept beside them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

struct Target {
  std::string_view name;  // also the folder of its seeds, under corpus/
  Entry run;
};

// Once per process, before the first input: a data folder of its own in a temporary folder.
void init();

// An input starting "PK" is the archive itself; any other is the text of a pack, written into a
// valid archive (see fuzz_targets.cpp), so that the reader gets past the archive's checksums.
int open_pack(const std::uint8_t* data, std::size_t size);
// The archive open_pack builds from such a text, written at `path`; throws std::runtime_error when
// libzip refuses an entry's name.
void write_built_pack(const std::string& path, const std::string& text);
int backup(const std::uint8_t* data, std::size_t size);
int server_replies(const std::uint8_t* data, std::size_t size);
int ai_replies(const std::uint8_t* data, std::size_t size);
int lan_datagrams(const std::uint8_t* data, std::size_t size);
// A text export and a course page's pasted HTML. Their faults grow with the size of the input, so
// an input whose first byte is 0xF8 to 0xFF (never found in UTF-8) stands for the rest of it
// repeated 4, 16, ... 65,536 times, within a size of each target's own, large enough that a cost
// growing faster than the input shows (100,000 unclosed tags are 700 KB), small enough that a sound
// reader ends well within the fuzzer's time for one input under the sanitizers (a megabyte of
// rows takes a few seconds there; a real export's bound is checked by the reader's own tests).
int import_text(const std::uint8_t* data, std::size_t size);
int cours_html(const std::uint8_t* data, std::size_t size);

inline constexpr std::size_t MAX_REPEATED_EXPORT = std::size_t(1) << 20;
inline constexpr std::size_t MAX_REPEATED_HTML = std::size_t(1) << 20;

const std::vector<Target>& targets();

}  // namespace korvane::fuzz
