// The remastered view's option values, as the option table reads them:
// --view classic|remaster and the frame counter with decimals of
// --screenshot T:FILE.png in that view.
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

// The remastered screenshots' size unless --size says another.
inline constexpr int kDefaultShotWidth = 1920;
inline constexpr int kDefaultShotHeight = 1440;

// "classic" or "remaster".
bool ReadView(std::string_view text, ViewKind& view);

// A frame counter from -1499 to 1551, with or without decimals ("250.25",
// "-1499", "1551"): digits with at most one point, after an optional '-'.
// The latest moment a screenshot takes: on the endless clock any moment from
// the flight's first frame to this (the flight's own end at 1551 unless
// --endless, which the options check).
inline constexpr double kLatestMoment = 2e9;

bool ReadMoment(std::string_view text, double& counter);

}  // namespace cloudplane
