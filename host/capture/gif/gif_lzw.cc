#include "host/capture/gif/gif_lzw.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace cloudplane {
namespace {

constexpr int kMaxCode = 4095;  // the table is cleared when it reaches this
constexpr int kMaxBits = 12;

// How many trie steps one search may take; bounds the time spent where
// both choices keep matching for long.
constexpr int kSearchBudget = 512;

// The LZW string table as a trie: Child(code, pixel) is the code for the
// string `code` followed by `pixel`, or 0 (codes below 2^bits are the single
// pixels and never anyone's child). Each code also knows its parent, last
// pixel and length, so its string can be read back.
class StringTable {
 public:
  explicit StringTable(int bits)
      : bits_(bits),
        first_((1 << bits) + 2),  // after the clear and end codes
        next_(first_),
        slots_(kSlots, 0),
        parent_(kMaxCode + 1, 0),
        last_(kMaxCode + 1, 0),
        length_(kMaxCode + 1, 1) {
    for (int pixel = 0; pixel < (1 << bits); ++pixel) last_[Slot(pixel)] = static_cast<std::uint8_t>(pixel);
  }

  int Child(int code, int pixel) const {
    const std::uint32_t key = Key(code, pixel);
    for (std::uint32_t at = Home(key);; at = (at + 1) & (kSlots - 1)) {
      const std::uint32_t slot = slots_[at];
      if (slot == 0) return 0;
      if (slot >> kCodeBits == key) return static_cast<int>(slot & kCodeMask);
    }
  }
  int Last(int code) const { return last_[Slot(code)]; }
  int Length(int code) const { return length_[Slot(code)]; }
  bool Full() const { return next_ >= kMaxCode; }
  int Next() const { return next_; }
  int Bits() const { return bits_; }

  void Add(int code, int pixel) {
    const std::uint32_t key = Key(code, pixel);
    std::uint32_t at = Home(key);
    while (slots_[at] != 0) at = (at + 1) & (kSlots - 1);
    const std::size_t added = Slot(next_++);
    slots_[at] = key << kCodeBits | static_cast<std::uint32_t>(added);
    parent_[added] = static_cast<std::uint16_t>(code);
    last_[added] = static_cast<std::uint8_t>(pixel);
    length_[added] = length_[Slot(code)] + 1;
    used_.push_back(at);
  }
  // Takes back the string added last. Emptying its slot breaks no probe:
  // nothing was added after it.
  void RemoveLast() {
    slots_[used_.back()] = 0;
    used_.pop_back();
    --next_;
  }
  void Clear() {
    for (const std::uint32_t at : used_) slots_[at] = 0;
    used_.clear();
    next_ = first_;
  }
  // Writes the string of `code` to out[0 .. Length(code) - 1].
  void Spell(int code, std::uint8_t* out) const {
    for (int at = Length(code) - 1; at >= 0; --at) {
      out[at] = last_[Slot(code)];
      code = parent_[Slot(code)];
    }
  }

 private:
  // The links from a string to its one-pixel-longer strings, in a small
  // open-addressed hash table (it stays in the nearest cache): a slot holds
  // the key (code, pixel) above the longer string's code, 0 when empty (no
  // string's code is 0).
  static constexpr std::uint32_t kSlots = 8192;  // twice the most strings
  static constexpr int kCodeBits = 12;
  static constexpr std::uint32_t kCodeMask = (1u << kCodeBits) - 1;
  static std::uint32_t Key(int code, int pixel) {
    return static_cast<std::uint32_t>(code) << 8 | static_cast<std::uint32_t>(pixel);
  }
  static std::uint32_t Home(std::uint32_t key) { return (key * 2654435761u) >> (32 - 13); }
  static std::size_t Slot(int code) { return static_cast<std::size_t>(code); }

  int bits_;
  int first_;
  int next_;
  std::vector<std::uint32_t> slots_;
  std::vector<std::uint16_t> parent_;
  std::vector<std::uint8_t> last_;
  std::vector<int> length_;
  std::vector<std::uint32_t> used_;
};

// The longest string in the table that the pixels from `at` can spell,
// given the first pixel's value `root`: a depth-first walk of the trie in
// which an unchanged pixel may follow either of its two values.
class Search {
 public:
  Search(const StringTable& table, const std::vector<std::uint8_t>& pixels, const std::vector<std::uint8_t>& unchanged,
         std::uint8_t transparent)
      : table_(table), pixels_(pixels), unchanged_(unchanged), transparent_(transparent) {}

  int Longest(int root, std::size_t at) {
    int best = root;
    int budget = kSearchBudget;
    stack_.clear();
    stack_.emplace_back(root, at + 1);
    while (!stack_.empty() && budget-- > 0) {
      const auto [code, next] = stack_.back();
      stack_.pop_back();
      // Of equally long strings, one that ends transparent is kept: runs of
      // unchanged pixels tend to go on.
      const int length = table_.Length(code);
      if (length > table_.Length(best) || (length == table_.Length(best) && table_.Last(code) == transparent_)) {
        best = code;
      }
      if (next == pixels_.size()) continue;
      const int own = table_.Child(code, pixels_[next]);
      const int clear = unchanged_[next] ? table_.Child(code, transparent_) : 0;
      // The pixel's own colour is searched first.
      if (clear != 0) stack_.emplace_back(clear, next + 1);
      if (own != 0) stack_.emplace_back(own, next + 1);
    }
    return best;
  }

 private:
  const StringTable& table_;
  const std::vector<std::uint8_t>& pixels_;
  const std::vector<std::uint8_t>& unchanged_;
  std::uint8_t transparent_;
  std::vector<std::pair<int, std::size_t>> stack_;  // (code, position of its next pixel)
};

// Codes of growing width, low bits first, in sub-blocks.
class CodeWriter {
 public:
  CodeWriter(int bits, std::string& out) : out_(out), clear_(1 << bits), width_(bits + 1), reset_(bits + 1) {
    out_ += static_cast<char>(bits);
  }

  // Writes `code`; then widens the codes once the table's next code no
  // longer fits, as the decoder will after reading it.
  void Put(int code, int nextCode) {
    buffer_ |= static_cast<std::uint64_t>(code) << filled_;
    filled_ += width_;
    while (filled_ >= 8) {
      Byte(static_cast<std::uint8_t>(buffer_));
      buffer_ >>= 8;
      filled_ -= 8;
    }
    if (nextCode >= (1 << width_) && code <= kMaxCode && width_ < kMaxBits) ++width_;
  }
  void Clear(int nextCode) {
    Put(clear_, nextCode);
    width_ = reset_;
  }
  void End(int nextCode) {
    Put(clear_ + 1, nextCode);
    if (filled_ > 0) Byte(static_cast<std::uint8_t>(buffer_));
    if (!block_.empty()) Flush();
    out_ += '\0';
  }

 private:
  void Byte(std::uint8_t byte) {
    block_ += static_cast<char>(byte);
    if (block_.size() == 255) Flush();
  }
  void Flush() {
    out_ += static_cast<char>(block_.size());
    out_ += block_;
    block_.clear();
  }

  std::string& out_;
  std::string block_;
  int clear_;
  int width_;
  int reset_;
  std::uint64_t buffer_ = 0;
  int filled_ = 0;
};

// An empty table for codes of `bits`, lent for one frame. A table is large
// (the child links of every code), so the tables are kept for the next
// frames, one for each coder working at once, and cleared only as far as
// they were used. (Not thread_local: mingw-w64's runtime can run a
// thread_local object's destructor at a thread's end after its storage has
// gone, which crashed the coding threads of the Windows build.)
class LentTable {
 public:
  explicit LentTable(int bits) {
    {
      const std::lock_guard lock(mutex_);
      const auto kept =
          std::find_if(kept_.begin(), kept_.end(), [bits](const auto& table) { return table->Bits() == bits; });
      if (kept != kept_.end()) {
        table_ = std::move(*kept);
        kept_.erase(kept);
      }
    }
    if (table_) {
      table_->Clear();
    } else {
      table_ = std::make_unique<StringTable>(bits);
    }
  }
  // Unwinding from a coder that ran out of memory may find no room to keep
  // the table either: it then goes, and a later coder makes a new one.
  ~LentTable() {
    const std::lock_guard lock(mutex_);
    try {
      kept_.push_back(std::move(table_));
    } catch (const std::bad_alloc&) {
      table_.reset();
    }
  }
  LentTable(const LentTable&) = delete;
  LentTable& operator=(const LentTable&) = delete;

  StringTable& operator*() const { return *table_; }

 private:
  static inline std::mutex mutex_;
  static inline std::vector<std::unique_ptr<StringTable>> kept_;
  std::unique_ptr<StringTable> table_;
};

// The usual coder, with nothing to choose.
void CodeGreedy(const std::vector<std::uint8_t>& pixels, StringTable& table, CodeWriter& writer) {
  int code = pixels[0];
  for (std::size_t at = 1; at < pixels.size(); ++at) {
    const int pixel = pixels[at];
    const int longer = table.Child(code, pixel);
    if (longer != 0) {
      code = longer;
      continue;
    }
    writer.Put(code, table.Next());
    if (table.Full()) {
      writer.Clear(table.Next());
      table.Clear();
    } else {
      table.Add(code, pixel);
    }
    code = pixel;
  }
  writer.Put(code, table.Next());
}

}  // namespace

void CodeLzw(const std::vector<std::uint8_t>& pixels, const std::vector<std::uint8_t>& unchanged,
             std::uint8_t transparent, int bits, std::string& out) {
  const std::size_t count = pixels.size();
  const LentTable lent(bits);
  StringTable& table = *lent;
  CodeWriter writer(bits, out);
  writer.Clear(table.Next());
  if (unchanged.empty()) {
    if (count > 0) CodeGreedy(pixels, table, writer);
    writer.End(table.Next());
    return;
  }
  std::vector<std::uint8_t> chosen = pixels;
  Search search(table, chosen, unchanged, transparent);
  std::vector<std::uint8_t> spelled(kMaxCode + 1);
  int previous = -1;  // the code emitted last; the next string's first pixel extends it
  std::size_t at = 0;
  while (at < count) {
    // The decoder adds `previous` + this string's first pixel (or, with a
    // full table, clears it instead) before it reads on, so each choice of
    // first pixel is tried with its own entry in the table.
    if (previous >= 0 && table.Full()) {
      writer.Clear(table.Next());
      table.Clear();
      previous = -1;
    }
    const bool adding = previous >= 0;
    const int roots[2] = {unchanged[at] ? transparent : chosen[at], chosen[at]};
    const int tries = unchanged[at] && transparent != chosen[at] ? 2 : 1;
    // A string found with the first choice may use that choice's entry,
    // whose code the second choice's entry reuses: spell it out at once.
    int bestLength = 0;
    for (int t = 0; t < tries; ++t) {
      if (adding) table.Add(previous, roots[t]);
      const int found = search.Longest(roots[t], at);
      if (table.Length(found) > bestLength) {
        bestLength = table.Length(found);
        table.Spell(found, spelled.data());
      }
      if (adding) table.RemoveLast();
    }
    std::copy_n(spelled.begin(), bestLength, chosen.begin() + static_cast<std::ptrdiff_t>(at));
    if (adding) table.Add(previous, chosen[at]);
    // The string's code: found again, since the entry just added may be it.
    int code = chosen[at];
    for (int i = 1; i < bestLength; ++i) code = table.Child(code, chosen[at + static_cast<std::size_t>(i)]);
    writer.Put(code, table.Next());
    previous = code;
    at += static_cast<std::size_t>(bestLength);
  }
  writer.End(table.Next());
}

}  // namespace cloudplane
