#pragma once

// The one shape every command returns: the value it produced (nothing when it did not happen) and
// the reports to show, in order. A command that refuses or fails leaves its value empty and says
// why in its reports; a command that happened may still carry reports (a success notice, a
// warning about what it passed over).

#include "interaction/notice.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace lorvane {

// The value of a command that produces nothing but its having happened.
struct Done {
    bool operator==(const Done&) const = default;
};

template <class T>
class Outcome {
    static_assert(!std::is_reference_v<T>);

public:
    // NOLINTBEGIN(google-explicit-constructor): a value or a report is an outcome of its own
    Outcome(T value)
        : m_value(std::move(value))
    {
    }
    Outcome(Report failure) { m_reports.push_back(std::move(failure)); }
    Outcome(const Notice& failure) { m_reports.emplace_back(failure); }
    // NOLINTEND(google-explicit-constructor)

    // Refused or failed, with every reason.
    static Outcome failed(Reports reasons)
    {
        Outcome outcome;
        outcome.m_reports = std::move(reasons);
        return outcome;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    T& value() & { return *m_value; }
    const T& value() const& { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }
    T& operator*() & { return *m_value; }
    const T& operator*() const& { return *m_value; }

    const Reports& reports() const { return m_reports; }
    Reports& reports() { return m_reports; }
    Outcome& report(Report r)
    {
        m_reports.push_back(std::move(r));
        return *this;
    }
    // Whether any report is this notice.
    bool has(const Notice& notice) const
    {
        for (const Report& r : m_reports)
            if (r.is(notice))
                return true;
        return false;
    }

private:
    Outcome() = default;

    std::optional<T> m_value;
    Reports m_reports;
};

// Done, or the reason it was not.
using Status = Outcome<Done>;

} // namespace lorvane
