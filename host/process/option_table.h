// OptionTable: the command line's options, each declared once, read the
// same way and refused in the program's own words.
//
// Declare each option with Flag() or Value(), then Parse(). A value is read
// by the option's own Reader (host/process/option_values.h has the common
// ones), which returns false for a value the option doesn't take; the table
// then says "--seed takes a whole number from 0 to 2147483646, not 'abc'",
// with the `takes` phrase given at the declaration; a PartReader of a value
// of parts names the part instead ("--size 100x480: the width must be ...").
// Every problem is one
// line for standard error, in the form "cloudplane: ... (try --help)"; the
// option library's own texts never reach the user. Parse() refuses, in this
// order: an unknown option or an argument that is not an option, a value
// missing or empty, a value not taken, an option of Repeat::kOnce given
// twice, a value given to a flag; the values are read in command-line
// order, so the first bad one is named.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cloudplane {

class OptionTable {
 public:
  enum class Repeat : std::uint8_t { kOnce, kMany };
  // Where the descriptions start in --help, so a footer can line up, and
  // the width every line of it fits in.
  static constexpr int kHelpColumn = 28;
  static constexpr int kHelpWidth = 80;
  // Reads one value; false when the value is not one the option takes.
  using Reader = std::function<bool(const std::string& text)>;
  // The same for a value of several parts ("N:FILE.png", "WxH"), which can
  // tell which part is wrong: false with `wrong` set ("the width must be
  // ...") makes the line "OPTION VALUE: WRONG"; false with `wrong` left
  // empty, the usual "OPTION takes ..., not 'VALUE'".
  using PartReader = std::function<bool(const std::string& text, std::string& wrong)>;

  // `about` opens --help; `footer` closes it (keys, exit codes, examples).
  OptionTable(const std::string& about, const std::string& footer, const std::string& version);

  // The options declared from here on are listed under this heading in
  // --help.
  void Group(const std::string& heading) { group_ = heading; }
  // An option without a value; given, it sets `target`.
  void Flag(const std::string& name, const std::string& help, bool& target);
  // An option with a value, shown as `shape` in --help ("N", "FILE.png");
  // `takes` says which values it accepts ("a whole number from 1 to 16").
  void Value(const std::string& name, const std::string& shape, const std::string& help, const std::string& takes,
             Reader read, Repeat repeat = Repeat::kOnce);
  void Value(const std::string& name, const std::string& shape, const std::string& help, const std::string& takes,
             PartReader read, Repeat repeat = Repeat::kOnce);

  enum class Outcome : std::uint8_t {
    kRead,     // every value read: the options are ready
    kShown,    // --help or --version: the text is in out()
    kRefused,  // the line is in problem()
  };
  Outcome Parse(int argc, const char* const* argv);
  const std::string& out() const { return out_; }
  const std::string& problem() const { return problem_; }

  // After a parse: whether the option was on the command line.
  bool Given(const std::string& name) const;

  // The options --help shows, in its order, as data (option_list.h).
  struct Listed {
    std::string names;  // "-h,--help" or "--fps"
    std::string shape;  // the value as --help shows it, empty for a flag
    Repeat repeat;
    std::string help;
  };
  std::vector<Listed> Listing() const;
  // How many options have been declared so far, and the names of those
  // declared since `first` such count: the options of one part of the
  // declarations (a host's).
  std::size_t Declared() const { return values_.size(); }
  std::vector<std::string> NamesSince(std::size_t first) const;
  // A flag that --help doesn't show.
  void HiddenFlag(const std::string& name, bool& target);

  // `help` with every row of two columns that is wider than kHelpWidth
  // wrapped at spaces in its right column, which goes on below at
  // kHelpColumn: a row is a line that starts with a blank and has its
  // description at kHelpColumn, or a line of blanks up to there. Other lines
  // are left as they are (widths count characters, not bytes).
  static std::string WrapHelp(std::string_view help);

  // A problem as the line the table prints: "cloudplane: WHAT (try --help)".
  static std::string RefusalLine(const std::string& what) { return "cloudplane: " + what + " (try --help)\n"; }

 private:
  struct Entry {
    CLI::Option* option;
    std::string takes;
    PartReader read;
    Repeat repeat;
    int seen = 0;  // occurrences read so far
    std::string shape;
    bool hidden = false;
  };

  void Refuse(const std::string& what);
  void RefuseExtra(const std::string& argument, bool separated);
  bool ReadOccurrence(Entry& entry);
  Entry* EntryOf(const CLI::Option* option);

  CLI::App app_;
  std::string group_ = "options";
  std::vector<Entry> values_;
  std::string out_;
  std::string problem_;
};

}  // namespace cloudplane
