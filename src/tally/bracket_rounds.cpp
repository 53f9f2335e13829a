#include "tally/tally_engine.h"

#include "tally/audit/slip_trace.h"
#include "tally/bracket_hash.h"
#include "text/gbk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

namespace lorvane {

// The bracket filter removes remarks one round at a time: take the first opening bracket and the
// first closing bracket after it, and delete that span wherever it stands in the text. Done as
// written, every round rewrites the whole text, and a slip of many remarks takes time with the
// square of its length. This computes the same text in one sweep with a few hash lookups per round.
//
// Cut the text at its closing brackets into blocks: a block is what stands between two closings.
// An opening bracket's span is the rest of its block and the closing after it. So the span text of
// a round occurs at a place exactly when a block ends, at an opening bracket, with the span
// without its closing; no two such places overlap, and replacing all occurrences removes exactly
// the blocks that end so at the start of the round. Removing one joins what is left of its block
// with the next block; joined blocks (a chain) act as one block from then on. Everything before the
// round's opening bracket holds no opening and is final.
//
// A block's endings at its opening brackets stay as they are while the block is still the end of
// its chain. Equal endings are linked in text order, and a span that lies in one block is that
// block's ending at its first opening bracket, so its other places are found along the link. A
// span can also reach back over a join into a chain's earlier blocks; that needs an opening
// bracket left in front of a join, which only nested or unclosed remarks leave. Only then are the
// endings put in a table by hash, and such chains in a second table under the hash of their
// ending at their last such bracket, which any span that matches them must end with. Every
// candidate is confirmed byte by byte before anything is removed.

namespace {

using namespace bracket_hash;

// The root of `b` in a union-find whose roots link to themselves, every link on the way then
// pointed straight at it. `none` stands for no block and is a root of its own.
template <typename Pos>
Pos findRoot(std::vector<Pos>& links, Pos b, Pos none)
{
    Pos root = b;
    while (root != none && links[root] != root)
        root = links[root];
    while (b != root)
        b = std::exchange(links[b], root);
    return root;
}

// Positions are kept in 32 bits when the text allows: the tables then take half the memory.
template <typename Pos>
class BracketRounds {
public:
    // `opens` and `closes`: where the brackets stand at character starts, in text order.
    BracketRounds(std::string_view text, std::string_view close, std::vector<Pos> opens, std::vector<Pos> closes)
        : m_text(text)
        , m_close(close)
        , m_opens(std::move(opens))
        , m_closes(std::move(closes))
    {
    }

    // Nothing when the text has no closing bracket after its first opening one. What is kept is
    // told to `rewrite` when there is one, and listed in `kept` as runs of the old text, in order.
    std::optional<Text> run(SlipTrace::Rewrite* rewrite, std::vector<std::pair<Pos, Pos>>& kept);

private:
    static constexpr Pos None = std::numeric_limits<Pos>::max();

    Pos blockCount() const { return static_cast<Pos>(m_closes.size() + 1); }
    Pos blockStart(Pos b) const { return b == 0 ? 0 : m_closes[b - 1] + static_cast<Pos>(m_close.size()); }
    Pos blockEnd(Pos b) const { return b + 1 < blockCount() ? m_closes[b] : static_cast<Pos>(m_text.size()); }
    Pos aliveEnd(Pos b) const { return blockStart(b) + m_length[b]; }
    Pos lastBlockOf(Pos head) const { return m_link[head]; }
    bool isHead(Pos b) const { return m_flags[b] & Head; }
    Pos blockOfOpening(Pos k) const
    {
        return static_cast<Pos>(std::upper_bound(m_closes.begin(), m_closes.end(), m_opens[k]) - m_closes.begin());
    }
    bool hasOpeningBefore(Pos b, Pos end) const
    {
        return m_firstOpening[b] < m_firstOpening[b + 1] && m_opens[m_firstOpening[b]] < end;
    }
    Pos openingAt(Pos at) const
    {
        return static_cast<Pos>(std::lower_bound(m_opens.begin(), m_opens.end(), at) - m_opens.begin());
    }

    template <typename Visit>
    void forEachEnding(Visit visit) const;
    void buildEndingGroups();
    void buildEndingTable();
    void matchBlockEndings(Pos spanOpening);
    void cutAndJoin();
    void shorten(Pos b, Pos length);

    // Chains that reach back over a join.
    void startReaching();
    Pos findPrevWithOpening(Pos b);
    Pos findNextNonEmpty(Pos b);
    Pos lastFrontOpening(Pos head);
    std::uint64_t hashToAliveEnd(Pos k, Pos b) const;
    Piece alivePiece(Pos b) const;
    Piece treeRange(Pos first, Pos last) const;
    void treeUpdate(Pos b);
    Pos treeFind(Pos first, Pos last, std::uint64_t offset, std::uint64_t& within) const;
    void rekey(Pos head);
    void matchReachingChains();
    bool confirm(Pos head, Pos b, Pos at);

    std::string_view m_text;
    std::string_view m_close;

    std::vector<Pos> m_opens; // opening brackets at character starts
    std::vector<Pos> m_closes; // closing brackets at character starts; block b ends at m_closes[b]
    std::vector<Pos> m_firstOpening; // per block, the index of its first opening bracket
    std::vector<Pos> m_length; // per block, how much of it is left: always a prefix

    // Equal endings of the blocks at their opening brackets, linked in text order: the next
    // opening bracket whose ending is the same text.
    std::vector<Pos> m_blockOfOpening;
    std::vector<Pos> m_nextSame;

    // Only for spans that are no block's ending (they reach over a join): the endings in buckets
    // of the top bits of their hash, about one a bucket, each with its low hash bits as a check.
    bool m_tableBuilt = false;
    // Each with the next ending at or after it that may still match: a union-find that skips
    // endings whose block can no longer end a span (kept in the entry, to be read with it).
    struct Ending {
        std::uint32_t check;
        Pos opening;
        Pos block;
        Pos nextLive;
    };
    std::vector<Ending> m_endings;
    std::vector<Pos> m_bucketStart;
    int m_bucketBits = 1;
    // Texts that differ in their last byte only have hashes that differ by a little: multiplied
    // by the golden ratio, every bit of the hash reaches the top bits that choose the bucket.
    std::size_t bucketOf(std::uint64_t hash) const
    {
        return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ULL) >> (64 - m_bucketBits));
    }

    // Chains: runs of blocks joined by removals, known by their first block, the head. The link
    // of a head is its chain's last block and the link of a last block is its head. OpenFront
    // marks a chain with an opening bracket left before its last block.
    enum Flag : std::uint8_t { Head = 1, OpenFront = 2 };
    std::vector<std::uint8_t> m_flags;
    std::vector<Pos> m_link;
    Pos m_consumed = 0; // blocks below this are behind the sweep

    // Only once some chain reaches back: per block the hash of the whole block, a segment tree
    // over what is left of the blocks, two union-finds over the blocks, and the table of the
    // chains' endings at their last opening bracket before a join.
    bool m_reaching = false;
    std::uint64_t m_inverseBase = 0;
    std::vector<std::uint64_t> m_suffix; // per opening bracket, the hash of its block's ending
    std::vector<std::uint64_t> m_full;
    std::vector<Piece> m_tree;
    std::size_t m_leaves = 0;
    std::vector<Pos> m_prevWithOpening; // nearest block at or before with an opening bracket left
    std::vector<Pos> m_nextNonEmpty; // nearest block at or after with text left
    std::vector<std::uint32_t> m_version; // per head, changed whenever the chain changes
    struct ChainEnding {
        Pos head;
        std::uint32_t version;
        std::uint64_t length;
    };
    std::unordered_map<std::uint64_t, std::vector<ChainEnding>> m_chainEndings;

    // The current round.
    Text m_span; // the span without its closing bracket
    std::vector<std::pair<Pos, std::uint64_t>> m_spanOpenings; // offset in the span, hash from there
    struct Cut {
        Pos head;
        Pos block;
        Pos at;
    };
    std::vector<Cut> m_cuts;
};

// Visits every opening bracket in a block with a closing bracket after it, with the hash of its
// ending, walking each block back from its end as far as its first opening.
template <typename Pos>
template <typename Visit>
void BracketRounds<Pos>::forEachEnding(Visit visit) const
{
    for (Pos b = 0; b + 1 < blockCount(); ++b) {
        Pos k = m_firstOpening[b + 1];
        std::uint64_t hash = 0;
        std::uint64_t power = 1;
        for (Pos pos = blockEnd(b); k > m_firstOpening[b];) {
            --pos;
            hash = addMod(hash, mulMod(byteValue(m_text[pos]), power));
            power = mulMod(power, Base);
            if (pos == m_opens[k - 1])
                visit(b, --k, hash);
        }
    }
}

// Groups the endings by sorting their hashes, in two steps that each write to a few places at a
// time: moving each ending straight to its place in a large table would miss the cache on nearly
// every one. Openings in the last block have no closing bracket after them and never end a span.
template <typename Pos>
void BracketRounds<Pos>::buildEndingGroups()
{
    const Pos entries = m_firstOpening[blockCount() - 1];
    m_blockOfOpening.resize(entries);
    for (Pos b = 0; b + 1 < blockCount(); ++b)
        for (Pos k = m_firstOpening[b]; k < m_firstOpening[b + 1]; ++k)
            m_blockOfOpening[k] = b;
    m_nextSame.assign(entries, None);

    struct Keyed {
        std::uint64_t hash;
        Pos opening;
        bool operator<(const Keyed& other) const
        {
            return hash != other.hash ? hash < other.hash : opening < other.opening;
        }
    };
    constexpr int PartBits = 8;
    auto partOf = [](std::uint64_t hash) { return static_cast<std::size_t>(hash >> (61 - PartBits)); };
    std::vector<Pos> part((std::size_t{1} << PartBits) + 1, 0);
    forEachEnding([&](Pos, Pos, std::uint64_t hash) { ++part[partOf(hash) + 1]; });
    for (std::size_t i = 1; i < part.size(); ++i)
        part[i] += part[i - 1];
    // The hashes are worked out a second time rather than kept: less memory to touch.
    const auto parted = std::make_unique_for_overwrite<Keyed[]>(entries);
    {
        std::vector<Pos> fill(part.begin(), part.end() - 1);
        forEachEnding([&](Pos, Pos k, std::uint64_t hash) { parted[fill[partOf(hash)]++] = {hash, k}; });
    }
    for (std::size_t p = 0; p + 1 < part.size(); ++p) {
        Keyed* first = parted.get() + part[p];
        Keyed* last = parted.get() + part[p + 1];
        std::sort(first, last);
        for (Keyed* it = first; it != last && it + 1 != last; ++it)
            if (it->hash == (it + 1)->hash)
                m_nextSame[it->opening] = (it + 1)->opening;
    }
}

template <typename Pos>
void BracketRounds<Pos>::buildEndingTable()
{
    m_tableBuilt = true;
    const Pos entries = m_firstOpening[blockCount() - 1];
    while ((std::size_t{1} << m_bucketBits) < entries && m_bucketBits < 30)
        ++m_bucketBits;
    // The endings are listed in text order, then moved to their buckets in two steps: by the top
    // bits of the bucket, then by the rest. Each step writes to a few places at a time; moving
    // each ending straight to its bucket would miss the cache on nearly every one in a large text.
    const int spread = std::min(m_bucketBits, 8);
    const int shift = m_bucketBits - spread;
    std::vector<Ending> listed;
    listed.reserve(entries);
    std::vector<Pos> part((std::size_t{1} << spread) + 1, 0);
    forEachEnding([&](Pos b, Pos k, std::uint64_t hash) {
        const auto bucket = static_cast<Pos>(bucketOf(hash));
        listed.push_back({static_cast<std::uint32_t>(hash), k, b, bucket});
        ++part[(bucket >> shift) + 1];
    });
    for (std::size_t i = 1; i < part.size(); ++i)
        part[i] += part[i - 1];
    m_endings.resize(static_cast<std::size_t>(entries) + 1);
    {
        std::vector<Pos> fill(part.begin(), part.end() - 1);
        for (const Ending& e : listed)
            m_endings[fill[e.nextLive >> shift]++] = e;
    }
    listed.clear();
    listed.shrink_to_fit();
    m_bucketStart.assign((std::size_t{1} << m_bucketBits) + 1, 0);
    std::vector<Ending> piece;
    for (std::size_t p = 0; p + 1 < part.size(); ++p) {
        piece.assign(m_endings.begin() + part[p], m_endings.begin() + part[p + 1]);
        const std::size_t firstBucket = p << shift;
        const std::size_t buckets = std::size_t{1} << shift;
        for (const Ending& e : piece)
            ++m_bucketStart[e.nextLive + 1];
        m_bucketStart[firstBucket] = part[p];
        for (std::size_t i = 1; i <= buckets; ++i)
            m_bucketStart[firstBucket + i] += m_bucketStart[firstBucket + i - 1];
        std::vector<Pos> fill(m_bucketStart.begin() + firstBucket, m_bucketStart.begin() + firstBucket + buckets);
        for (const Ending& e : piece) {
            const Pos i = fill[e.nextLive - firstBucket]++;
            m_endings[i] = {e.check, e.opening, e.block, i};
        }
    }
    m_endings[entries] = {0, None, None, entries};
}

template <typename Pos>
std::optional<Text> BracketRounds<Pos>::run(SlipTrace::Rewrite* rewrite, std::vector<std::pair<Pos, Pos>>& kept)
{
    if (m_opens.empty() || m_closes.empty() || m_closes.back() < m_opens.front())
        return std::nullopt;
    // Every remark dropped ends one kept stretch and starts another.
    if (rewrite)
        rewrite->expect(m_opens.size());

    const Pos blocks = blockCount();
    m_firstOpening.resize(static_cast<std::size_t>(blocks) + 1);
    for (Pos b = 0, k = 0; b <= blocks; ++b) {
        const Pos start = b < blocks ? blockStart(b) : static_cast<Pos>(m_text.size()) + 1;
        while (k < m_opens.size() && m_opens[k] < start)
            ++k;
        m_firstOpening[b] = k;
    }
    m_length.resize(blocks);
    m_link.resize(blocks);
    for (Pos b = 0; b < blocks; ++b) {
        m_length[b] = blockEnd(b) - blockStart(b);
        m_link[b] = b;
    }
    m_flags.assign(blocks, Head);
    buildEndingGroups();

    // Runs of text that stand next to each other are copied in one piece.
    Text out;
    out.reserve(m_text.size());
    Pos runFrom = 0, runTo = 0;
    auto keep = [&](Pos from, Pos count) {
        if (count == 0)
            return;
        if (from != runTo) {
            out.append(m_text.substr(runFrom, runTo - runFrom));
            keepText(rewrite, runFrom, runTo - runFrom);
            if (runTo > runFrom)
                kept.push_back({runFrom, runTo - runFrom});
            runFrom = from;
        }
        runTo = from + count;
    };
    for (Pos head = 0;;) {
        const Pos last = lastBlockOf(head);
        Pos first = None, firstBlock = None;
        for (Pos b = head; b <= last && first == None; ++b) {
            if (hasOpeningBefore(b, aliveEnd(b))) {
                first = m_opens[m_firstOpening[b]];
                firstBlock = b;
            }
        }
        if (first == None || last + 1 == blocks) {
            // No span starts in this chain: it stays, with its closing bracket.
            for (Pos b = head; b <= last; ++b)
                keep(blockStart(b), m_length[b]);
            if (last + 1 == blocks)
                break;
            keep(blockEnd(last), static_cast<Pos>(m_close.size()));
            head = last + 1;
            m_consumed = head;
            continue;
        }

        for (Pos b = head; b < firstBlock; ++b)
            keep(blockStart(b), m_length[b]);
        keep(blockStart(firstBlock), first - blockStart(firstBlock));
        m_span.assign(m_text.substr(first, aliveEnd(firstBlock) - first));
        for (Pos b = firstBlock + 1; b <= last; ++b)
            m_span.append(m_text.substr(blockStart(b), m_length[b]));
        if (m_reaching) {
            m_spanOpenings.clear();
            Pos offset = 0;
            for (Pos b = firstBlock; b <= last; ++b) {
                const Pos from = b == firstBlock ? first : blockStart(b);
                for (Pos k = openingAt(from); k < m_firstOpening[b + 1] && m_opens[k] < aliveEnd(b); ++k)
                    m_spanOpenings.push_back({offset + (m_opens[k] - from), 0});
                offset += aliveEnd(b) - from;
            }
        }
        head = last + 1;
        m_consumed = head;

        m_cuts.clear();
        // A span that lies in the chain's last block is that block's ending at its first opening
        // bracket, whose equals are linked; any other span is looked up by its hash.
        matchBlockEndings(firstBlock == last ? m_firstOpening[last] : None);
        if (m_reaching)
            matchReachingChains();
        if (!m_cuts.empty())
            cutAndJoin();
    }
    out.append(m_text.substr(runFrom, runTo - runFrom));
    keepText(rewrite, runFrom, runTo - runFrom);
    if (runTo > runFrom)
        kept.push_back({runFrom, runTo - runFrom});
    return out;
}

// An ending is a candidate only while its block is the last of its chain and ahead of the sweep;
// once either fails it never holds again, and is passed over from then on.
template <typename Pos>
void BracketRounds<Pos>::matchBlockEndings(Pos spanOpening)
{
    auto alive = [&](Pos b) { return b >= m_consumed && isHead(b + 1); };
    auto take = [&](Pos b, Pos at) {
        if (blockEnd(b) - at == m_span.size()
            && std::memcmp(m_text.data() + at, m_span.view().data(), m_span.size()) == 0)
            m_cuts.push_back({m_link[b], b, at});
    };
    if (spanOpening != None) {
        // Every equal ending ahead is the span; the ones that can no longer match drop out of
        // the list as they are met.
        Pos previous = spanOpening;
        for (Pos k = m_nextSame[previous]; k != None; k = m_nextSame[previous]) {
            const Pos b = m_blockOfOpening[k];
            if (!alive(b)) {
                m_nextSame[previous] = m_nextSame[k];
                continue;
            }
            take(b, m_opens[k]);
            previous = k;
        }
        return;
    }

    if (!m_tableBuilt)
        buildEndingTable();
    std::uint64_t hash = 0;
    for (char c : m_span)
        hash = addMod(mulMod(hash, Base), byteValue(c));
    auto next = [&](Pos i) {
        Pos root = i;
        while (m_endings[root].nextLive != root)
            root = m_endings[root].nextLive;
        while (i != root)
            i = std::exchange(m_endings[i].nextLive, root);
        return root;
    };
    const std::size_t bucket = bucketOf(hash);
    for (Pos i = next(m_bucketStart[bucket]); i < m_bucketStart[bucket + 1]; i = next(i + 1)) {
        const Ending& e = m_endings[i];
        if (e.check != static_cast<std::uint32_t>(hash))
            continue;
        if (!alive(e.block)) {
            m_endings[i].nextLive = i + 1;
            continue;
        }
        take(e.block, m_opens[e.opening]);
    }
}

// Removes every occurrence, then joins each cut chain with the chain after it; from the right,
// so that a run of cut chains ends up as one chain.
template <typename Pos>
void BracketRounds<Pos>::cutAndJoin()
{
    std::sort(m_cuts.begin(), m_cuts.end(), [](const Cut& x, const Cut& y) { return x.head > y.head; });
    bool needsReaching = false;
    for (const Cut& cut : m_cuts) {
        const Pos last = lastBlockOf(cut.head);
        bool front;
        if (cut.block == last) {
            // Cut in its last block: the front is as it was, and the block keeps its openings
            // before the cut.
            front = (m_flags[cut.head] & OpenFront) || hasOpeningBefore(last, cut.at);
            shorten(last, cut.at - blockStart(last));
        } else {
            for (Pos b = findNextNonEmpty(cut.block + 1); b <= last; b = findNextNonEmpty(b + 1))
                shorten(b, 0);
            shorten(cut.block, cut.at - blockStart(cut.block));
            const Pos b = findPrevWithOpening(cut.block);
            front = b != None && b >= cut.head;
        }
        const Pos next = last + 1;
        const Pos joinedLast = m_link[next];
        front = front || (m_flags[next] & OpenFront);
        m_flags[next] = 0;
        m_link[cut.head] = joinedLast;
        m_link[joinedLast] = cut.head;
        m_flags[cut.head] = front ? Head | OpenFront : Head;
        needsReaching = needsReaching || (front && joinedLast + 1 < blockCount());
    }
    if (needsReaching && !m_reaching)
        startReaching();
    if (m_reaching)
        for (const Cut& cut : m_cuts)
            if (isHead(cut.head))
                rekey(cut.head);
}

template <typename Pos>
void BracketRounds<Pos>::shorten(Pos b, Pos length)
{
    m_length[b] = length;
    if (!m_reaching)
        return;
    if (length == 0)
        m_nextNonEmpty[b] = b + 1;
    if (!hasOpeningBefore(b, aliveEnd(b)))
        m_prevWithOpening[b] = b == 0 ? None : b - 1;
    treeUpdate(b);
}

template <typename Pos>
void BracketRounds<Pos>::startReaching()
{
    m_reaching = true;
    m_inverseBase = powMod(Base, Modulus - 2);
    m_suffix.assign(m_opens.size(), 0);
    forEachEnding([&](Pos, Pos k, std::uint64_t hash) { m_suffix[k] = hash; });
    const Pos blocks = blockCount();
    m_prevWithOpening.resize(blocks);
    m_nextNonEmpty.resize(static_cast<std::size_t>(blocks) + 1);
    for (Pos b = 0; b < blocks; ++b) {
        m_prevWithOpening[b] = hasOpeningBefore(b, aliveEnd(b)) ? b : (b == 0 ? None : b - 1);
        m_nextNonEmpty[b] = m_length[b] > 0 ? b : b + 1;
    }
    m_nextNonEmpty[blocks] = blocks;
    m_version.assign(blocks, 0);
    m_full.assign(blocks, 0);
    for (Pos b = 0; b + 1 < blocks; ++b) {
        std::uint64_t hash = 0;
        for (Pos pos = blockStart(b); pos < blockEnd(b); ++pos)
            hash = addMod(mulMod(hash, Base), byteValue(m_text[pos]));
        m_full[b] = hash;
    }
    // A tree of 2n nodes over n leaves, built bottom-up; ranges are joined in order, left
    // parts from the left and right parts from the right, so the joins need not commute.
    m_leaves = blocks;
    m_tree.assign(2 * m_leaves, Piece{});
    for (Pos b = 0; b + 1 < blocks; ++b)
        m_tree[m_leaves + b] = alivePiece(b);
    for (std::size_t i = m_leaves - 1; i > 0; --i)
        m_tree[i] = join(m_tree[2 * i], m_tree[2 * i + 1]);
}

template <typename Pos>
Pos BracketRounds<Pos>::findPrevWithOpening(Pos b)
{
    return findRoot(m_prevWithOpening, b, None);
}

template <typename Pos>
Pos BracketRounds<Pos>::findNextNonEmpty(Pos b)
{
    return findRoot(m_nextNonEmpty, b, None);
}

// The last opening bracket left in the chain before its last block, or None.
template <typename Pos>
Pos BracketRounds<Pos>::lastFrontOpening(Pos head)
{
    const Pos last = lastBlockOf(head);
    if (last == head)
        return None;
    const Pos b = findPrevWithOpening(last - 1);
    if (b == None || b < head)
        return None;
    return openingAt(aliveEnd(b)) - 1;
}

// The hash of what is left of block b from its opening bracket k on. A block is only ever cut at
// an opening bracket c, and hash(k..c) = (hash(k..end) - hash(c..end)) / Base^(end - c).
template <typename Pos>
std::uint64_t BracketRounds<Pos>::hashToAliveEnd(Pos k, Pos b) const
{
    const Pos c = aliveEnd(b);
    if (c == blockEnd(b))
        return m_suffix[k];
    return mulMod(subMod(m_suffix[k], m_suffix[openingAt(c)]), powMod(m_inverseBase, blockEnd(b) - c));
}

template <typename Pos>
Piece BracketRounds<Pos>::alivePiece(Pos b) const
{
    if (m_length[b] == 0)
        return {};
    const Pos c = aliveEnd(b);
    const std::uint64_t hash = c == blockEnd(b)
        ? m_full[b]
        : mulMod(subMod(m_full[b], m_suffix[openingAt(c)]), powMod(m_inverseBase, blockEnd(b) - c));
    return {hash, m_length[b], powMod(Base, m_length[b])};
}

template <typename Pos>
void BracketRounds<Pos>::treeUpdate(Pos b)
{
    if (b + 1 >= blockCount())
        return;
    std::size_t i = m_leaves + b;
    m_tree[i] = alivePiece(b);
    for (i /= 2; i > 0; i /= 2)
        m_tree[i] = join(m_tree[2 * i], m_tree[2 * i + 1]);
}

template <typename Pos>
Piece BracketRounds<Pos>::treeRange(Pos first, Pos last) const
{
    Piece left, right;
    for (std::size_t l = m_leaves + first, r = m_leaves + last + 1; l < r; l /= 2, r /= 2) {
        if (l & 1)
            left = join(left, m_tree[l++]);
        if (r & 1)
            right = join(m_tree[--r], right);
    }
    return join(left, right);
}

// The block in first..last that holds the byte `offset` bytes after the start of block `first`;
// `within` is that byte's offset in its block.
template <typename Pos>
Pos BracketRounds<Pos>::treeFind(Pos first, Pos last, std::uint64_t offset, std::uint64_t& within) const
{
    Pos low = first, high = last;
    while (low < high) {
        const Pos middle = low + (high - low) / 2;
        if (treeRange(first, middle).length > offset)
            high = middle;
        else
            low = middle + 1;
    }
    within = offset - (low == first ? 0 : treeRange(first, low - 1).length);
    return low;
}

// Files a chain that reaches back under the hash of its ending at its last opening bracket
// before its last block; any span it could end with must end with that.
template <typename Pos>
void BracketRounds<Pos>::rekey(Pos head)
{
    ++m_version[head];
    const Pos last = lastBlockOf(head);
    if (!(m_flags[head] & OpenFront) || last + 1 == blockCount())
        return;
    const Pos k = lastFrontOpening(head);
    if (k == None)
        return;
    const Pos b = blockOfOpening(k);
    const Pos count = aliveEnd(b) - m_opens[k];
    const Piece ending = join({hashToAliveEnd(k, b), count, powMod(Base, count)}, treeRange(b + 1, last));
    m_chainEndings[ending.hash].push_back({head, m_version[head], ending.length});
}

template <typename Pos>
void BracketRounds<Pos>::matchReachingChains()
{
    // The span's own endings at its opening brackets, from the back.
    std::uint64_t hash = 0;
    std::uint64_t power = 1;
    std::size_t next = m_spanOpenings.size();
    for (std::size_t pos = m_span.size(); pos-- > 0 && next > 0;) {
        hash = addMod(hash, mulMod(byteValue(m_span[pos]), power));
        power = mulMod(power, Base);
        if (pos == m_spanOpenings[next - 1].first)
            m_spanOpenings[--next].second = hash;
    }
    const std::uint64_t spanHash = m_spanOpenings.front().second;
    for (const auto& [offset, endingHash] : m_spanOpenings) {
        const auto found = m_chainEndings.find(endingHash);
        if (found == m_chainEndings.end())
            continue;
        auto& entries = found->second;
        std::erase_if(entries, [&](const ChainEnding& e) {
            return e.head < m_consumed || !isHead(e.head) || m_version[e.head] != e.version;
        });
        for (const ChainEnding& e : entries) {
            if (e.length != m_span.size() - offset)
                continue;
            const Pos last = lastBlockOf(e.head);
            const Piece chain = treeRange(e.head, last);
            if (chain.length < m_span.size())
                continue;
            std::uint64_t within = 0;
            const Pos b = treeFind(e.head, last, chain.length - m_span.size(), within);
            const Pos at = blockStart(b) + static_cast<Pos>(within);
            // A span that starts in the last block is a block ending, found above.
            if (b >= last || !std::binary_search(m_opens.begin(), m_opens.end(), at))
                continue;
            const Pos count = aliveEnd(b) - at;
            const Piece ending = join({hashToAliveEnd(openingAt(at), b), count, powMod(Base, count)},
                treeRange(b + 1, last));
            if (ending.hash != spanHash || !confirm(e.head, b, at))
                continue;
            m_cuts.push_back({e.head, b, at});
        }
        if (entries.empty())
            m_chainEndings.erase(found);
    }
}

// Whether the chain, from `at` in block b to its end, is the span byte for byte.
template <typename Pos>
bool BracketRounds<Pos>::confirm(Pos head, Pos b, Pos at)
{
    const Pos last = lastBlockOf(head);
    std::size_t offset = 0;
    for (Pos block = b; block <= last; block = findNextNonEmpty(block + 1)) {
        const Pos from = block == b ? at : blockStart(block);
        const Pos count = aliveEnd(block) - from;
        if (offset + count > m_span.size()
            || std::memcmp(m_text.data() + from, m_span.view().data() + offset, count) != 0)
            return false;
        offset += count;
    }
    return offset == m_span.size();
}

struct BracketPair {
    Text open;
    Text close;
};

const std::vector<BracketPair>& bracketPairs()
{
    static const std::vector<BracketPair> pairs = [] {
        const char* texts[][2] = {{"【", "】"}, {"（", "）"}, {"〔", "〕"}, {"(", ")"}, {"[", "]"}, {"{", "}"},
            {"<", ">"}, {"《", "》"}, {"〖", "〗"}, {"〈", "〉"}, {"［", "］"}, {"｛", "｝"}, {"「", "」"},
            {"『", "』"}};
        std::vector<BracketPair> list;
        for (const auto& pair : texts)
            list.push_back({gbkText(pair[0]), gbkText(pair[1])});
        return list;
    }();
    return pairs;
}

// A bracket character where it stands: `side` is twice its pair's index, plus one for a closing one.
template <typename Pos>
struct BracketMark {
    Pos pos;
    std::uint8_t side;
};

// Which characters are brackets, by their bytes: a one-byte character by itself, a two-byte one by
// its first byte and then its second. 0 is no bracket, otherwise side + 1.
class BracketChars {
public:
    BracketChars()
    {
        m_leadTable.fill(NoTable);
        const std::vector<BracketPair>& pairs = bracketPairs();
        for (std::size_t p = 0; p < pairs.size(); ++p) {
            for (int side = 0; side < 2; ++side) {
                const Text& text = side == 0 ? pairs[p].open : pairs[p].close;
                const auto code = static_cast<std::uint8_t>(2 * p + static_cast<std::size_t>(side) + 1);
                const auto first = static_cast<unsigned char>(text[0]);
                if (text.size() == 1) {
                    m_single[first] = code;
                    continue;
                }
                if (m_leadTable[first] == NoTable) {
                    m_leadTable[first] = static_cast<std::uint8_t>(m_trails.size());
                    m_trails.emplace_back();
                    m_trails.back().fill(0);
                }
                m_trails[m_leadTable[first]][static_cast<unsigned char>(text[1])] = code;
            }
        }
    }

    // Every bracket character at a character start, in text order.
    template <typename Pos>
    std::vector<BracketMark<Pos>> find(std::string_view text) const
    {
        std::vector<BracketMark<Pos>> marks;
        const auto* data = reinterpret_cast<const unsigned char*>(text.data());
        const std::size_t size = text.size();
        for (std::size_t pos = 0; pos < size;) {
            const unsigned char c = data[pos];
            if (c < 0x80 || pos + 1 == size) {
                if (const std::uint8_t code = m_single[c])
                    marks.push_back({static_cast<Pos>(pos), static_cast<std::uint8_t>(code - 1)});
                ++pos;
                continue;
            }
            if (const std::uint8_t table = m_leadTable[c]; table != NoTable) {
                if (const std::uint8_t code = m_trails[table][data[pos + 1]])
                    marks.push_back({static_cast<Pos>(pos), static_cast<std::uint8_t>(code - 1)});
            }
            pos += 2;
        }
        return marks;
    }

private:
    static constexpr std::uint8_t NoTable = 0xFF;
    std::array<std::uint8_t, 256> m_single{};
    std::array<std::uint8_t, 256> m_leadTable{};
    std::vector<std::array<std::uint8_t, 256>> m_trails;
};

const BracketChars& bracketChars()
{
    static const BracketChars chars;
    return chars;
}

// The pairs are filtered one after the other, each on the text the one before left. A round cuts
// whole characters out, from an opening bracket to the end of a closing one, so every character
// of the new text is one of the old text's, and the brackets of the pairs still to come are found
// once, in the slip, and followed through the cuts instead of being searched for again.
template <typename Pos>
Text filterAllPairs(Text text, SlipTrace* trace)
{
    const std::vector<BracketPair>& pairs = bracketPairs();
    std::vector<BracketMark<Pos>> marks = bracketChars().find<Pos>(text);
    std::vector<std::pair<Pos, Pos>> kept;
    for (std::size_t p = 0; p < pairs.size() && !marks.empty(); ++p) {
        std::vector<Pos> opens, closes;
        for (const BracketMark<Pos>& mark : marks) {
            if (mark.side == 2 * p)
                opens.push_back(mark.pos);
            else if (mark.side == 2 * p + 1)
                closes.push_back(mark.pos);
        }
        // Most slips hold one or two kinds of bracket.
        if (opens.empty())
            continue;
        std::optional<SlipTrace::Rewrite> rewrite;
        if (trace)
            rewrite.emplace(*trace, SlipTrace::Rewrite::Drops::Recorded);
        SlipTrace::Rewrite* told = rewrite ? &*rewrite : nullptr;
        kept.clear();
        std::optional<Text> filtered
            = BracketRounds<Pos>(text, pairs[p].close, std::move(opens), std::move(closes))
                  .run(told, kept);
        if (!filtered)
            continue;
        text = std::move(*filtered);
        if (rewrite)
            rewrite->finish();
        // The brackets of the later pairs that were kept, where they now stand.
        std::size_t write = 0;
        std::size_t run = 0;
        Pos runAt = 0; // where the run stands in the new text
        for (const BracketMark<Pos>& mark : marks) {
            if (mark.side <= 2 * p + 1)
                continue;
            while (run < kept.size() && kept[run].first + kept[run].second <= mark.pos)
                runAt += kept[run++].second;
            if (run < kept.size() && kept[run].first <= mark.pos)
                marks[write++] = {static_cast<Pos>(runAt + (mark.pos - kept[run].first)), mark.side};
        }
        marks.resize(write);
    }
    return text;
}

} // namespace

Text filterBrackets(std::string_view working, SlipTrace* trace)
{
    Text text;
    text.reserve(working.size() + 4);
    text.append(working).append("\r\n\r\n");
    if (trace)
        trace->appended(4);
    // 32-bit positions leave room above the largest position for the counts built on it.
    if (text.size() < std::numeric_limits<std::int32_t>::max())
        return filterAllPairs<std::uint32_t>(std::move(text), trace);
    return filterAllPairs<std::size_t>(std::move(text), trace);
}

} // namespace lorvane
