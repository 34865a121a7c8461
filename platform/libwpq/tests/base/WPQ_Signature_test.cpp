// The login signature: SHA-256 as 64 lower-case hexadecimal digits.
#include "base/WPQ_Signature.h"

#include <gtest/gtest.h>

#include <string>

TEST(Signature, KnownDigestsAndBuffersThatDoNotFit)
{
    char text[ZRK_SIG_SHA256_TEXT_SIZE];
    ASSERT_EQ(ZRK_CalcSigSHA256("abc", 3, text, sizeof text), 1);
    EXPECT_STREQ(text, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    ASSERT_EQ(ZRK_CalcSigSHA256("", 0, text, sizeof text), 1);
    EXPECT_STREQ(text, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // The length counts, not a NUL: bytes after it are signed too.
    ASSERT_EQ(ZRK_CalcSigSHA256("a\0c", 3, text, sizeof text), 1);
    std::string withNul = text;
    ASSERT_EQ(ZRK_CalcSigSHA256("a", 1, text, sizeof text), 1);
    EXPECT_NE(withNul, text);
    char small[64] = "x";
    EXPECT_EQ(ZRK_CalcSigSHA256("abc", 3, small, sizeof small), 0);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(ZRK_CalcSigSHA256(nullptr, 3, text, sizeof text), 0);
}
