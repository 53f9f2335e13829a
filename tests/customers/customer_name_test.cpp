#include "customers/customer_name.h"
#include "customers/customer_notices.h"
#include "support/fakes.h"
#include "support/outcomes.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace lorvane {
namespace {

using test::gbk;

// A name is taken exactly or not at all: whatever would reach the book as "?" is refused, with the
// character named, from UTF-8 (the tool) and from UTF-16 (the window) alike.
TEST(CustomerNameTest, OnlyNamesThatConvertExactlyAreTaken)
{
    const struct {
        const char* what;
        std::string utf8;
        std::u16string utf16;
        const Notice* refusal; // nothing: taken
        const char* named; // in the refusal's text
    } cases[] = {
        {"Chinese", "张三", u"张三", nullptr, ""},
        {"letters, digits, blanks", "wang 5 ", u"wang 5 ", nullptr, ""},
        {"a question mark typed", "谁?", u"谁?", nullptr, ""},
        {"the euro sign GBK keeps", "€", u"€", nullptr, ""},
        {"an emoji", "小王🐶", u"小王🐶", &notices::NameNotInGbk, "U+1F436"},
        {"a character GBK lacks", "김", u"김", &notices::NameNotInGbk, "U+AE40"},
        {"a byte that is not UTF-8", "张\xFF", std::u16string(), &notices::NameNotUtf8, "0xFF"},
        {"a cut-off character", "张\xE4\xB8", std::u16string(), &notices::NameNotUtf8, "0xE4"},
        {"a lone surrogate", "", std::u16string(u"王") + char16_t(0xD83D), &notices::NameNotInGbk, "U+D83D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.utf8.empty()) {
            const Outcome<Text> name = customerNameFromUtf8(c.utf8);
            if (!c.refusal) {
                ASSERT_TRUE(test::succeeded(name));
                EXPECT_EQ(*name, utf8ToGbk(c.utf8));
                EXPECT_EQ(gbkToUtf8(*name), c.utf8) << "back exactly as given";
                EXPECT_EQ(nameRefusalText(c.utf8), "");
            } else {
                EXPECT_TRUE(name.has(*c.refusal)) << test::reportTexts(name);
                ASSERT_FALSE(name.reports().empty());
                EXPECT_NE(name.reports().front().text().view().find(c.named), std::string_view::npos)
                    << test::reportTexts(name);
                EXPECT_NE(nameRefusalText(c.utf8).find(c.named), std::string::npos)
                    << nameRefusalText(c.utf8);
            }
        }
        if (!c.utf16.empty()) {
            const Outcome<Text> name = customerNameFromUtf16(c.utf16);
            if (!c.refusal) {
                ASSERT_TRUE(test::succeeded(name));
                EXPECT_EQ(*name, utf16ToGbk(c.utf16));
            } else {
                EXPECT_TRUE(name.has(*c.refusal)) << test::reportTexts(name);
            }
        }
    }
    // Two names that differ only where GBK has no form stay two names: both are refused rather
    // than stored as one.
    EXPECT_FALSE(customerNameFromUtf16(u"小王🐶").ok());
    EXPECT_FALSE(customerNameFromUtf16(u"小王🐯").ok());
    EXPECT_EQ(utf16ToGbk(u"小王🐶"), utf16ToGbk(u"小王🐯")) << "why: both would be stored as 小王?";
}

} // namespace
} // namespace lorvane
