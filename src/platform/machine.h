#pragma once

#include <functional>
#include <string>

namespace korvane {

// The text this computer is known by, stable from one run to the next: the system's machine id,
// else the host name with the hardware address of its first network adapter, else an id made once
// and kept in the data folder. The vault binds its key to it and the server link derives the PC
// identifier from it.
std::string machine_guid();

// Where the answer comes from, so that tests can play every computer.
struct MachineSources {
  std::function<std::string(const std::string& path)> first_line;  // empty when unreadable
  std::function<std::string()> host_name;
  std::function<std::string()> hardware_address;  // 48 bits in decimal; empty when none
  std::string kept_file;                          // where a made id is kept
  static MachineSources current();
};
std::string machine_guid(const MachineSources& sources);

}  // namespace korvane
