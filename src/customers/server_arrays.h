#pragma once

// Many rows in one statement on the server: each column's values travel as one array parameter in
// PostgreSQL's text form ("{1,2,3}"), which the statement turns back into rows with
// unnest($1::bigint[], $2::text[], ...). The values stay parameters, never text of the statement.
// Bytes go as hex digits, read back with decode(..., 'hex'), so any GBK name arrives byte for byte.

#include "customers/pq.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lorvane::pq {

class ArrayParam {
public:
    explicit ArrayParam(std::size_t expected = 0);

    void add(std::int64_t number);
    // Hex digits, for a bytea column (decode(value, 'hex')).
    void addBytes(std::string_view bytes);
    // A text value (ASCII: a time, a token), quoted.
    void addText(std::string_view text);

    // The finished array for a text parameter, cast in the statement to the array type it holds.
    Param take();

private:
    void next();

    std::string m_text;
};

} // namespace lorvane::pq
