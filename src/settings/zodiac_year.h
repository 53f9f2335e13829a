#pragma once

// The setting 设置参数/生肖年份: which lunar year's signs and elements the tally counts with.

#include "platform/clock.h"
#include "text/text.h"

#include <vector>

namespace lorvane {

// The years the setting may name.
inline constexpr int FirstZodiacYearSetting = 1900;
inline constexpr int LastZodiacYearSetting = 2100;

// "自动", GBK: the value that follows the lunar year of today's date.
const Text& automaticZodiacYear();

// A stored value as the program takes it: empty (the fixed year), a year from 1900 to 2100 in
// ASCII digits, or "自动". Anything else reads as empty.
Text validZodiacYearValue(std::string_view stored);

// The lunar year a tally counts with under a stored value (checked as above): the fixed year for
// an empty value, the year itself, or for "自动" the lunar year of the clock's date; a clock
// outside the lunar table gives the fixed year.
int zodiacYearInForce(std::string_view stored, const Clock& clock);

// "2026 马年", GBK.
Text zodiacYearCaption(int year);

struct ZodiacYearChoice {
    Text caption; // as the drop-down shows it, GBK
    Text value; // as 生肖年份 stores it, GBK
};

// The entries of the drop-down, in order: "默认（2024 龙年）" (value empty), "自动（按农历新年）"
// (value "自动"), then "2020 鼠年" to "2040 猴年" (value the year). A valid stored year outside
// 2020-2040 gets an entry of its own in year order, so that showing and saving the page keeps it.
std::vector<ZodiacYearChoice> zodiacYearChoices(std::string_view stored = {});

// The index of the entry that shows a stored value; an empty or invalid value shows the default
// entry 0.
std::size_t zodiacYearChoiceIndex(const std::vector<ZodiacYearChoice>& choices, std::string_view stored);

} // namespace lorvane
