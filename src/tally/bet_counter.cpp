#include "tally/bet_counter.h"

#include "tally/tally_words.h"

namespace lorvane {

namespace {

// A character as one number: a one-byte character is its byte, a two-byte character carries a
// bit above every byte, so the two kinds never compare equal.
constexpr std::uint32_t TwoByte = 0x10000;

std::uint32_t codeOf(const Text& word)
{
    return TwoByte | static_cast<unsigned char>(word[0]) << 8 | static_cast<unsigned char>(word[1]);
}

bool isDigit(std::uint32_t c)
{
    return c >= '0' && c <= '9';
}

} // namespace

void BetCounter::Sums::add(std::uint64_t times, std::int32_t amount)
{
    touched = true;
    // Only the low 32 bits of the sum matter, and those of the product are those of the factors.
    total += static_cast<std::uint32_t>(times) * static_cast<std::uint32_t>(amount);
    last = amount;
}

void BetCounter::Amount::start(bool minus)
{
    negative = minus;
    value = 0;
    significantDigits = 0;
}

// Leading zeros do not count towards the ten digits a 32-bit amount can have.
void BetCounter::Amount::digit(int d)
{
    if (significantDigits == 0 && d == 0)
        return;
    if (significantDigits < 11)
        ++significantDigits;
    if (significantDigits <= 10)
        value = value * 10 + static_cast<std::uint64_t>(d);
}

bool BetCounter::Amount::fits() const
{
    return significantDigits <= 10 && value <= (negative ? 2147483648ULL : 2147483647ULL);
}

std::int32_t BetCounter::Amount::toInt() const
{
    const auto magnitude = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
}

BetCounter::BetCounter(PairBets pairBets, Listener* listener)
    : m_countPairs(pairBets == PairBets::Counted)
    , m_listener(listener)
    , m_eachCode(codeOf(eachKeyword()))
    , m_markCode(codeOf(amountMark()))
{
    m_countedNumbers.reserve(BetLedger::Size);
}

void BetCounter::feed(std::string_view text, std::size_t at)
{
    std::size_t pos = 0;
    if (m_lead >= 0 && !text.empty()) {
        character(TwoByte | static_cast<std::uint32_t>(m_lead) << 8 | static_cast<unsigned char>(text[0]),
            m_leadAt);
        m_lead = -1;
        pos = 1;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    while (pos < size) {
        if (quiet()) {
            pos = skipQuiet(data, pos, size);
            if (pos == size)
                break;
        }
        const unsigned char c = data[pos];
        if (c < 0x80) {
            character(c, at + pos);
            ++pos;
        } else if (pos + 1 < size) {
            character(TwoByte | static_cast<std::uint32_t>(c) << 8 | data[pos + 1], at + pos);
            pos += 2;
        } else {
            m_lead = c;
            m_leadAt = at + pos;
            ++pos;
        }
    }
}

// Nothing is held back for a pair bet and the each pass waits for no digit or minus: a character
// other than a digit, a line break, a minus, 各 or 元 then changes nothing, and chatter, names and
// remarks are passed over without being read one by one.
bool BetCounter::quiet() const
{
    if (m_pendingCount != 0 || m_inPair)
        return false;
    if (!m_seenEach)
        return m_previousDigit < 0 && !m_previousNumberCounted;
    return m_amountState == AmountState::Done || (m_amountState == AmountState::Seeking && !m_previousMinus);
}

std::size_t BetCounter::skipQuiet(const unsigned char* data, std::size_t pos, std::size_t size) const
{
    while (pos < size) {
        const unsigned char c = data[pos];
        if (c < 0x80) {
            if ((c >= '0' && c <= '9') || c == '\n' || c == '-')
                return pos;
            ++pos;
            continue;
        }
        // A lead byte at the end of the piece waits for its second byte.
        if (pos + 1 == size)
            return pos;
        const std::uint32_t code = TwoByte | static_cast<std::uint32_t>(c) << 8 | data[pos + 1];
        if (code == m_eachCode || code == m_markCode)
            return pos;
        pos += 2;
    }
    return pos;
}

void BetCounter::feedNumbers(const std::vector<int>& numbers, std::size_t wordAt, std::size_t wordLength)
{
    // The leading blank ends any pair bet or amount in progress; none can start inside the list,
    // where every two digits are followed by a blank.
    character(' ', wordAt);
    if (numbers.empty())
        return;
    if (!m_seenEach) {
        if (m_firstNumberAt == Nowhere)
            m_firstNumberAt = wordAt;
        for (int n : numbers) {
            if (m_counts[static_cast<std::size_t>(n)]++ == 0)
                m_countedNumbers.push_back(n);
        }
    } else if (m_amountState == AmountState::Seeking) {
        // The first number of the list is the amount: two digits, no minus before them.
        m_amount.start(false);
        m_amount.digit(numbers.front() / 10);
        m_amount.digit(numbers.front() % 10);
        m_amountState = AmountState::Done;
        m_amountFirst = wordAt;
        m_amountLast = wordAt + (wordLength > 0 ? wordLength - 1 : 0);
        m_amountFromWord = true;
        m_amountApart = true;
    }
    m_previousDigit = -1;
    m_previousNumberCounted = false;
    m_previousMinus = false;
}

void BetCounter::finish()
{
    if (m_lead >= 0) {
        // A lead byte at the very end stands alone.
        character(static_cast<std::uint32_t>(m_lead), m_leadAt);
        m_lead = -1;
    }
    if (m_inPair)
        finishPair();
    for (int i = 0; i < m_pendingCount; ++i)
        eachCharacter(m_pending[static_cast<std::size_t>(i)], m_pendingAt[static_cast<std::size_t>(i)]);
    m_pendingCount = 0;
    // Whatever follows the last mark is no segment.
}

// The pair pattern matches at the first character where two digits, "=" and a digit follow; the
// characters held back are those that could still begin such a match. A character that cannot is
// passed on to the each pass, and the search moves one character on, as the regular expression
// does.
bool BetCounter::pendingCouldStartPair() const
{
    for (int i = 0; i < m_pendingCount; ++i) {
        const std::uint32_t c = m_pending[static_cast<std::size_t>(i)];
        if (i == 2 ? c != '=' : !isDigit(c))
            return false;
    }
    return true;
}

void BetCounter::character(std::uint32_t c, std::size_t at)
{
    if (!m_countPairs) {
        eachCharacter(c, at);
        return;
    }
    if (m_inPair) {
        if (isDigit(c)) {
            m_pairAmount.digit(static_cast<int>(c - '0'));
            m_pairLast = at;
            return;
        }
        finishPair();
    }
    // The usual cases first: a character that starts nothing goes straight on, and one that
    // carries on what is held back, short of a whole "\d\d=\d", is held back too.
    const bool carriesOn = m_pendingCount == 0 ? isDigit(c)
        : m_pendingCount == 1                  ? isDigit(c)
        : m_pendingCount == 2                  ? c == '='
                                               : false;
    if (carriesOn) {
        m_pending[static_cast<std::size_t>(m_pendingCount)] = c;
        m_pendingAt[static_cast<std::size_t>(m_pendingCount)] = at;
        ++m_pendingCount;
        return;
    }
    if (m_pendingCount == 0) {
        eachCharacter(c, at);
        return;
    }
    m_pending[static_cast<std::size_t>(m_pendingCount)] = c;
    m_pendingAt[static_cast<std::size_t>(m_pendingCount)] = at;
    ++m_pendingCount;
    while (!pendingCouldStartPair()) {
        eachCharacter(m_pending[0], m_pendingAt[0]);
        for (int i = 1; i < m_pendingCount; ++i) {
            m_pending[static_cast<std::size_t>(i - 1)] = m_pending[static_cast<std::size_t>(i)];
            m_pendingAt[static_cast<std::size_t>(i - 1)] = m_pendingAt[static_cast<std::size_t>(i)];
        }
        if (--m_pendingCount == 0)
            return;
    }
    if (m_pendingCount == 4) {
        m_inPair = true;
        m_pairFirst = m_pendingAt[0];
        m_pairLast = at;
        m_pairNumber = static_cast<int>((m_pending[0] - '0') * 10 + (m_pending[1] - '0'));
        m_pairAmount.start(false);
        m_pairAmount.digit(static_cast<int>(m_pending[3] - '0'));
        m_pendingCount = 0;
    }
}

void BetCounter::finishPair()
{
    m_inPair = false;
    const bool fits = m_pairAmount.fits();
    const bool onBoard = m_pairNumber >= 1 && m_pairNumber <= BetLedger::Size;
    if (!fits)
        ++m_badPairs;
    else if (onBoard)
        m_pairSums[static_cast<std::size_t>(m_pairNumber)].add(1, m_pairAmount.toInt());
    if (m_listener) {
        const AuditKind kind = !fits ? AuditKind::BadAmount : onBoard ? AuditKind::Pair : AuditKind::NoNumber;
        m_listener->read({kind, m_pairFirst, m_pairLast, fits, fits ? m_pairAmount.toInt() : 0,
            kind == AuditKind::Pair ? 1 : 0,
            kind == AuditKind::Pair ? std::uint64_t{1} << (m_pairNumber - 1) : 0});
    }
}

// One character of the text the each pass sees. Before the segment's first 各 the two-digit
// numbers are counted, each number not overlapping itself ("111" holds 11 once, "1111" twice);
// after it the first whole number is the amount, with a minus that stands right before it.
void BetCounter::eachCharacter(std::uint32_t c, std::size_t at)
{
    const std::uint32_t each = m_eachCode;
    if (c == m_markCode) {
        endSegment(at);
        return;
    }
    if (!m_seenEach) {
        if (c == each) {
            m_seenEach = true;
            m_eachAt = at;
            m_amountState = AmountState::Seeking;
            m_previousMinus = false;
            return;
        }
        if (!isDigit(c)) {
            if (c == '\n' && m_firstNumberAt != Nowhere)
                m_numbersAbove = true;
            m_previousDigit = -1;
            m_previousNumberCounted = false;
            return;
        }
        const int digit = static_cast<int>(c - '0');
        if (m_previousDigit >= 0) {
            const int n = m_previousDigit * 10 + digit;
            const bool overlapsItself = m_previousNumberCounted && m_previousNumber == n;
            m_previousNumberCounted = n >= 1 && n <= BetLedger::Size && !overlapsItself;
            m_previousNumber = n;
            if (m_previousNumberCounted) {
                if (m_counts[static_cast<std::size_t>(n)]++ == 0)
                    m_countedNumbers.push_back(n);
                if (m_firstNumberAt == Nowhere)
                    m_firstNumberAt = m_previousDigitAt;
            }
        }
        m_previousDigit = digit;
        m_previousDigitAt = at;
        return;
    }
    switch (m_amountState) {
    case AmountState::Seeking:
        if (isDigit(c)) {
            m_amount.start(m_previousMinus);
            m_amount.digit(static_cast<int>(c - '0'));
            m_amountState = AmountState::Digits;
            m_amountFirst = at;
            m_amountLast = at;
            // After the keywords are cut, an amount as written follows its 各 at once, or after
            // its minus.
            const std::size_t written = m_eachAt + eachKeyword().size() + (m_previousMinus ? 1 : 0);
            m_amountApart = at != written;
        } else {
            m_previousMinus = c == '-';
        }
        break;
    case AmountState::Digits:
        if (isDigit(c)) {
            m_amount.digit(static_cast<int>(c - '0'));
            m_amountLast = at;
        } else
            m_amountState = AmountState::Done;
        break;
    case AmountState::Done:
        break;
    }
}

void BetCounter::endSegment(std::size_t markAt)
{
    // A segment without 各 has no amount of its own and adds nothing.
    if (m_seenEach) {
        const bool found = m_amountState != AmountState::Seeking;
        const bool readable = found && m_amount.fits();
        const std::int32_t amount = readable ? m_amount.toInt() : 0;
        const bool bad = amount == 0;
        std::int64_t count = 0;
        for (int n : m_countedNumbers) {
            const std::uint64_t times = m_counts[static_cast<std::size_t>(n)];
            count += static_cast<std::int64_t>(times);
            if (!bad)
                m_eachSums[static_cast<std::size_t>(n)].add(times, amount);
        }
        if (bad)
            ++m_badSegments;
        if (m_listener) {
            const AuditKind kind = bad ? AuditKind::BadAmount
                : count > 0            ? AuditKind::Each
                                       : AuditKind::NoNumber;
            // Which numbers a category word stood for is what a bookmaker checks first.
            std::uint64_t numbers = 0;
            if (!bad) {
                for (int n : m_countedNumbers)
                    if (m_counts[static_cast<std::size_t>(n)] > 0 && n >= 1 && n <= BetLedger::Size)
                        numbers |= std::uint64_t{1} << (n - 1);
            }
            Record record{kind, m_firstNumberAt != Nowhere ? m_firstNumberAt : m_eachAt, markAt, readable, amount,
                bad ? 0 : count, numbers};
            record.eachAt = m_eachAt;
            record.amountFound = found;
            record.amountFirst = m_amountFirst;
            record.amountLast = m_amountLast;
            record.amountFromWord = found && m_amountFromWord;
            record.amountApart = found && m_amountApart;
            record.numbersAbove = m_numbersAbove;
            m_listener->read(record);
        }
    }
    m_firstNumberAt = Nowhere;
    for (int n : m_countedNumbers)
        m_counts[static_cast<std::size_t>(n)] = 0;
    m_countedNumbers.clear();
    m_seenEach = false;
    m_amountState = AmountState::Seeking;
    m_amountFromWord = false;
    m_amountApart = false;
    m_numbersAbove = false;
    m_previousMinus = false;
    m_previousDigit = -1;
    m_previousNumberCounted = false;
}

void BetCounter::applyTo(BetLedger& ledger) const
{
    for (int n = 1; n <= BetLedger::Size; ++n) {
        const Sums& pairs = m_pairSums[static_cast<std::size_t>(n)];
        const Sums& eachs = m_eachSums[static_cast<std::size_t>(n)];
        if (!pairs.touched && !eachs.touched)
            continue;
        const std::int32_t last = eachs.touched ? eachs.last : pairs.last;
        const std::uint32_t beforeLast = static_cast<std::uint32_t>(ledger.value(n)) + pairs.total + eachs.total
            - static_cast<std::uint32_t>(last);
        ledger.setEntry(n, integerToText(static_cast<std::int64_t>(static_cast<std::int32_t>(beforeLast)) + last));
    }
}

} // namespace lorvane
