#include "host/process/option_table.h"

#include <sstream>
#include <string>
#include <string_view>
#include <utility>

namespace cloudplane {
namespace {

// The library's help, less its blank line before each group's heading: one
// blank line between groups.
class HelpFormatter final : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App* app, std::string name) const override {
    return CLI::Formatter::make_usage(app, std::move(name)) + "\n";
  }
  std::string make_group(std::string group, bool positional, std::vector<const CLI::Option*> options) const override {
    std::string text = group + ":\n";
    for (const CLI::Option* option : options) text += make_option(option, positional);
    return text;
  }
};

// The characters of UTF-8 `text` (its bytes less the continuation bytes).
std::size_t Columns(std::string_view text) {
  std::size_t columns = 0;
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return columns;
}

// The byte where character `column` of UTF-8 `text` starts, or npos.
std::size_t ByteOfColumn(std::string_view text, std::size_t column) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (column-- == 0) return at;
  }
  return std::string_view::npos;
}

// One line of --help, wrapped if it is a row that is too wide.
void AppendWrapped(std::string_view line, std::string& out) {
  const auto column = static_cast<std::size_t>(OptionTable::kHelpColumn);
  const auto width = static_cast<std::size_t>(OptionTable::kHelpWidth);
  const std::size_t start = ByteOfColumn(line, column);
  const bool row = Columns(line) > width && start != std::string_view::npos && line.front() == ' ' &&
                   line[start - 1] == ' ' && line[start] != ' ';
  if (!row) {
    out.append(line);
    out += '\n';
    return;
  }
  out.append(line.substr(0, start));
  // Greedy, word by word; a word wider than the column stands alone.
  std::string_view rest = line.substr(start);
  std::size_t used = 0;
  while (!rest.empty()) {
    const std::size_t blank = rest.find(' ');
    const std::string_view word = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    if (word.empty()) continue;
    const std::size_t wordColumns = Columns(word);
    if (used > 0 && column + used + 1 + wordColumns > width) {
      out += '\n';
      out.append(column, ' ');
      used = 0;
    }
    if (used > 0) {
      out += ' ';
      ++used;
    }
    out.append(word);
    used += wordColumns;
  }
  out += '\n';
}

// The option name of an unknown "--name=value" or "--name".
std::string NameOf(const std::string& argument) {
  const auto equals = argument.find('=');
  return equals == std::string::npos ? argument : argument.substr(0, equals);
}

}  // namespace

OptionTable::OptionTable(const std::string& about, const std::string& footer, const std::string& version)
    : app_(about, "cloudplane") {
  app_.set_help_flag("-h,--help", "show this help and exit")->group(group_);
  app_.set_version_flag("--version", version, "show the version and exit")->group(group_);
  app_.footer(footer);
  // Unknown options and stray arguments are collected and refused here, in
  // the program's words.
  app_.allow_extras();
  // The same options on every system: CLI11 would take /NAME for an option
  // on Windows, so a path such as /tmp/run.gif would not reach its option.
  app_.allow_windows_style_options(false);
  auto formatter = std::make_shared<HelpFormatter>();
  formatter->label("OPTIONS", "options");
  formatter->column_width(kHelpColumn);
  app_.formatter(formatter);
}

void OptionTable::Flag(const std::string& name, const std::string& help, bool& target) {
  CLI::Option* option = app_.add_flag(name)->description(help)->group(group_);
  values_.push_back(Entry{option,
                          {},
                          [&target](const std::string& /*text*/, std::string& /*wrong*/) {
                            target = true;
                            return true;
                          },
                          Repeat::kMany,
                          0,
                          {}});
}

void OptionTable::HiddenFlag(const std::string& name, bool& target) {
  Flag(name, {}, target);
  values_.back().option->group("");
  values_.back().hidden = true;
}

std::vector<OptionTable::Listed> OptionTable::Listing() const {
  // A flag is listed once: giving it again changes nothing.
  std::vector<Listed> listed = {{"-h,--help", {}, Repeat::kOnce, "show this help and exit"},
                                {"--version", {}, Repeat::kOnce, "show the version and exit"}};
  for (const Entry& entry : values_) {
    if (entry.hidden) continue;
    listed.push_back({entry.option->get_name(), entry.shape, entry.takes.empty() ? Repeat::kOnce : entry.repeat,
                      entry.option->get_description()});
  }
  return listed;
}

std::vector<std::string> OptionTable::NamesSince(std::size_t first) const {
  std::vector<std::string> names;
  for (std::size_t i = first; i < values_.size(); ++i) names.push_back(values_[i].option->get_name());
  return names;
}

void OptionTable::Value(const std::string& name, const std::string& shape, const std::string& help,
                        const std::string& takes, Reader read, Repeat repeat) {
  Value(name, shape, help, takes,
        PartReader([read = std::move(read)](const std::string& text, std::string& /*wrong*/) { return read(text); }),
        repeat);
}

void OptionTable::Value(const std::string& name, const std::string& shape, const std::string& help,
                        const std::string& takes, PartReader read, Repeat repeat) {
  // At most one value per occurrence, and none is also accepted, so that a
  // missing value ("--fps" last, or "--fps --stats") is refused here, like
  // an empty one, rather than by the library.
  CLI::Option* option = app_.add_option(name, CLI::callback_t{}, help)
                            ->expected(0, 1)
                            ->allow_extra_args(false)
                            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                            ->option_text(shape)
                            ->group(group_);
  values_.push_back(Entry{option, takes, std::move(read), repeat, 0, shape});
}

OptionTable::Outcome OptionTable::Parse(int argc, const char* const* argv) {
  out_.clear();
  problem_.clear();
  for (Entry& entry : values_) entry.seen = 0;
  try {
    app_.parse(argc, argv);
  } catch (const CLI::Success& success) {  // --help or --version
    std::ostringstream text;
    app_.exit(success, text);
    out_ = WrapHelp(text.str());
    return Outcome::kShown;
  } catch (const CLI::ParseError& /*error*/) {
    // Every value is read below and every extra argument is collected, so
    // the library has nothing left to refuse; its own text never shows.
    Refuse("cannot read the command line");
    return Outcome::kRefused;
  }
  // After "--" every word is an argument, even one that looks like an option.
  bool separated = false;
  for (const std::string& extra : app_.remaining()) {
    if (extra == "--" && !separated) {
      separated = true;
      continue;
    }
    RefuseExtra(extra, separated);
    return Outcome::kRefused;
  }
  for (const CLI::Option* option : app_.parse_order()) {
    Entry* entry = EntryOf(option);
    if (entry != nullptr && !ReadOccurrence(*entry)) return Outcome::kRefused;
  }
  return Outcome::kRead;
}

std::string OptionTable::WrapHelp(std::string_view help) {
  std::string wrapped;
  while (!help.empty()) {
    const std::size_t end = help.find('\n');
    AppendWrapped(help.substr(0, end), wrapped);
    help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
  }
  return wrapped;
}

bool OptionTable::Given(const std::string& name) const { return app_.count(name) > 0; }

void OptionTable::Refuse(const std::string& what) { problem_ = RefusalLine(what); }

void OptionTable::RefuseExtra(const std::string& argument, bool separated) {
  if (separated || argument.size() < 2 || argument.front() != '-') {
    Refuse("unexpected argument '" + argument + "': cloudplane takes options only");
    return;
  }
  const std::string name = NameOf(argument);
  // A unique option that the name begins, or that begins with it: a typo.
  std::string guess;
  int guesses = 0;
  for (const Entry& entry : values_) {
    if (entry.hidden) continue;
    const std::string known = entry.option->get_name();
    if (known.starts_with(name) || (name.starts_with(known) && name.size() > known.size())) {
      guess = known;
      ++guesses;
    }
  }
  Refuse("unknown option '" + name + "'" + (guesses == 1 ? "; did you mean " + guess + "?" : ""));
}

bool OptionTable::ReadOccurrence(Entry& entry) {
  const CLI::results_t& results = entry.option->results();
  const auto index = static_cast<std::size_t>(entry.seen++);
  const std::string name = entry.option->get_name();
  const std::string text = index < results.size() ? results[index] : std::string();
  std::string refusal;
  if (entry.takes.empty()) {
    // A flag's result is "true", or what followed "=".
    if (text != "true") refusal = name + " takes no value, not '" + text + "'";
  } else if (entry.repeat == Repeat::kOnce && entry.seen > 1) {
    refusal = name + " is given more than once; it takes one value";
  } else if (text.empty()) {
    refusal = name + " needs a value: " + entry.takes;
  }
  std::string wrong;
  if (refusal.empty() && !entry.read(text, wrong)) {
    refusal =
        wrong.empty() ? name + " takes " + entry.takes + ", not '" + text + "'" : name + " " + text + ": " + wrong;
  }
  if (refusal.empty()) return true;
  Refuse(refusal);
  return false;
}

OptionTable::Entry* OptionTable::EntryOf(const CLI::Option* option) {
  for (Entry& entry : values_) {
    if (entry.option == option) return &entry;
  }
  return nullptr;
}

}  // namespace cloudplane
