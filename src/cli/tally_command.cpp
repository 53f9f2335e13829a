#include "cli/tally_command.h"

#include "settings/settings_store.h"
#include "tally/tally_engine.h"
#include "text/gbk.h"

#include <cerrno>
#include <cstring>

namespace lorvane {

namespace {

// The tool speaks UTF-8 on both streams; messages go out as "<title>：<text>", one a line.
class StreamPrompter : public Prompter {
public:
    explicit StreamPrompter(std::FILE* err)
        : m_err(err)
    {
    }

    MessageAnswer message(MessageIcon, const Text& title, const Text& text, MessageButtons buttons) override
    {
        std::fprintf(m_err, "%s：%s\n", gbkToUtf8(title).c_str(), gbkToUtf8(text).c_str());
        return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }

private:
    std::FILE* m_err;
};

bool readAll(std::FILE* file, std::string& content)
{
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, n);
    return !std::ferror(file);
}

bool readFile(const std::string& path, std::string& content, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    const bool ok = readAll(file, content);
    if (!ok)
        error = std::strerror(errno);
    std::fclose(file);
    return ok;
}

// Board lines are "NN=text" in UTF-8, as this tool prints them; any other line (the total line
// included) is not an entry and is passed over, so the output of one run can seed the next.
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

int usageError(std::FILE* err, const std::string& message)
{
    std::fprintf(err, "lorvane tally: %s\n\n%s", message.c_str(), usageText());
    return 2;
}

} // namespace

const char* usageText()
{
    return "Usage: lorvane tally [OPTIONS] [FILE|-]\n"
           "\n"
           "Tallies a slip onto the board of 49 amounts, as the window's 统计 button does, and\n"
           "prints the board. The slip is read from FILE, or from standard input when FILE is\n"
           "'-' or absent.\n"
           "\n"
           "Options:\n"
           "  --keywords TEXT           amount keywords separated by '.' that may stand between\n"
           "                            各 and the amount (default: 号.数.码.买.下.压)\n"
           "  --filter-brackets 真|假    drop remarks in brackets before counting (default: 真)\n"
           "  --board FILE              start from this board instead of an empty one: lines\n"
           "                            NN=text in UTF-8 as printed below; a missing line is an\n"
           "                            empty entry, other lines are ignored\n"
           "  --input-encoding utf-8|gbk\n"
           "                            how the slip's bytes are encoded (default: utf-8; gbk\n"
           "                            takes them as they are)\n"
           "  -h, --help                show this text\n"
           "\n"
           "Output (UTF-8, LF line ends): the 49 lines 01=<entry> .. 49=<entry> (an untouched\n"
           "entry stays empty), then 合计：<total>. Every message the tally shows goes to standard\n"
           "error as one line <title>：<text>, in the order shown.\n"
           "\n"
           "Exit status: 0 after a tally, 1 when a file cannot be read, 2 for bad arguments.\n"
           "\n"
           "Example:\n"
           "  echo '龙马各88，18=99发财' | lorvane tally\n"
           "  lorvane tally --filter-brackets 假 --board before.txt slip.txt > after.txt\n";
}

int runTallyCommand(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err)
{
    std::string keywords = gbkToUtf8(defaultKeywords());
    std::string filter = "真";
    std::string boardPath;
    std::string encoding = "utf-8";
    std::string slipPath;
    bool haveSlipPath = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(usageText(), out);
            return 0;
        }
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            const std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                hasValue = true;
            }
            if (name != "--keywords" && name != "--filter-brackets" && name != "--board"
                && name != "--input-encoding")
                return usageError(err, "unknown option '" + name + "'");
            if (!hasValue) {
                if (i + 1 >= args.size())
                    return usageError(err, "option '" + name + "' needs a value");
                value = args[++i];
            }
            if (name == "--keywords") {
                keywords = value;
            } else if (name == "--filter-brackets") {
                if (value != "真" && value != "假")
                    return usageError(err, "--filter-brackets takes 真 or 假, not '" + value + "'");
                filter = value;
            } else if (name == "--board") {
                boardPath = value;
            } else {
                if (value != "utf-8" && value != "gbk")
                    return usageError(err, "--input-encoding takes utf-8 or gbk, not '" + value + "'");
                encoding = value;
            }
            continue;
        }
        if (haveSlipPath)
            return usageError(err, "more than one slip file given ('" + slipPath + "' and '" + arg + "')");
        if (arg.size() > 1 && arg[0] == '-')
            return usageError(err, "unknown option '" + arg + "'");
        slipPath = arg;
        haveSlipPath = true;
    }

    BetLedger ledger;
    if (!boardPath.empty()) {
        std::string content, error;
        if (!readFile(boardPath, content, error)) {
            std::fprintf(
                err, "lorvane tally: cannot read board file '%s': %s\n", boardPath.c_str(), error.c_str());
            return 1;
        }
        ledger = parseBoard(content);
    }

    std::string slip;
    if (!haveSlipPath || slipPath == "-") {
        if (!readAll(in, slip)) {
            std::fprintf(err, "lorvane tally: cannot read the slip from standard input\n");
            return 1;
        }
    } else {
        std::string error;
        if (!readFile(slipPath, slip, error)) {
            std::fprintf(
                err, "lorvane tally: cannot read slip file '%s': %s\n", slipPath.c_str(), error.c_str());
            return 1;
        }
    }
    if (encoding == "utf-8")
        slip = utf8ToGbk(slip);

    StreamPrompter prompter(err);
    TallyEngine engine(prompter);
    engine.run(slip, utf8ToGbk(keywords), filter == "真", ledger);

    std::string board;
    for (int n = 1; n <= BetLedger::Size; ++n)
        board += gbkToUtf8(twoDigit(n) + "=" + ledger.entry(n)) + "\n";
    board += "合计：" + integerToText(ledger.total()) + "\n";
    std::fwrite(board.data(), 1, board.size(), out);
    std::fflush(out);
    return 0;
}

} // namespace lorvane
