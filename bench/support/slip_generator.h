#pragma once

#include "text/gbk.h"

#include <random>
#include <string>
#include <string_view>

namespace lorvane::bench {

// A chat slip as customers send them: each-format bets on category words and number lists,
// pair bets, keywords, remarks in brackets and chatter, in GBK with CR LF line ends.
inline Text realisticSlip(std::size_t bytes, unsigned seed = 20240210)
{
    static const char* words[] = {"龙", "马", "鼠", "牛", "虎", "兔", "蛇", "羊", "猴", "鸡", "狗", "猪",
        "红", "蓝", "绿", "红单", "绿双", "大单", "小双", "金", "木", "水", "火", "土", "1尾", "7尾", "0头",
        "3头", "5合", "11合", "合单", "大", "小", "单"};
    static const char* keywords[] = {"各", "各", "各号", "各数", "各 ", "各买", "各压"};
    static const char* chatter[]
        = {"老板好", "今天再来", "发财", "谢谢", "收到请回", "加油", "好运来", "ok", "一起发", "看看这期"};
    static const char* remarks[] = {"【老客户】", "（上期已结）", "(补)", "[改单]", "《急》", "（各80块）"};
    std::mt19937 random(seed);
    auto pick = [&](auto& list) { return list[random() % std::size(list)]; };
    Text slip;
    while (slip.size() < bytes) {
        std::string line;
        switch (random() % 6) {
        case 0:
        case 1: {
            // "绿双单" would be read as 绿双 and every odd number, which no customer means:
            // such a pair is written apart, as customers do.
            const std::string first = pick(words);
            const std::string second = pick(words);
            const bool readApart = first.size() > 3 && (second == "单" || second == "大" || second == "小");
            line = first + (readApart ? "、" : "") + second + pick(keywords) + std::to_string(10 + random() % 200)
                + "，";
            break;
        }
        case 2: {
            for (int i = 0, n = 2 + static_cast<int>(random() % 6); i < n; ++i) {
                const int number = 1 + static_cast<int>(random() % 49);
                line += (number < 10 ? "0" : "") + std::to_string(number) + (i + 1 < n ? "." : "");
            }
            line += std::string(pick(keywords)) + std::to_string(5 + random() % 100);
            break;
        }
        case 3:
            for (int i = 0, n = 2 + static_cast<int>(random() % 4); i < n; ++i) {
                const int number = 1 + static_cast<int>(random() % 49);
                line += (number < 10 ? "0" : "") + std::to_string(number) + "="
                    + std::to_string(10 + random() % 90) + " ";
            }
            break;
        case 4:
            line = std::string(pick(remarks)) + pick(chatter);
            break;
        default:
            line = pick(chatter);
            break;
        }
        slip += gbkText(line) + "\r\n";
    }
    return slip;
}

// The slip shapes that once cost time or memory out of proportion to their size, and two
// ordinary ones to compare with. Every shape is GBK and at least `bytes` long.
enum class SlipShape {
    EqualAmounts, // "NN各10，" on every line: one amount text repeated
    EachFive, // "各5" over and over, no line breaks
    RepeatedRemarks, // the same two remarks on every line around a bet
    RemarksTwice, // "(0)(0)(1)(1)(2)(2)…": many different remarks, each twice
    VariedAmounts, // the realistic slip above
    RandomBytes,
};

inline constexpr SlipShape AllSlipShapes[] = {SlipShape::EqualAmounts, SlipShape::EachFive,
    SlipShape::RepeatedRemarks, SlipShape::RemarksTwice, SlipShape::VariedAmounts, SlipShape::RandomBytes};

inline const char* slipShapeName(SlipShape shape)
{
    switch (shape) {
    case SlipShape::EqualAmounts:
        return "equal-amounts";
    case SlipShape::EachFive:
        return "each5";
    case SlipShape::RepeatedRemarks:
        return "repeated-remarks";
    case SlipShape::RemarksTwice:
        return "remarks-twice";
    case SlipShape::VariedAmounts:
        return "varied-amounts";
    case SlipShape::RandomBytes:
        return "random-bytes";
    }
    return "";
}

inline Text shapedSlip(SlipShape shape, std::size_t bytes, unsigned seed = 20240210)
{
    std::mt19937 random(seed);
    std::string slip;
    slip.reserve(bytes + 64);
    auto twoDigits = [](unsigned n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    switch (shape) {
    case SlipShape::EqualAmounts: {
        const std::string line = gbkText("各10，").bytes() + "\r\n";
        for (unsigned i = 0; slip.size() < bytes; ++i)
            slip += twoDigits(1 + i % 49) + line;
        break;
    }
    case SlipShape::EachFive: {
        const std::string each = gbkText("各5").bytes();
        while (slip.size() < bytes)
            slip += each;
        break;
    }
    case SlipShape::RepeatedRemarks: {
        const std::string open = gbkText("【老客户】").bytes();
        const std::string each = gbkText("各").bytes();
        const std::string close = gbkText("，（上期已结）").bytes() + "\r\n";
        while (slip.size() < bytes)
            slip += open + twoDigits(1 + random() % 49) + "." + twoDigits(1 + random() % 49) + each
                + std::to_string(5 + random() % 200) + close;
        break;
    }
    case SlipShape::RemarksTwice:
        for (unsigned i = 0; slip.size() < bytes; ++i) {
            const std::string remark = "(" + std::to_string(i) + ")";
            slip += remark + remark;
        }
        break;
    case SlipShape::VariedAmounts:
        return realisticSlip(bytes, seed);
    case SlipShape::RandomBytes:
        while (slip.size() < bytes)
            slip.push_back(static_cast<char>(random()));
        break;
    }
    // Built as bytes: every piece above is GBK or ASCII.
    return Text(std::move(slip));
}

} // namespace lorvane::bench
