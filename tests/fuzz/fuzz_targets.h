#pragma once

// The entry functions of the fuzz targets: each reads one input as outside data reach the
// program (a file chosen by the student, a reply of a server, a datagram of a neighbour) and may
// refuse it, but never crash, leak nor hang. ./dev fuzz runs them under libFuzzer; the corpus
// test replays the seeds kept beside them.

#include <cstddef>
#include <cstdint>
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

int open_pack(const std::uint8_t* data, std::size_t size);
int backup(const std::uint8_t* data, std::size_t size);
int server_replies(const std::uint8_t* data, std::size_t size);
int ai_replies(const std::uint8_t* data, std::size_t size);
int lan_datagrams(const std::uint8_t* data, std::size_t size);

const std::vector<Target>& targets();

}  // namespace korvane::fuzz
