/*
 * Checks that numbered file names stay within a byte limit and that extensions gain a leading dot.
 */
#include "platform/files/FreeName.h"

#include <gtest/gtest.h>

using namespace kavio::FreeName;

TEST(FreeNameCandidates, SequenceAndByteBudget) {
    // The limit counts the whole name: "abc_2.jpg" would be 9 bytes.
    NameCandidates c("abc", ".jpg", 8);
    EXPECT_EQ(c.Next(), QByteArray("abc.jpg"));
    EXPECT_EQ(c.Next(), QByteArray("ab_2.jpg"));  // cut to leave room for "_2.jpg"
    for (int n = 3; n < 10; ++n) EXPECT_EQ(c.Next(), QByteArray("ab_") + QByteArray::number(n) + ".jpg");
    // "_10.jpg" takes 7 bytes, leaving one letter.
    EXPECT_EQ(c.Next(), QByteArray("a_10.jpg"));
    for (int n = 11; n < 100; ++n) c.Next();
    EXPECT_EQ(c.Next(), QByteArray());  // "_100.jpg" alone fills the limit

    EXPECT_EQ(SuffixFor(""), QByteArray());
    EXPECT_EQ(SuffixFor("."), QByteArray());
    EXPECT_EQ(SuffixFor(".png"), QByteArray(".png"));
    EXPECT_EQ(SuffixFor("png"), QByteArray(".png"));
}
