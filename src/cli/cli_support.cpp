#include "cli/cli_support.h"

#include "platform/files.h"
#include "text/gbk.h"

#include <cerrno>
#include <cstring>

namespace lorvane::cli {

MessageAnswer StreamPrompter::message(MessageIcon, const Text& title, const Text& text, MessageButtons buttons)
{
    std::fprintf(m_err, "%s：%s\n", gbkToUtf8(title).c_str(), gbkToUtf8(text).c_str());
    return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

std::size_t StreamPrompter::choose(
    MessageIcon, const Text& title, const Text& text, const TextList&, std::size_t defaultButton, std::size_t)
{
    std::fprintf(m_err, "%s：%s\n", gbkToUtf8(title).c_str(), gbkToUtf8(text).c_str());
    return defaultButton;
}

BetLedger parseBoard(const std::string& content)
{
    BetLedger ledger;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t end = content.find('\n', pos);
        if (end == std::string::npos)
            end = content.size();
        std::string_view line(content.data() + pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() < 3 || line[2] != '=' || line[0] < '0' || line[0] > '9' || line[1] < '0'
            || line[1] > '9')
            continue;
        const int number = (line[0] - '0') * 10 + (line[1] - '0');
        if (number >= 1 && number <= BetLedger::Size)
            ledger.setEntry(number, utf8ToGbk(line.substr(3)));
    }
    return ledger;
}

std::string boardText(const BetLedger& ledger)
{
    std::string board;
    for (int n = 1; n <= BetLedger::Size; ++n)
        board += gbkToUtf8(twoDigit(n) + "=" + ledger.entry(n)) + "\n";
    board += "合计：" + gbkToUtf8(integerToText(ledger.total())) + "\n";
    return board;
}

namespace {

bool readStream(std::FILE* file, std::string& content)
{
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, n);
    return !std::ferror(file);
}

} // namespace

std::optional<std::string> readInput(
    const std::string& path, std::FILE* in, std::FILE* err, const char* command, const char* what)
{
    if (path.empty() || path == "-") {
        std::string content;
        if (readStream(in, content))
            return content;
        std::fprintf(err, "lorvane %s: cannot read the %s from standard input\n", command, what);
        return std::nullopt;
    }
    std::optional<std::string> content = readFileBytes(path);
    if (!content)
        std::fprintf(err, "lorvane %s: cannot read %s file '%s': %s\n", command, what, path.c_str(),
            std::strerror(errno));
    return content;
}

std::optional<LongOption> longOption(const std::string& arg)
{
    if (arg.rfind("--", 0) != 0 || arg.size() <= 2)
        return std::nullopt;
    const std::size_t eq = arg.find('=');
    if (eq == std::string::npos)
        return LongOption{arg, std::nullopt};
    return LongOption{arg.substr(0, eq), arg.substr(eq + 1)};
}

std::optional<std::string> optionValue(
    const LongOption& option, const std::vector<std::string>& args, std::size_t& i)
{
    if (option.value)
        return option.value;
    if (i + 1 >= args.size())
        return std::nullopt;
    return args[++i];
}

namespace {

int outputLost(std::FILE* err, const char* command, int error)
{
    std::fprintf(err, "lorvane%s%s: cannot write to standard output: %s\n", *command ? " " : "", command,
        std::strerror(error));
    return 1;
}

} // namespace

int writeResult(std::FILE* out, std::FILE* err, const char* command, const std::string& text)
{
    errno = 0;
    // The error is kept before anything else can touch errno; a stream that failed earlier and
    // set no errno of its own still counts as lost.
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0
        || std::ferror(out))
        return outputLost(err, command, errno != 0 ? errno : EIO);
    return 0;
}

int closeStandardOutput(int code, const char* command)
{
    errno = 0;
    if (std::fclose(stdout) != 0 && code == 0)
        return outputLost(stderr, command, errno != 0 ? errno : EIO);
    return code;
}

std::string oneLine(std::string_view gbk)
{
    const std::string utf8 = gbkToUtf8(gbk);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' || utf8[i] == '\n') {
            if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
            out += "⏎";
        } else {
            out += utf8[i];
        }
    }
    return out;
}

} // namespace lorvane::cli
