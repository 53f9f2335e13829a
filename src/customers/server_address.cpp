/*
 * Turns a connection address into a list of keywords and values, applies the program's connection
 * defaults to it, and writes it back as quoted text for libpq plus a description without the
 * password. readServerAddress picks one of two parsers by the scheme; both store through
 * ServerAddress::set, so a keyword given twice keeps its last value. A text that cannot be read
 * yields a fixed reason and no address, so the caller has to look at `address` before passing it
 * to holdAddress. holdAddress works on its own copy: it judges the hosts, fills in what is absent,
 * takes out the program's own keyword, and only then produces the text. Nothing is kept between
 * calls.
 */
#include "customers/server_address.h"

#include <algorithm>

namespace lorvane {

namespace {

// A fixed list rather than std::isspace, whose answer depends on the locale and which is undefined
// for a negative char, such as a UTF-8 byte where char is signed.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Returns -1 for anything but a hex digit; `decoded` uses the same -1 for a digit cut off by the
// end of the text.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A URI's part with its %XX written out; nothing (and `fault` set) when a % is no escape.
std::optional<std::string> decoded(std::string_view part, std::string& fault)
{
    std::string out;
    out.reserve(part.size());
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] != '%') {
            out += part[i];
            continue;
        }
        const int high = i + 1 < part.size() ? hexValue(part[i + 1]) : -1;
        const int low = i + 2 < part.size() ? hexValue(part[i + 2]) : -1;
        if (high < 0 || low < 0) {
            fault = "地址中的“%”后面不是两位十六进制数字";
            return std::nullopt;
        }
        // A zero byte would end the text early for libpq, which takes C strings, so what followed
        // it would be lost.
        if (high == 0 && low == 0) {
            fault = "地址中含有 %00";
            return std::nullopt;
        }
        // "%41" gives 4 * 16 + 1 = 65, "A". The extra step of 2 skips the digits and the loop's
        // own ++i the "%". The result is not scanned again, so "%2541" stays "%41".
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// libpq's "key=value" text: values bare up to a blank, or in single quotes; a backslash takes the
// next character as it is.
ReadAddress readKeyValues(std::string_view text)
{
    ServerAddress address;
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        if (i == text.size())
            break;
        std::string keyword;
        while (i < text.size() && text[i] != '=' && !isBlank(text[i]))
            keyword += text[i++];
        while (i < text.size() && isBlank(text[i]))
            ++i;
        if (i == text.size() || text[i] != '=')
            return {std::nullopt, "连接参数缺少“=”"};
        ++i;
        // Blanks after "=" are skipped too, so in "password= user=x" the password is "user=x". An
        // empty value has to be written ''.
        while (i < text.size() && isBlank(text[i]))
            ++i;
        std::string value;
        if (i < text.size() && text[i] == '\'') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                // Tested before the closing quote, so that \' stays inside the value. A backslash
                // as the very last character is taken literally here, and the text is then refused
                // as unclosed.
                if (text[i] == '\\' && i + 1 < text.size()) {
                    value += text[i + 1];
                    i += 2;
                } else if (text[i] == '\'') {
                    ++i;
                    closed = true;
                    break;
                } else {
                    value += text[i++];
                }
            }
            if (!closed)
                return {std::nullopt, "连接参数的引号没有结束"};
        } else {
            while (i < text.size() && !isBlank(text[i])) {
                if (text[i] == '\\' && i + 1 < text.size())
                    ++i;
                value += text[i++];
            }
        }
        if (keyword.empty())
            return {std::nullopt, "连接参数缺少名称"};
        address.set(keyword, std::move(value));
    }
    return {std::move(address), {}};
}

// postgresql://[user[:password]@][host[:port][,...]][/dbname][?name=value&...], as libpq reads it.
ReadAddress readUri(std::string_view uri, std::size_t prefix)
{
    ServerAddress address;
    std::string fault;
    std::string_view rest = uri.substr(prefix);
    const auto put = [&](std::string_view keyword, std::string_view part) {
        std::optional<std::string> value = decoded(part, fault);
        if (!value)
            return false;
        address.set(keyword, std::move(*value));
        return true;
    };

    // The authority is cut off before anything is decoded, so a "/" or "?" inside a password has
    // to arrive as %2F or %3F. In "u:p@h:5432/db?x=1" it is "u:p@h:5432".
    const std::size_t authorityEnd = std::min(rest.find_first_of("/?"), rest.size());
    std::string_view authority = rest.substr(0, authorityEnd);
    rest.remove_prefix(authorityEnd);
    if (const std::size_t at = authority.find('@'); at != std::string_view::npos) {
        const std::string_view user = authority.substr(0, at);
        // The first colon divides, so a password may hold further colons. Without one, `colon` is
        // npos and substr takes the whole part as the user.
        const std::size_t colon = user.find(':');
        if (!user.substr(0, colon).empty() && !put("user", user.substr(0, colon)))
            return {std::nullopt, fault};
        if (colon != std::string_view::npos && !put("password", user.substr(colon + 1)))
            return {std::nullopt, fault};
        authority.remove_prefix(at + 1);
    }

    std::string hosts;
    std::string ports;
    bool anyHost = false;
    bool anyPort = false;
    bool first = true;
    while (!authority.empty() || first) {
        std::string_view host;
        if (!authority.empty() && authority.front() == '[') {
            // Colons within the brackets belong to the address, so the port is looked for only
            // after "]". The brackets are dropped: "[::1]:5432" gives host "::1" and port "5432".
            const std::size_t close = authority.find(']');
            if (close == std::string_view::npos || close == 1)
                return {std::nullopt, "地址中的 IPv6 地址不完整"};
            host = authority.substr(1, close - 1);
            authority.remove_prefix(close + 1);
            if (!authority.empty() && authority.front() != ':' && authority.front() != ',')
                return {std::nullopt, "地址中的 IPv6 地址不完整"};
        } else {
            const std::size_t end = std::min(authority.find_first_of(":,"), authority.size());
            host = authority.substr(0, end);
            authority.remove_prefix(end);
        }
        std::string_view port;
        if (!authority.empty() && authority.front() == ':') {
            authority.remove_prefix(1);
            const std::size_t end = std::min(authority.find(','), authority.size());
            port = authority.substr(0, end);
            authority.remove_prefix(end);
        }
        // Decoding comes after the splitting, so that a socket folder can be given as a host:
        // "%2Frun%2Fpg" becomes "/run/pg" without its slashes ending the authority.
        std::optional<std::string> hostText = decoded(host, fault);
        std::optional<std::string> portText = hostText ? decoded(port, fault) : std::nullopt;
        if (!hostText || !portText)
            return {std::nullopt, fault};
        hosts += (first ? "" : ",") + *hostText;
        // An empty port keeps its place, because libpq pairs the two lists by position: "a:1,b"
        // gives host "a,b" and port "1,".
        ports += (first ? "" : ",") + *portText;
        anyHost = anyHost || !hostText->empty();
        anyPort = anyPort || !portText->empty();
        first = false;
        if (authority.empty())
            break;
        authority.remove_prefix(1); // the comma
        if (authority.empty())
            return {std::nullopt, "地址中的主机列表以逗号结尾"};
    }
    // A host list with nothing in it is left unset, so libpq's default applies and hosts() comes
    // back empty.
    if (anyHost)
        address.set("host", hosts);
    if (anyPort)
        address.set("port", ports);

    if (!rest.empty() && rest.front() == '/') {
        rest.remove_prefix(1);
        const std::size_t end = std::min(rest.find('?'), rest.size());
        if (end > 0 && !put("dbname", rest.substr(0, end)))
            return {std::nullopt, fault};
        rest.remove_prefix(end);
    }
    if (!rest.empty() && rest.front() == '?') {
        rest.remove_prefix(1);
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find('&'), rest.size());
            const std::string_view pair = rest.substr(0, end);
            rest.remove_prefix(end == rest.size() ? end : end + 1);
            if (pair.empty())
                continue;
            const std::size_t equals = pair.find('=');
            // A second "=" is refused; inside a value it has to be written %3D.
            if (equals == std::string_view::npos || pair.find('=', equals + 1) != std::string_view::npos)
                return {std::nullopt, "地址中的参数不是“名称=值”"};
            std::optional<std::string> name = decoded(pair.substr(0, equals), fault);
            std::optional<std::string> value = name ? decoded(pair.substr(equals + 1), fault) : std::nullopt;
            if (!name || !value)
                return {std::nullopt, fault};
            // libpq's own spelling of the JDBC form.
            if (*name == "ssl" && *value == "true")
                address.set("sslmode", "require");
            else
                address.set(*name, std::move(*value));
        }
    }
    return {std::move(address), {}};
}

bool isSocketFolder(std::string_view host)
{
    return !host.empty() && (host.front() == '/' || host.front() == '@');
}

// The sslmodes that check who the server is and keep the link private.
bool checksTheServer(std::string_view sslmode)
{
    // verify-ca does not count, since it checks the certificate's issuer but not that the name in
    // it is the host's. The comparison is exact, so any other spelling counts as weaker.
    return sslmode == "verify-full";
}

} // namespace

// A keyword given with an empty value returns an empty string, not nullopt; holdAddress treats the
// two differently for most of its defaults.
std::optional<std::string> ServerAddress::value(std::string_view keyword) const
{
    for (auto it = m_values.rbegin(); it != m_values.rend(); ++it) {
        if (it->first == keyword)
            return it->second;
    }
    return std::nullopt;
}

void ServerAddress::set(std::string_view keyword, std::string value)
{
    for (auto& pair : m_values) {
        if (pair.first == keyword) {
            pair.second = std::move(value);
            return;
        }
    }
    m_values.emplace_back(std::string(keyword), std::move(value));
}

void ServerAddress::remove(std::string_view keyword)
{
    std::erase_if(m_values, [&](const auto& pair) { return pair.first == keyword; });
}

// Empty entries are kept: "a,,b" gives "a", "" and "b". Both keywords contribute, so a socket
// folder in "host" does not hide a network address in "hostaddr".
std::vector<std::string> ServerAddress::hosts() const
{
    std::vector<std::string> list;
    for (const char* keyword : {"host", "hostaddr"}) {
        const std::optional<std::string> given = value(keyword);
        if (!given || given->empty())
            continue;
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = given->find(',', start);
            list.push_back(given->substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    return list;
}

bool ServerAddress::reachedOverNetwork() const
{
    // One network host is enough: "/run/pg,db1" counts as reached over a network, since libpq may
    // go on to the second.
    const std::vector<std::string> list = hosts();
    // An empty entry of a list is libpq's default host, which may be one elsewhere.
    return list.empty() || std::any_of(list.begin(), list.end(), [](const std::string& host) {
        return !isSocketFolder(host);
    });
}

std::string ServerAddress::conninfo() const
{
    std::string out;
    for (const auto& [keyword, value] : m_values) {
        if (!out.empty())
            out += ' ';
        out += keyword + "='";
        // A quote or backslash gets a backslash before it: the value a'b\c is written 'a\'b\\c',
        // which readKeyValues reads back unchanged.
        for (const char c : value) {
            if (c == '\'' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '\'';
    }
    return out;
}

std::string ServerAddress::description() const
{
    std::string where = "postgresql://";
    const std::string user = value("user").value_or("");
    std::string host = value("host").value_or("");
    if (host.empty())
        host = value("hostaddr").value_or("");
    // With no host given, the service name stands in its place, as the service's entry may be what
    // supplies the host.
    if (host.empty() && value("service"))
        host = "service=" + *value("service");
    const std::string port = value("port").value_or("");
    const std::string database = value("dbname").value_or("");
    if (!user.empty())
        where += user + "@";
    where += host;
    if (!port.empty())
        where += ":" + port;
    if (!database.empty())
        where += "/" + database;
    return where;
}

ReadAddress readServerAddress(std::string_view conninfoOrUri)
{
    for (const std::string_view scheme : {"postgresql://", "postgres://"}) {
        if (conninfoOrUri.starts_with(scheme))
            return readUri(conninfoOrUri, scheme.size());
    }
    return readKeyValues(conninfoOrUri);
}

HeldAddress holdAddress(ServerAddress address)
{
    HeldAddress held;
    // Decided first, as it settles both branches below. An address with socket folders only gets
    // no sslmode, since libpq uses no SSL over a Unix socket.
    const bool network = address.reachedOverNetwork();
    if (const std::optional<std::string> sslmode = address.value("sslmode")) {
        if (network && !checksTheServer(*sslmode))
            held.lowered = *sslmode;
    } else if (network) {
        address.set("sslmode", "verify-full");
    }
    const std::optional<std::string> timeout = address.value("connect_timeout");
    // True for an empty value or one made of zeros and blanks alone, such as "0" or " 00"; libpq
    // would wait without limit on those.
    if (!timeout || timeout->empty() || timeout->find_first_not_of("0 ") == std::string::npos)
        address.set("connect_timeout", std::to_string(ConnectTimeoutSeconds));
    // A server whose machine went away is noticed within some ten seconds, not the system's hours.
    for (const auto& [keyword, value] : {std::pair<const char*, const char*>{"keepalives", "1"},
             {"keepalives_idle", "5"}, {"keepalives_interval", "2"}, {"keepalives_count", "3"},
             {"tcp_user_timeout", "10000"}, {"application_name", "Lorvane"}}) {
        // A value in the address wins, even an empty one. With the defaults, 5 seconds idle and 3
        // probes 2 seconds apart come to about 11 seconds; tcp_user_timeout, in milliseconds,
        // limits how long sent data may stay unacknowledged.
        if (!address.value(keyword))
            address.set(keyword, value);
    }
    if (const std::optional<std::string> answer = address.value("answer_timeout")) {
        const std::string digits = *answer;
        // Six digits at most keep the number under 1,000,000, so std::stoi cannot throw out of
        // range. "0", "1.5" or "-3" leave the default of 12 seconds.
        if (!digits.empty() && digits.size() <= 6 && digits.find_first_not_of("0123456789") == std::string::npos
            && std::stoi(digits) > 0)
            held.answerTimeout = std::chrono::seconds(std::stoi(digits));
        // Removed whether or not it was usable, and before conninfo() is called: libpq refuses a
        // connection text with a keyword it does not know.
        address.remove("answer_timeout");
    }
    held.conninfo = address.conninfo();
    held.description = address.description();
    return held;
}

} // namespace lorvane
