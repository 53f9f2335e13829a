#pragma once

// Where a server book is, read by the program itself before libpq sees it: a "postgresql://" URI or
// libpq's "key=value ..." text. Reading it here first means that a text libpq would refuse never
// reaches a message whole (libpq quotes what it cannot read, password and all), that the rules of
// a connection are decided on what the text really says (every host of a host list, an explicit
// sslmode), and that libpq is handed only a "key='value'" text the program wrote.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lorvane {

class ServerAddress {
public:
    // The value of a keyword as given (the last one when given twice); nothing when absent.
    std::optional<std::string> value(std::string_view keyword) const;
    void set(std::string_view keyword, std::string value);
    void remove(std::string_view keyword);
    const std::vector<std::pair<std::string, std::string>>& values() const { return m_values; }

    // The hosts of the host list ("host" and "hostaddr", split at commas); empty when none is given.
    std::vector<std::string> hosts() const;
    // Whether some host is reached over a network: any host that is not a socket folder (a path
    // starting with "/" or "@"), and no host at all (libpq's default may be one).
    bool reachedOverNetwork() const;

    // libpq's "key='value' ..." text of every value, each quoted so that none can add a keyword.
    std::string conninfo() const;
    // "postgresql://user@host:port/db", never a password; parts not given are left out.
    std::string description() const;

private:
    std::vector<std::pair<std::string, std::string>> m_values;
};

// The address, or why it cannot be read: a short reason (UTF-8) that never quotes the text.
struct ReadAddress {
    std::optional<ServerAddress> address;
    std::string fault;
};
ReadAddress readServerAddress(std::string_view conninfoOrUri);

// How long a connection may take to be made, in seconds, when the address does not say.
inline constexpr int ConnectTimeoutSeconds = 5;
// How long the server may stay silent while the program waits for an answer, in seconds, when the
// address does not say: a little longer than the statement timeout the server book sets, so that a
// statement the server gives up on is said as the server says it, and only a server that says
// nothing at all is given up by the program. An address may say another with the program's own
// keyword `answer_timeout` (whole seconds; libpq never sees it).
inline constexpr int AnswerTimeoutSeconds = 12;

// The address as the program connects with it: a server reached over a network is checked
// (sslmode=verify-full) unless the address itself names an sslmode; a connection is given up after
// ConnectTimeoutSeconds when it says no other (an explicit 0, "for ever", counts as not saying);
// a link that went silent is found by TCP keepalives. `lowered` is the explicit sslmode when it
// is weaker than verify-full for a host reached over a network, for a warning. `answerTimeout` is
// the address's answer_timeout, or AnswerTimeoutSeconds when it says none (or 0, or no whole
// number of seconds).
struct HeldAddress {
    std::string conninfo;
    std::string description;
    std::optional<std::string> lowered;
    std::chrono::milliseconds answerTimeout{AnswerTimeoutSeconds * 1000};
};
HeldAddress holdAddress(ServerAddress address);

} // namespace lorvane
