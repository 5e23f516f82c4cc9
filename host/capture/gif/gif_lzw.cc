#include "host/capture/gif/gif_lzw.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace cloudplane {
namespace {

constexpr int kMaxCode = 4095;  // the table is cleared when it reaches this
constexpr int kMaxBits = 12;

// The lookahead (gif_lzw.h): pixels past the longest candidate over which
// candidates are scored; shorter prefixes of the longest string tried;
// trie steps of one search for switched pixels. Measured on the program's
// run, where longer horizons, more prefixes or a wider search gained at
// most a few hundred bytes in 2.8 MB and cost in proportion.
constexpr std::size_t kHorizon = 48;
constexpr int kShorterPrefixes = 2;
constexpr int kSearchBudget = 16;
constexpr int kMaxCandidates = 1 + kShorterPrefixes + 2;

// The LZW string table as a trie: Child(code, pixel) is the code for the
// string `code` followed by `pixel`, or 0 (codes below 2^bits are the single
// pixels and never anyone's child), read straight from a table of every
// code's children (4,096 rows of 2^bits; only the rows in use are ever
// touched). Each code also knows its parent, last pixel and length, so its
// string can be read back. Strings are taken back in the reverse order of
// their adding (RollBack), which is how the lookahead tries a candidate and
// forgets it.
//
// A string can be added twice (after a shorter string than the longest was
// written, the decoder adds one the table has): the table then keeps the
// older code as the child, and the newer one only takes up its number.
class StringTable {
 public:
  void Reset(int bits) {
    Clear();
    bits_ = bits;
    first_ = (1 << bits) + 2;  // after the clear and end codes
    next_ = first_;
    const std::size_t size = std::size_t{kMaxCode + 1} << bits;
    if (children_.size() < size) children_.resize(size, 0);
    for (int pixel = 0; pixel < (1 << bits); ++pixel) {
      last_[Index(pixel)] = static_cast<std::uint8_t>(pixel);
      length_[Index(pixel)] = 1;
    }
  }

  int Child(int code, int pixel) const { return children_[Link(code, pixel)]; }
  int Parent(int code) const { return parent_[Index(code)]; }
  int Length(int code) const { return length_[Index(code)]; }
  bool Full() const { return next_ >= kMaxCode; }
  int Next() const { return next_; }
  // The width of the code written now, with the table as it is: the
  // decoder widens its codes once the table's next code no longer fits.
  int Width() const { return WidthAt(next_); }
  // The same once the table's next code is `next`.
  int WidthAt(int next) const {
    return std::clamp(static_cast<int>(std::bit_width(static_cast<unsigned>(next - 1))), bits_ + 1, kMaxBits);
  }

  void Add(int code, int pixel) {
    std::uint16_t& child = children_[Link(code, pixel)];
    if (child == 0) child = static_cast<std::uint16_t>(next_);
    const std::size_t added = Index(next_);
    parent_[added] = static_cast<std::uint16_t>(code);
    last_[added] = static_cast<std::uint8_t>(pixel);
    length_[added] = static_cast<std::uint16_t>(length_[Index(code)] + 1);
    ++next_;
  }
  // The table as it was when Next() was `mark`.
  void RollBack(int mark) {
    while (next_ > mark) {
      --next_;
      std::uint16_t& child = children_[Link(parent_[Index(next_)], last_[Index(next_)])];
      if (child == next_) child = 0;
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
  std::size_t Link(int code, int pixel) const {
    return static_cast<std::size_t>(code) << bits_ | static_cast<std::size_t>(pixel);
  }
  static std::size_t Index(int code) { return static_cast<std::size_t>(code); }

  int bits_ = 2;
  int first_ = 0;
  int next_ = 0;
  std::vector<std::uint16_t> children_;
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
//
// Most codes written are the longest candidate, so the greedy coding from
// the current pixel on (the main line: its strings and the string it is in
// the middle of) is kept from code to code while each code written is its
// first string. The longest candidate, how far its next string reaches and
// its score then come from the main line, extended as far as needed,
// instead of walks of the trie of their own; the table never holds the
// main line's strings between uses (the other candidates must not see
// them), which are added again, without a walk, to extend it. The codes
// written are the same either way.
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
        main_.clear();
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
    const bool onMain = MainAhead(2);
    if (onMain) {
      const MainString& first = main_.front();
      int code = first.code;
      const int longest = static_cast<int>(first.end - first.start);
      for (int length = longest; length >= std::max(1, longest - kShorterPrefixes); --length) {
        candidates[static_cast<std::size_t>(count++)] = {root, code, length};
        // The first string may be the one the decoder adds before reading
        // it (previous + root), whose entry the table doesn't hold now.
        code = previous_ >= 0 && code == table_.Next() ? previous_ : table_.Parent(code);
      }
    } else {
      const int longest = PreferredPath(root);
      for (int length = longest; length >= std::max(1, longest - kShorterPrefixes); --length) {
        candidates[static_cast<std::size_t>(count++)] = {root, path_[static_cast<std::size_t>(length - 1)], length};
      }
    }
    const int longest = candidates[0].length;
    // The longest string with pixels switched, if longer, and its prefix.
    const Candidate switched = LongestSwitched(candidates[0]);
    for (int length = switched.length; length > longest && length >= switched.length - 1; --length) {
      const int code = length == switched.length ? switched.code : table_.Parent(switched.code);
      candidates[static_cast<std::size_t>(count++)] = {switched.root, code, length};
    }
    const Candidate chosen = Weigh(candidates, count, onMain);
    // (Weighing may have set the main line aside near a full table.)
    if (chosen.code == candidates[0].code && chosen.length == longest && chosen.root == root && main_.valid()) {
      main_.pop_front();
    } else {
      main_.clear();
    }
    return chosen;
  }

  // Of `count` candidates, the longest first, the one to write.
  Candidate Weigh(std::array<Candidate, kMaxCandidates>& candidates, int count, bool onMain) {
    if (count == 1) return candidates[0];
    // Those whose next string falls short of the longest one's are dropped.
    std::array<std::size_t, kMaxCandidates> reach{};
    int kept = 0;
    std::size_t farthest = 0;
    for (int i = 0; i < count; ++i) {
      const Candidate& candidate = candidates[static_cast<std::size_t>(i)];
      const std::size_t reached =
          i == 0 && onMain ? main_[std::min<std::size_t>(1, main_.size() - 1)].end : Reach(candidate);
      if (i > 0 && reached < reach[0]) continue;
      reach[static_cast<std::size_t>(kept)] = reached;
      candidates[static_cast<std::size_t>(kept++)] = candidate;
      farthest = std::max(farthest, at_ + static_cast<std::size_t>(candidate.length));
    }
    if (kept == 1) return candidates[0];
    // The rest scored over the same stretch; the first of equals wins.
    const std::size_t end = std::min(preferred_.size(), farthest + kHorizon);
    int best = 0;
    std::int64_t bestBits = onMain ? MainScore(end) : -1;
    if (bestBits < 0) bestBits = Score(candidates[0], end, kNoBound);
    for (int i = 1; i < kept; ++i) {
      const std::int64_t bits = Score(candidates[static_cast<std::size_t>(i)], end, bestBits);
      if (bits < bestBits) {
        bestBits = bits;
        best = i;
      }
    }
    return candidates[static_cast<std::size_t>(best)];
  }

  // The main line: its complete strings, then the one being walked.
  struct MainString {
    std::size_t start;
    std::size_t end;
    int code;
  };
  class MainStrings {
   public:
    void clear() {
      strings_.clear();
      head_ = 0;
      valid_ = false;
    }
    bool valid() const { return valid_; }
    void Start() { valid_ = true; }
    std::size_t size() const { return strings_.size() - head_; }
    const MainString& front() const { return strings_[head_]; }
    const MainString& operator[](std::size_t i) const { return strings_[head_ + i]; }
    void push_back(const MainString& string) { strings_.push_back(string); }
    void pop_front() {
      if (++head_ == strings_.size()) {
        strings_.clear();
        head_ = 0;
      }
    }

   private:
    std::vector<MainString> strings_;
    std::size_t head_ = 0;
    bool valid_ = false;
  };

  // Whether the main line holds its first `strings` strings (or every
  // string to the last pixel), extending it if need be; false near a full
  // table, where the candidates are weighed on their own.
  bool MainAhead(std::size_t strings) {
    if (!main_.valid()) {
      main_.Start();
      walkStart_ = at_;
      walkCode_ = preferred_[at_];
      walkAt_ = at_ + 1;
    }
    while (main_.size() < strings && walkStart_ < preferred_.size()) {
      if (!ExtendMain(walkAt_ + kHorizon)) return false;
    }
    const bool ahead = main_.size() >= strings || (walkStart_ >= preferred_.size() && main_.size() > 0);
    return ahead && table_.Next() + kNearFull < kMaxCode;
  }

  // Walks the main line on to pixel `target` (or the last pixel).
  bool ExtendMain(std::size_t target) {
    const std::size_t count = preferred_.size();
    if (walkStart_ >= count || walkAt_ >= target) return true;
    const int mark = table_.Next();
    if (previous_ >= 0) table_.Add(previous_, preferred_[at_]);
    for (std::size_t i = 0; i < main_.size(); ++i)
      table_.Add(main_[i].code, preferred_[main_[i].end]);  // none ends last
    bool ok = true;
    for (; walkAt_ < target && walkAt_ < count; ++walkAt_) {
      const int longer = table_.Child(walkCode_, preferred_[walkAt_]);
      if (longer != 0) {
        walkCode_ = longer;
        continue;
      }
      if (table_.Next() + kNearFull >= kMaxCode) {
        ok = false;
        break;
      }
      main_.push_back({walkStart_, walkAt_, walkCode_});
      table_.Add(walkCode_, preferred_[walkAt_]);
      walkStart_ = walkAt_;
      walkCode_ = preferred_[walkAt_];
    }
    if (ok && walkAt_ == count) {
      main_.push_back({walkStart_, count, walkCode_});
      walkStart_ = count;
    }
    table_.RollBack(mark);
    if (!ok) main_.clear();
    return ok;
  }

  // The longest candidate's score (see Score) from the main line: the
  // width of each of its strings that starts before `end`; -1 near a full
  // table.
  std::int64_t MainScore(std::size_t end) {
    if (!ExtendMain(end)) return -1;
    int next = table_.Next() + (previous_ >= 0 ? 1 : 0);
    std::int64_t bits = 0;
    for (std::size_t i = 0; i < main_.size() && main_[i].start < end; ++i) bits += table_.WidthAt(next++);
    if (walkStart_ < end) bits += table_.WidthAt(next);
    return bits;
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
  // alternative, of both roots, or `longest` (the longest along the
  // preferred values) if none is longer; of equally long ones, the one that
  // switches fewer pixels.
  Candidate LongestSwitched(const Candidate& longest) {
    Candidate best = longest;
    int bestSwitched = 0;
    // From the preferred root, the walk (see Search) first follows the
    // longest string itself: it starts at that string's end instead, with
    // the pixels along it that may switch waiting, on the budget left.
    if (longest.length < kSearchBudget) {
      const int mark = table_.Next();
      if (previous_ >= 0) table_.Add(previous_, longest.root);
      const auto length = static_cast<std::size_t>(longest.length);
      path_[length - 1] = longest.code;
      for (std::size_t k = length - 1; k > 0; --k) path_[k - 1] = table_.Parent(path_[k]);
      std::size_t size = 0;
      for (std::size_t k = 0; k < length; ++k) {
        const std::size_t next = at_ + k + 1;
        if (next == preferred_.size() || alternative_[next] == preferred_[next]) continue;
        const int viaOther = table_.Child(path_[k], alternative_[next]);
        if (viaOther != 0) stack_[size++] = {viaOther, next + 1, 1};
      }
      const Found found = Search(size, kSearchBudget - longest.length, Found{longest.code, 0});
      if (table_.Length(found.code) > best.length) {
        best = {longest.root, found.code, table_.Length(found.code)};
        bestSwitched = found.switched;
      }
      table_.RollBack(mark);
    }
    const int other = alternative_[at_];
    if (other != longest.root) {
      const int mark = table_.Next();
      if (previous_ >= 0) table_.Add(previous_, other);
      stack_[0] = {other, at_ + 1, 1};
      const Found found = Search(1, kSearchBudget, Found{other, 1});
      const int length = table_.Length(found.code);
      if (length > best.length || (length == best.length && found.switched < bestSwitched)) {
        best = {other, found.code, length};
      }
      table_.RollBack(mark);
    }
    return best;
  }

  // A depth-first walk of the trie from the `size` strings on the stack in
  // which each pixel may follow either of its values, the preferred one
  // first, for `budget` steps: the longest string it finds, or `best`.
  Found Search(std::size_t size, int budget, Found best) {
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
  std::int64_t Score(const Candidate& candidate, std::size_t end, std::int64_t bound) {
    const int mark = table_.Next();
    if (previous_ >= 0) table_.Add(previous_, candidate.root);
    std::int64_t bits = table_.Width();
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
  static constexpr std::int64_t kNoBound = std::int64_t{1} << 40;
  // The main line is set aside this far from a full table, where the
  // strings it would add could fill it.
  static constexpr int kNearFull = 2 * static_cast<int>(kHorizon) + 64;

  const std::vector<std::uint8_t>& preferred_;
  const std::vector<std::uint8_t>& alternative_;
  StringTable& table_;
  std::size_t at_ = 0;
  int previous_ = -1;  // the code written last; the next string's first pixel extends it
  std::array<int, kMaxCode + 1> path_{};
  std::array<Step, 2 * kSearchBudget + 2> stack_{};
  MainStrings main_;
  std::size_t walkStart_ = 0;  // the main line's string being walked: its start,
  std::size_t walkAt_ = 0;     // the pixel it is at,
  int walkCode_ = 0;           // and its code so far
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
      if (!kept_.empty()) {
        table_ = std::move(kept_.back());
        kept_.pop_back();
      }
    }
    if (!table_) table_ = std::make_unique<StringTable>();
    table_->Reset(bits);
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

}  // namespace

void CodeLzw(const std::vector<std::uint8_t>& preferred, const std::vector<std::uint8_t>& alternative, int bits,
             std::string& out) {
  const LentTable lent(bits);
  StringTable& table = *lent;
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
