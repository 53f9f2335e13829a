#pragma once

// Whose figures the board holds. The board is saved only to the customer it was loaded from, so a
// board that failed to load, or that shows the whole book, can never be written over a customer.

#include "text/text.h"

#include <utility>

namespace lorvane {

class BoardOwner {
public:
    enum class Kind {
        Nobody, // nothing loaded, or a load that failed: never saved
        Total, // the total slip, a view of the whole book: never saved
        Customer, // one customer's stored figures: saved back to that customer
    };

    static BoardOwner nobody() { return BoardOwner(Kind::Nobody, {}); }
    static BoardOwner total() { return BoardOwner(Kind::Total, {}); }
    static BoardOwner customer(Text name) { return BoardOwner(Kind::Customer, std::move(name)); }

    Kind kind() const { return m_kind; }
    bool isCustomer() const { return m_kind == Kind::Customer; }
    bool isTotal() const { return m_kind == Kind::Total; }
    // The customer's name (GBK); empty for the total and for nobody.
    const Text& name() const { return m_name; }

    bool operator==(const BoardOwner&) const = default;

private:
    BoardOwner(Kind kind, Text name)
        : m_kind(kind)
        , m_name(std::move(name))
    {
    }

    Kind m_kind;
    Text m_name;
};

} // namespace lorvane
