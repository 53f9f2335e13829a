#pragma once

#include "text/gbk.h"

#include <random>
#include <string>

namespace lorvane::bench {

// A chat slip as customers send them: each-format bets on category words and number lists,
// pair bets, keywords, remarks in brackets and chatter, in GBK with CR LF line ends.
inline std::string realisticSlip(std::size_t bytes, unsigned seed = 20240210)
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
    std::string slip;
    while (slip.size() < bytes) {
        std::string line;
        switch (random() % 6) {
        case 0:
        case 1:
            line = std::string(pick(words)) + pick(words) + pick(keywords)
                + std::to_string(10 + random() % 200) + "，";
            break;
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

} // namespace lorvane::bench
