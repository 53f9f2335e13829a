#pragma once

#include "customers/book_store.h"
#include "text/gbk.h"

#include <random>

namespace lorvane::bench {

// A book of `customers` named 客户1 … with an amount of 1 to 500 on every number, their totals and a
// usual slip, the same for the same seed.
inline BookImage customersWithFigures(int customers, unsigned seed)
{
    BookImage image;
    std::mt19937 random(seed);
    const Text customer = gbkText("客户");
    const Text slip = gbkText("龙马各88，18=99发财\r\n01=58 02=68发03=88财");
    for (int c = 1; c <= customers; ++c) {
        CustomerRecord row{customer + integerToText(c), {}, {}, slip};
        long total = 0;
        for (auto& amount : row.amounts) {
            const int value = static_cast<int>(random() % 500) + 1;
            total += value;
            amount = integerToText(value);
        }
        row.total = integerToText(total);
        image.rows.push_back(std::move(row));
    }
    return image;
}

} // namespace lorvane::bench
