/*
 * Sums amount texts to a 32-bit whole number by two routes. One parses a short plain text straight
 * into an integer or declines it. The other puts the texts into a temp table, lets SQLite add them
 * and narrows the result with the helper that reads a SUM column.
 */
#include "customers/sqlite_sum.h"

#include "customers/whole_number.h"

namespace lorvane {

std::int32_t wholeSum(const sqlite::Statement& statement, int column)
{
    if (statement.isNull(column))
        return 0;
    // The unsigned step keeps the low 32 bits: 4294967301 comes back as 5.
    if (statement.isInteger(column))
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(statement.integer(column)));
    return truncateToInt32(statement.real(column));
}

std::optional<std::int64_t> plainAmount(std::string_view text)
{
    if (text.empty())
        return 0;
    const bool negative = text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 9)
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

std::int32_t sqliteSum(sqlite::Database& memory, const std::vector<std::optional<std::string_view>>& texts)
{
    // The temp table lives as long as the connection, so texts from an earlier call are deleted
    // first.
    memory.execute("CREATE TEMP TABLE IF NOT EXISTS amounts (x TEXT); DELETE FROM amounts");
    {
        sqlite::Statement insert(memory, "INSERT INTO amounts (x) VALUES (?1)");
        for (const std::optional<std::string_view>& text : texts) {
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            insert.reset();
            if (text)
                insert.bind(1, *text);
            else
                insert.bindNull(1);
            insert.run();
        }
    }
    sqlite::Statement sum(memory, "SELECT SUM(x) FROM amounts");
    return sum.step() ? wholeSum(sum, 0) : 0;
}

} // namespace lorvane
