#include "host/capture/gif/gif_lzw.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>

namespace cloudplane {
namespace {

constexpr int kMaxCode = 4095;  // the table is cleared when it reaches this
constexpr int kMaxBits = 12;

// The lookahead (gif_lzw.h): pixels past the longest candidate over which
// candidates are scored; shorter prefixes of the longest string tried; by
// how many pixels a candidate's next string may fall short of the longest
// string's and still be scored; trie steps of one search for switched
// pixels. Measured on the program's run: longer horizons and more prefixes
// gain a little and cost in proportion.
constexpr std::size_t kHorizon = 64;
constexpr int kShorterPrefixes = 2;
constexpr std::size_t kReachSlack = 1;
constexpr int kSearchBudget = 16;
constexpr int kMaxCandidates = 1 + kShorterPrefixes + 2;

// The LZW string table as a trie: Child(code, pixel) is the code for the
// string `code` followed by `pixel`, or 0 (codes below 2^bits are the single
// pixels and never anyone's child). Each code also knows its parent, last
// pixel and length, so its string can be read back. Strings are taken back
// in the reverse order of their adding (RollBack), which is how the
// lookahead tries a candidate and forgets it.
class StringTable {
 public:
  void Reset(int bits) {
    Clear();
    bits_ = bits;
    first_ = (1 << bits) + 2;  // after the clear and end codes
    next_ = first_;
    for (int pixel = 0; pixel < (1 << bits); ++pixel) {
      last_[Index(pixel)] = static_cast<std::uint8_t>(pixel);
      length_[Index(pixel)] = 1;
    }
  }

  int Child(int code, int pixel) const {
    const std::uint32_t key = Key(code, pixel);
    for (std::uint32_t at = Home(key);; at = (at + 1) & (kSlots - 1)) {
      const std::uint32_t slot = slots_[at];
      if (slot == 0) return 0;
      if (slot >> kCodeBits == key) return static_cast<int>(slot & kCodeMask);
    }
  }
  int Parent(int code) const { return parent_[Index(code)]; }
  int Length(int code) const { return length_[Index(code)]; }
  bool Full() const { return next_ >= kMaxCode; }
  int Next() const { return next_; }
  // The width of the code written now, with the table as it is: the
  // decoder widens its codes once the table's next code no longer fits.
  int Width() const {
    return std::clamp(static_cast<int>(std::bit_width(static_cast<unsigned>(next_ - 1))), bits_ + 1, kMaxBits);
  }

  void Add(int code, int pixel) {
    const std::uint32_t key = Key(code, pixel);
    std::uint32_t at = Home(key);
    while (slots_[at] != 0) at = (at + 1) & (kSlots - 1);
    const std::size_t added = Index(next_);
    slots_[at] = key << kCodeBits | static_cast<std::uint32_t>(next_);
    slotOf_[added] = static_cast<std::uint16_t>(at);
    parent_[added] = static_cast<std::uint16_t>(code);
    last_[added] = static_cast<std::uint8_t>(pixel);
    length_[added] = static_cast<std::uint16_t>(length_[Index(code)] + 1);
    ++next_;
  }
  // The table as it was when Next() was `mark`. Emptying the slots of the
  // strings added last breaks no probe: nothing was added after them.
  void RollBack(int mark) {
    while (next_ > mark) {
      --next_;
      slots_[slotOf_[Index(next_)]] = 0;
    }
  }
  void Clear() { RollBack(first_); }
  // Writes the string of `code` to out[0 .. Length(code) - 1].
  void Spell(int code, std::uint8_t* out) const {
    for (int at = Length(code) - 1; at >= 0; --at) {
      out[at] = last_[Index(code)];
      code = parent_[Index(code)];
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
  static std::size_t Index(int code) { return static_cast<std::size_t>(code); }

  int bits_ = 2;
  int first_ = 0;
  int next_ = 0;
  std::array<std::uint32_t, kSlots> slots_{};
  std::array<std::uint16_t, kMaxCode + 1> slotOf_{};
  std::array<std::uint16_t, kMaxCode + 1> parent_{};
  std::array<std::uint16_t, kMaxCode + 1> length_{};
  std::array<std::uint8_t, kMaxCode + 1> last_{};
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

// One image's coding (see gif_lzw.h). A candidate is the code of a string
// that starts at the current pixel with `root` (the pixel's preferred value
// or its alternative), `length` pixels long.
class Coder {
 public:
  Coder(const std::vector<std::uint8_t>& preferred, const std::vector<std::uint8_t>& alternative, StringTable& table)
      : preferred_(preferred), alternative_(alternative.empty() ? preferred : alternative), table_(table) {}

  void Code(CodeWriter& writer) {
    const std::size_t count = preferred_.size();
    writer.Clear(table_.Next());
    while (at_ < count) {
      if (previous_ >= 0 && table_.Full()) {
        writer.Clear(table_.Next());
        table_.Clear();
        previous_ = -1;
      }
      const Candidate chosen = Choose();
      if (previous_ >= 0) table_.Add(previous_, chosen.root);
      writer.Put(chosen.code, table_.Next());
      previous_ = chosen.code;
      at_ += static_cast<std::size_t>(chosen.length);
    }
    writer.End(table_.Next());
  }

 private:
  struct Candidate {
    int root = 0;
    int code = 0;
    int length = 0;
  };
  struct Found {
    int code;
    int switched;  // pixels on its way coded as their alternative
  };

  Candidate Choose() {
    std::array<Candidate, kMaxCandidates> candidates;
    int count = 0;
    // The longest string along the preferred values, and shorter prefixes.
    const int root = preferred_[at_];
    const int longest = PreferredPath(root);
    for (int length = longest; length >= std::max(1, longest - kShorterPrefixes); --length) {
      candidates[static_cast<std::size_t>(count++)] = {root, path_[static_cast<std::size_t>(length - 1)], length};
    }
    // The longest string with pixels switched, if longer, and its prefix.
    const Candidate switched = LongestSwitched(root);
    for (int length = switched.length; length > longest && length >= switched.length - 1; --length) {
      const int code = length == switched.length ? switched.code : table_.Parent(switched.code);
      candidates[static_cast<std::size_t>(count++)] = {switched.root, code, length};
    }
    if (count == 1) return candidates[0];
    // Those whose next string falls short of the longest one's are dropped.
    std::array<std::size_t, kMaxCandidates> reach{};
    int kept = 0;
    std::size_t farthest = 0;
    for (int i = 0; i < count; ++i) {
      const std::size_t reached = Reach(candidates[static_cast<std::size_t>(i)]);
      if (i > 0 && reached + kReachSlack < reach[0]) continue;
      reach[static_cast<std::size_t>(kept)] = reached;
      candidates[static_cast<std::size_t>(kept++)] = candidates[static_cast<std::size_t>(i)];
      farthest = std::max(farthest, at_ + static_cast<std::size_t>(candidates[static_cast<std::size_t>(i)].length));
    }
    if (kept == 1) return candidates[0];
    // The rest scored over the same stretch; the first of equals wins.
    const std::size_t end = std::min(preferred_.size(), farthest + kHorizon);
    int best = 0;
    long bestBits = Score(candidates[0], end, kNoBound);
    for (int i = 1; i < kept; ++i) {
      const long bits = Score(candidates[static_cast<std::size_t>(i)], end, bestBits);
      if (bits < bestBits) {
        bestBits = bits;
        best = i;
      }
    }
    return candidates[static_cast<std::size_t>(best)];
  }

  // Fills path_ with the codes of the string along the preferred values
  // from the current pixel, one a pixel; returns its length.
  int PreferredPath(int root) {
    const int mark = table_.Next();
    if (previous_ >= 0) table_.Add(previous_, root);
    int length = 1;
    path_[0] = root;
    for (std::size_t k = at_ + 1; k < preferred_.size(); ++k) {
      const int longer = table_.Child(path_[static_cast<std::size_t>(length - 1)], preferred_[k]);
      if (longer == 0) break;
      path_[static_cast<std::size_t>(length++)] = longer;
    }
    table_.RollBack(mark);
    return length;
  }

  // The longest string from the current pixel that lets any pixel take its
  // alternative, of both roots; of equally long ones, the one that switches
  // fewer pixels.
  Candidate LongestSwitched(int root) {
    Candidate best{root, root, 1};
    int bestSwitched = 0;
    const int roots[2] = {root, alternative_[at_]};
    for (int r = 0; r < (roots[1] != roots[0] ? 2 : 1); ++r) {
      const int mark = table_.Next();
      if (previous_ >= 0) table_.Add(previous_, roots[r]);
      const Found found = Search(roots[r], r);
      const int length = table_.Length(found.code);
      if (length > best.length || (length == best.length && found.switched < bestSwitched)) {
        best = {roots[r], found.code, length};
        bestSwitched = found.switched;
      }
      table_.RollBack(mark);
    }
    return best;
  }

  // A depth-first walk of the trie from `root` in which each pixel may
  // follow either of its values, the preferred one first, for a bounded
  // number of steps.
  Found Search(int root, int switched) {
    Found best{root, switched};
    int budget = kSearchBudget;
    std::size_t size = 0;
    stack_[size++] = {root, at_ + 1, switched};
    while (size > 0 && budget-- > 0) {
      const Step step = stack_[--size];
      const int length = table_.Length(step.code);
      const int bestLength = table_.Length(best.code);
      if (length > bestLength || (length == bestLength && step.switched < best.switched)) {
        best = {step.code, step.switched};
      }
      if (step.next == preferred_.size()) continue;
      const int own = preferred_[step.next];
      const int other = alternative_[step.next];
      const int viaOther = other != own ? table_.Child(step.code, other) : 0;
      const int viaOwn = table_.Child(step.code, own);
      if (viaOther != 0) stack_[size++] = {viaOther, step.next + 1, step.switched + 1};
      if (viaOwn != 0) stack_[size++] = {viaOwn, step.next + 1, step.switched};
    }
    return best;
  }

  // Where the string after `candidate` would end, the usual greedy way.
  std::size_t Reach(const Candidate& candidate) {
    const int mark = table_.Next();
    if (previous_ >= 0) table_.Add(previous_, candidate.root);
    std::size_t at = at_ + static_cast<std::size_t>(candidate.length);
    if (at < preferred_.size() && !table_.Full()) {
      table_.Add(candidate.code, preferred_[at]);
      int code = preferred_[at++];
      for (; at < preferred_.size(); ++at) {
        const int longer = table_.Child(code, preferred_[at]);
        if (longer == 0) break;
        code = longer;
      }
    }
    table_.RollBack(mark);
    return at;
  }

  // The bits of `candidate` and of the greedy coding after it up to pixel
  // `end`, strings added to the table included; stops early once it
  // reaches `bound`.
  long Score(const Candidate& candidate, std::size_t end, long bound) {
    const int mark = table_.Next();
    if (previous_ >= 0) table_.Add(previous_, candidate.root);
    long bits = table_.Width();
    std::size_t at = at_ + static_cast<std::size_t>(candidate.length);
    if (at < end && !table_.Full()) {
      table_.Add(candidate.code, preferred_[at]);
      int code = preferred_[at];
      for (++at; at < end && bits < bound; ++at) {
        const int pixel = preferred_[at];
        const int longer = table_.Child(code, pixel);
        if (longer != 0) {
          code = longer;
          continue;
        }
        bits += table_.Width();
        if (table_.Full()) break;
        table_.Add(code, pixel);
        code = pixel;
      }
      bits += table_.Width();
    }
    table_.RollBack(mark);
    return bits;
  }

  struct Step {
    int code;
    std::size_t next;  // the position of its next pixel
    int switched;
  };
  static constexpr long kNoBound = 1L << 40;

  const std::vector<std::uint8_t>& preferred_;
  const std::vector<std::uint8_t>& alternative_;
  StringTable& table_;
  std::size_t at_ = 0;
  int previous_ = -1;  // the code written last; the next string's first pixel extends it
  std::array<int, kMaxCode + 1> path_{};
  std::array<Step, 2 * kSearchBudget + 2> stack_{};
};

// This thread's table, emptied for codes of `bits`: it is large (the child
// links of every code), so each thread keeps one and clears only what it
// used.
StringTable& TableFor(int bits) {
  thread_local std::unique_ptr<StringTable> table;
  if (!table) table = std::make_unique<StringTable>();
  table->Reset(bits);
  return *table;
}

}  // namespace

void CodeLzw(const std::vector<std::uint8_t>& preferred, const std::vector<std::uint8_t>& alternative, int bits,
             std::string& out) {
  StringTable& table = TableFor(bits);
  CodeWriter writer(bits, out);
  if (preferred.empty()) {
    writer.Clear(table.Next());
    writer.End(table.Next());
    return;
  }
  // The coder holds a path and a stack of its own: on the heap, not the
  // thread's stack.
  const auto coder = std::make_unique<Coder>(preferred, alternative, table);
  coder->Code(writer);
}

}  // namespace cloudplane
