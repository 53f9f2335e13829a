#include "text/gbk.h"
#include "text/text.h"
#include "text/typed_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace lorvane {
namespace {

constexpr std::int64_t Int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Int64Min = std::numeric_limits<std::int64_t>::min();

struct TypedCase {
    const char* typed; // UTF-8, as it looks on the screen
    std::optional<std::int64_t> whole;
    std::optional<double> decimal;
};

void PrintTo(const TypedCase& c, std::ostream* os)
{
    *os << '"' << c.typed << '"';
}

constexpr std::nullopt_t No = std::nullopt;

const TypedCase typedCases[] = {
    // Numbers written whole, in either width, with blanks around.
    {"0", 0, 0.0},
    {"88", 88, 88.0},
    {"０１", 1, 1.0},
    {"４０", 40, 40.0},
    {"1０0", 100, 100.0},
    {" 25 ", 25, 25.0},
    {"　７　", 7, 7.0},
    {"-5", -5, -5.0},
    {"－５", -5, -5.0},
    {" -90", -90, -90.0},
    {"007", 7, 7.0},
    {"2147483648", 2147483648LL, 2147483648.0},
    {"-2147483648", -2147483648LL, -2147483648.0},
    // A point only in a decimal.
    {"40.5", No, 40.5},
    {"４０．５", No, 40.5},
    {"４０.９", No, 40.9},
    {"0.5", No, 0.5},
    {"-0.00000001", No, -0.00000001},
    {"10.0", No, 10.0},
    // Letters that look like digits, units, leftovers: never a number.
    {"1OO", No, No},
    {"4o", No, No},
    {"5O", No, No},
    {"1o", No, No},
    {"abc", No, No},
    {"100元", No, No},
    {"12abc", No, No},
    {"３５倍", No, No},
    {"x5", No, No},
    // Nothing to read.
    {"", No, No},
    {" ", No, No},
    {"　", No, No},
    {"-", No, No},
    {"－", No, No},
    // Exponents are no form anyone types into these boxes.
    {"1e3", No, No},
    {"1e309", No, No},
    {"1e10", No, No},
    {"1E3", No, No},
    // Signs, separators and points out of place.
    {"+5", No, No},
    {"＋５", No, No},
    {"--5", No, No},
    {"- 5", No, No},
    {"5-", No, No},
    {"1,000", No, No},
    {"1 000", No, No},
    {".5", No, No},
    {"5.", No, No},
    {"1.2.3", No, No},
    {"0x10", No, No},
    {"inf", No, No},
    {"nan", No, No},
    // Only spaces are blanks: a tab or a line break is part of the text.
    {"\t5", No, No},
    {"5\r\n", No, No},
    // Full-width forms that are no part of a number, though toInteger folds them.
    {"★5", No, No},
    {"～5", No, No},
    {"５。", No, No},
};

class TypedNumberTest : public testing::TestWithParam<TypedCase> { };

TEST_P(TypedNumberTest, ReadsOnlyNumbersWrittenWhole)
{
    const TypedCase& c = GetParam();
    const Text typed = gbkText(c.typed);
    EXPECT_EQ(readWholeNumber(typed), c.whole);
    EXPECT_EQ(readDecimalNumber(typed), c.decimal);
}

// A typed text is stored as typed and read back later by the lenient rules: they must find the
// very value the strict reading accepted.
TEST_P(TypedNumberTest, StoredAsTypedReadsBackTheSame)
{
    const TypedCase& c = GetParam();
    const Text typed = gbkText(c.typed);
    if (c.whole && *c.whole >= std::numeric_limits<std::int32_t>::min()
        && *c.whole <= std::numeric_limits<std::int32_t>::max()) {
        EXPECT_EQ(toInteger(typed), *c.whole);
    }
    if (c.decimal) {
        EXPECT_EQ(toNumber(typed), *c.decimal);
        if (std::fabs(*c.decimal) < 2147483648.0) {
            EXPECT_EQ(toInteger(typed), static_cast<std::int32_t>(std::trunc(*c.decimal)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedNumberTest, testing::ValuesIn(typedCases));

TEST(TypedNumber, BytesThatAreNoCharacterAreNoNumber)
{
    // A lead byte cut off at the end, a full-width lead byte before an ASCII digit, a byte that
    // leads nothing, a NUL.
    for (const Text& typed :
        {Text("5\xA3"), Text("\xA3\x35"), Text("\xFF"), Text(std::string_view("5\x00", 2))}) {
        EXPECT_EQ(readWholeNumber(typed), std::nullopt);
        EXPECT_EQ(readDecimalNumber(typed), std::nullopt);
    }
}

TEST(TypedNumber, LongRunsOfDigitsStayOutOfEveryRange)
{
    EXPECT_EQ(readWholeNumber("9223372036854775807"), Int64Max);
    EXPECT_EQ(readWholeNumber("9223372036854775808"), Int64Max);
    EXPECT_EQ(readWholeNumber("-9223372036854775808"), Int64Min);
    EXPECT_EQ(readWholeNumber("-9223372036854775809"), Int64Min);
    EXPECT_EQ(readWholeNumber(std::string(400, '9')), Int64Max);
    EXPECT_EQ(readWholeNumber("-" + std::string(400, '9')), Int64Min);

    const std::string huge = "1" + std::string(400, '0');
    EXPECT_EQ(readDecimalNumber(huge), HUGE_VAL);
    EXPECT_EQ(readDecimalNumber("-" + huge + ".5"), -HUGE_VAL);
    EXPECT_EQ(readDecimalNumber(huge), toNumber(huge));
    const std::string tiny = "0." + std::string(400, '0') + "1";
    EXPECT_EQ(readDecimalNumber(tiny), 0.0);
    EXPECT_EQ(readDecimalNumber(tiny), toNumber(tiny));
}

} // namespace
} // namespace lorvane
