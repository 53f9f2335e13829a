#pragma once

// The setting 设置参数/生肖年份: which lunar year's signs and elements the tally counts with.

#include "platform/clock.h"
#include "text/text.h"

#include <vector>

namespace lorvane {

// The years the setting may name.
inline constexpr int FirstZodiacYearSetting = 1900;
inline constexpr int LastZodiacYearSetting = 2100;

// "自动", GBK: the value that follows the lunar year of today's date, as an empty one does.
const Text& automaticZodiacYear();

// A stored value as the program takes it: empty (automatic), a year from 1900 to 2100 in ASCII
// digits, or "自动". Anything else reads as empty.
Text validZodiacYearValue(std::string_view stored);

// Whether a stored value (checked as above) follows today's date rather than naming a year.
bool isAutomaticZodiacYear(std::string_view stored);

// The lunar year a tally counts with under a stored value (checked as above): the year itself, or
// for an empty value and "自动" the lunar year of the clock's date. The signs belong to the lunar
// year a bookmaker lives in, and a year is pinned only by naming it. A clock outside the lunar
// table gives the fixed year.
int zodiacYearInForce(std::string_view stored, const Clock& clock);

// "2026 马年", GBK.
Text zodiacYearCaption(int year);

struct ZodiacYearChoice {
    Text caption; // as the drop-down shows it, GBK
    Text value; // as 生肖年份 stores it, GBK
};

// The entries of the drop-down, in order: "自动（按农历新年，今年 2026 马年）" with the lunar year
// of the clock's date (value empty), then "2020 鼠年" to "2040 猴年" (value the year). A valid
// stored year outside 2020-2040 gets an entry of its own in year order, so that showing and saving
// the page keeps it.
std::vector<ZodiacYearChoice> zodiacYearChoices(const Clock& clock, std::string_view stored = {});

// The index of the entry that shows a stored value; an empty, automatic or invalid value shows the
// automatic entry 0.
std::size_t zodiacYearChoiceIndex(const std::vector<ZodiacYearChoice>& choices, std::string_view stored);

} // namespace lorvane
