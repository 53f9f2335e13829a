/*
 * Checks the two gates a downloaded release passes before it may be installed: the signature over
 * the build number followed by the executable's bytes, and the verdict on a finished download. Key
 * pairs are created in the test, so both the publisher's and a stranger's signatures can be made
 * on the spot. Each negative case starts from a valid combination and changes one thing, so a
 * failure points at the check that let it through. The verdict test works on a real file in a
 * temporary folder, because the length and the content are taken from disk.
 */
#include "platform/files.h"
#include "support/release_signing.h"
#include "support/temp_folder.h"
#include "update/update_verify.h"

#include <gtest/gtest.h>

namespace lorvane {
namespace {

using test::TempFolder;
using test::writeBytes;

// The verifier's view of a test publisher.
PublicKey keyOf(const test::PublisherKey& publisher)
{
    // The optional is dereferenced unchecked, which relies on hex() giving text that
    // parsePublicKey accepts; the first test below asserts that.
    return *parsePublicKey(publisher.hex());
}

TEST(UpdateVerifyTest, publicKeyIsExactlySixtyFourHexDigits)
{
    const test::PublisherKey pair;
    const std::string hex = pair.hex();
    ASSERT_TRUE(parsePublicKey(hex));
    EXPECT_EQ(*parsePublicKey(hex), pair.publicKey());
    std::string upper = hex;
    // The cast to unsigned char is required because std::toupper has undefined behaviour for
    // negative values other than EOF.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(parsePublicKey(upper), parsePublicKey(hex));

    // Refused in turn: nothing, 63 digits, 65 digits, and two texts of the right length, one
    // ending in letters that are not hex digits and one with a blank in place of a digit.
    EXPECT_FALSE(parsePublicKey(""));
    EXPECT_FALSE(parsePublicKey(hex.substr(1)));
    EXPECT_FALSE(parsePublicKey(hex + "0"));
    EXPECT_FALSE(parsePublicKey(hex.substr(2) + "zz"));
    EXPECT_FALSE(parsePublicKey(hex.substr(0, 32) + " " + hex.substr(33)));
}

TEST(UpdateVerifyTest, signatureCoversBuildNumberAndEveryByte)
{
    const test::PublisherKey publisher;
    const test::PublisherKey stranger;
    // The length is given because the bytes contain a zero: 2 for "MZ", 2 for the escapes and 7
    // for "payload" make 11. Without it the string would end after "MZ".
    const std::string exe = std::string("MZ\0\x01payload", 11);
    const std::string signature = publisher.sign("20991231" + exe);

    EXPECT_TRUE(verifyRelease("20991231", exe, signature, keyOf(publisher)));

    // One changed bit, one byte more and one byte less must each break the signature, so no part
    // of the executable lies outside it.
    std::string flipped = exe;
    flipped[5] ^= 0x01;
    EXPECT_FALSE(verifyRelease("20991231", flipped, signature, keyOf(publisher)));
    EXPECT_FALSE(verifyRelease("20991231", exe + "x", signature, keyOf(publisher)));
    EXPECT_FALSE(verifyRelease("20991231", exe.substr(0, 10), signature, keyOf(publisher)));
    EXPECT_FALSE(verifyRelease("20991230", exe, signature, keyOf(publisher)));
    EXPECT_FALSE(verifyRelease("20991231", exe, signature, keyOf(stranger)));
    EXPECT_FALSE(verifyRelease("20991231", exe, stranger.sign("20991231" + exe), keyOf(publisher)));
    // A signature of the wrong size has to be turned down as such, neither padded nor cut to fit.
    EXPECT_FALSE(verifyRelease("20991231", exe, signature.substr(0, 63), keyOf(publisher)));
    EXPECT_FALSE(verifyRelease("20991231", exe, signature + "x", keyOf(publisher)));
    EXPECT_FALSE(verifyRelease("20991231", exe, std::string(64, '\0'), keyOf(publisher)));
    // A signature over the executable alone does not vouch for any build number.
    EXPECT_FALSE(verifyRelease("20991231", exe, publisher.sign(exe), keyOf(publisher)));
    // The digits are part of the message, so they cannot be shifted into the executable's bytes.
    EXPECT_FALSE(verifyRelease("2099123", "1" + exe, signature, keyOf(publisher)));
}

TEST(UpdateVerifyTest, downloadVerdicts)
{
    const test::PublisherKey publisher;
    const TempFolder folder;
    const std::string path = folder.file("Voktolm.exe.tmp");
    const std::string exe(5000, 'e');
    writeBytes(path, exe);
    const std::string good = publisher.sign("20991231" + exe);

    // The file holds 5000 bytes throughout, and each row after the first spoils one input. An
    // announced length of 0 stands for no announcement and is refused as a wrong length, and a key
    // that does not parse gives the same verdict as an empty one. In the last row the signature is
    // genuine but was made for 20991231, not for the build recorded.
    const struct {
        const char* name;
        DownloadRecord record;
        std::string key;
        DownloadVerdict verdict;
    } cases[] = {
        {"good", {true, 5000, "20991231", good}, publisher.hex(), DownloadVerdict::Installable},
        {"failed", {false, 5000, "20991231", good}, publisher.hex(), DownloadVerdict::Unfinished},
        {"noLength", {true, 0, "20991231", good}, publisher.hex(), DownloadVerdict::WrongLength},
        {"shorter", {true, 5001, "20991231", good}, publisher.hex(), DownloadVerdict::WrongLength},
        {"longer", {true, 4999, "20991231", good}, publisher.hex(), DownloadVerdict::WrongLength},
        {"noKey", {true, 5000, "20991231", good}, "", DownloadVerdict::NoKey},
        {"badKey", {true, 5000, "20991231", good}, "00ff", DownloadVerdict::NoKey},
        {"noSignature", {true, 5000, "20991231", std::nullopt}, publisher.hex(),
            DownloadVerdict::NotAuthentic},
        {"otherBuild", {true, 5000, "20991230", good}, publisher.hex(), DownloadVerdict::NotAuthentic},
    };
    for (const auto& c : cases)
        EXPECT_EQ(verifyDownload(path, c.record, c.key), c.verdict) << c.name;

    // A file that is missing altogether cannot match the 5000 bytes announced, so it ends in the
    // length verdict and not in an error of its own.
    EXPECT_EQ(verifyDownload(folder.file("absent"), {true, 5000, "20991231", good}, publisher.hex()),
        DownloadVerdict::WrongLength);
}

} // namespace
} // namespace lorvane
