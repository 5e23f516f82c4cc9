// The remastered view's option values, read the same way by whichever
// command-line parser asks: --view classic|remaster, --size WxH and the
// decimal frame counter T of --screenshot T:FILE.png in that view.
//
// Each reader returns false, and leaves its target alone, for a value the
// option does not take; the caller says so in its own words.
#pragma once

#include <cstdint>
#include <string_view>

namespace cloudplane {

// Which picture of the run a host shows: the exact emulated screen, or the
// remastered view of the same flight.
enum class ViewKind : std::uint8_t { kClassic, kRemaster };

// The sizes a remastered picture may have, and the screenshots' default.
inline constexpr int kMinPictureWidth = 320;
inline constexpr int kMinPictureHeight = 240;
inline constexpr int kMaxPictureWidth = 7680;
inline constexpr int kMaxPictureHeight = 5760;
inline constexpr int kDefaultShotWidth = 1920;
inline constexpr int kDefaultShotHeight = 1440;

// "classic" or "remaster".
bool ReadView(std::string_view text, ViewKind& view);

// "WxH" with W in 320 ... 7680 and H in 240 ... 5760.
bool ReadSize(std::string_view text, int& width, int& height);

// A frame counter from -1499 to 1551, with or without decimals ("250.25",
// "-1499", "1551"): digits with at most one point, after an optional '-'.
bool ReadMoment(std::string_view text, double& counter);

}  // namespace cloudplane
