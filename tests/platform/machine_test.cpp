/*
 * Walks machine_guid down its sources, from the system id files to host name and address, then to
 * an id it makes and keeps, by swapping the functions in MachineSources between calls.
 */
#include "platform/machine.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>

namespace korvane {
namespace {

TEST(MachineGuid, SystemIdElseHostAndAddressElseAnIdKeptOnce) {
  QTemporaryDir dir;
  std::map<std::string, std::string> files;
  MachineSources s;
  // Captures by reference, so later changes to files and kept_file are seen. Only the kept file is
  // really read; other paths are diverted so the host's own id cannot leak in.
  s.first_line = [&](const std::string& p) {
    auto it = files.find(p);
    if (it != files.end()) return it->second;
    return MachineSources::current().first_line(p == s.kept_file ? p : std::string("/nonexistent"));
  };
  s.host_name = [] { return std::string("poste"); };
  s.hardware_address = [] { return std::string("123456"); };
  s.kept_file = dir.filePath("id.txt").toStdString();

  files["/var/lib/dbus/machine-id"] = "dbus-id";
  EXPECT_EQ(machine_guid(s), "dbus-id");
  files["/etc/machine-id"] = "etc-id";
  EXPECT_EQ(machine_guid(s), "etc-id");
  files.clear();
  EXPECT_EQ(machine_guid(s), "poste|123456");
  // An empty address rules out the host pair.
  s.hardware_address = [] { return std::string(); };
  const std::string made = machine_guid(s);
  EXPECT_EQ(made.size(), 32u);
  EXPECT_EQ(machine_guid(s), made);  // read back, not made again
}

}  // namespace
}  // namespace korvane
