// SPDX-License-Identifier: MIT
// -i and -x select the same records whatever is done with them: listed,
// described in JSON, copied to standard output or extracted.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "PackageBuilder.h"
#include "RunProgram.h"
#include "TempFolder.h"

namespace korvalin {
namespace {

// The record under test holds "BB", after a plain record "K" named keep.txt;
// a mode's choice is told by the data sizes it selects (1 and 2).
struct Selected {
  bool keep = false;
  bool tested = false;

  friend bool operator==(const Selected&, const Selected&) = default;
  friend void PrintTo(const Selected& s, std::ostream* os) {
    *os << "keep " << s.keep << ", tested " << s.tested;
  }
};

Selected BySize(std::uint64_t size, Selected selected) {
  (size == 1 ? selected.keep : selected.tested) = true;
  return selected;
}

struct SelectionCase {
  std::u16string storedName;
  std::vector<std::string> pattern;
  bool testedSelected;  // by the name it is matched by, whatever that is

  friend void PrintTo(const SelectionCase& c, std::ostream* os) {
    *os << c.pattern[0] << " " << c.pattern[1] << " on a stored name of " << c.storedName.size()
        << " units";
  }
};

class CliSameSelectionTest : public ::testing::TestWithParam<SelectionCase> {
 protected:
  void SetUp() override {
    PackageBuilder()
        .Record(u"keep.txt", "K")
        .Record(GetParam().storedName, "BB")
        .WriteTo(work / "p.cil");
  }

  testing::ProgramResult Cli(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), GetParam().pattern.begin(), GetParam().pattern.end());
    arguments.push_back("p.cil");
    return testing::RunProgram(KORVALIN_CLI, arguments, work.Path());
  }

  Selected Listed() {
    Selected selected;
    std::istringstream rows(Cli({"-l"}).out);
    std::string row;
    std::getline(rows, row);  // the header
    for (std::string offset, size; std::getline(rows, row);) {
      if (std::istringstream(row) >> offset >> size && row.find("record") == std::string::npos) {
        selected = BySize(std::stoull(size), selected);
      }
    }
    return selected;
  }

  Selected ListedAsJson() {
    Selected selected;
    std::istringstream lines(Cli({"-l", "--json"}).out);
    for (std::string line; std::getline(lines, line);) {
      const auto json = nlohmann::json::parse(line);
      if (json.contains("selected") && json["selected"].get<bool>()) {
        selected = BySize(json["dataSize"].get<std::uint64_t>(), selected);
      }
    }
    return selected;
  }

  Selected Copied() {
    const std::string out = Cli({"-p"}).out;
    return {out.find('K') != std::string::npos, out.find("BB") != std::string::npos};
  }

  // A selected record whose name allows no file ends the run with its
  // error; one left out does not.
  Selected Extracted() {
    Selected selected;
    std::istringstream lines(Cli({"--json", "-o", "out"}).out);
    for (std::string line; std::getline(lines, line);) {
      const auto json = nlohmann::json::parse(line);
      if (json["type"] == "file") {
        selected = BySize(json["dataSize"].get<std::uint64_t>(), selected);
      }
      if (json["type"] == "error" &&
          json["message"].get<std::string>().starts_with("Cannot create file")) {
        selected.tested = true;
      }
    }
    return selected;
  }

  testing::TempFolder work;
};

TEST_P(CliSameSelectionTest, EveryModeSelectsTheSameRecords) {
  const Selected listed = Listed();
  EXPECT_EQ(listed.tested, GetParam().testedSelected);
  EXPECT_EQ(ListedAsJson(), listed);
  EXPECT_EQ(Copied(), listed);
  EXPECT_EQ(Extracted(), listed);
}

// A stored name that leaves no file name is matched as it stands, so that
// it can be left out by what it says.
INSTANTIATE_TEST_SUITE_P(Names, CliSameSelectionTest,
                         ::testing::Values(SelectionCase{u"sub\\..", {"-x", "sub*"}, false},
                                           SelectionCase{u"sub\\..", {"-i", "sub*"}, true},
                                           SelectionCase{u"sub\\..", {"-x", ".."}, true},
                                           SelectionCase{u"..", {"-x", ".."}, false},
                                           SelectionCase{u"..", {"-i", "*.txt"}, false},
                                           SelectionCase{u"", {"-x", "?*"}, true},
                                           SelectionCase{u"", {"-i", "keep*"}, false},
                                           SelectionCase{u"a/", {"-x", "a/"}, false},
                                           SelectionCase{u"a/", {"-x", "a"}, true},
                                           SelectionCase{u"C:\\Clips\\", {"-x", "c:*"}, false},
                                           SelectionCase{u"CON", {"-x", "con"}, false},
                                           SelectionCase{u"CON.wmf", {"-i", "*.WMF"}, true},
                                           SelectionCase{u"sub\\ok.wmf", {"-x", "sub*"}, true},
                                           SelectionCase{u"sub\\ok.wmf", {"-x", "ok.*"}, false}),
                         [](const auto& test) { return "case_" + std::to_string(test.index); });

}  // namespace
}  // namespace korvalin
