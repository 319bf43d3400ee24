/*
 * Checks how a memory stream's size, position and content change together when it is written,
 * resized, cleared and loaded from another stream. The tests compare the whole content through
 * Bytes, which copies it into a string by pointer and size, so zero bytes count too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/classes/Classes.h"

namespace {

std::string Bytes(TMemoryStream& S) {
  return std::string(reinterpret_cast<const char*>(S.Memory()), static_cast<std::size_t>(S.Size()));
}

TEST(MemoryStreamTest, WritesPastTheEndFillTheGapWithZeros) {
  TMemoryStream s;
  s.WriteBuffer("ab", 2);
  s.SetPosition(5);
  s.WriteBuffer("c", 1);
  // The explicit length 6 is needed because the literal holds zero bytes, at which a plain C
  // string would end.
  EXPECT_EQ(Bytes(s), std::string("ab\0\0\0c", 6));
  EXPECT_EQ(s.Position(), 6);
}

TEST(MemoryStreamTest, ShrinkingThenGrowingBringsZerosNotTheOldBytes) {
  TMemoryStream s;
  s.WriteBuffer("abcdef", 6);
  s.SetSize(2);
  EXPECT_EQ(s.Position(), 2) << "the position follows the end back";
  s.SetSize(5);
  EXPECT_EQ(Bytes(s), std::string("ab\0\0\0", 5));
  s.SetPosition(s.Size());
  s.WriteBuffer("g", 1);
  s.SetSize(8);
  EXPECT_EQ(Bytes(s), std::string("ab\0\0\0g\0\0", 8));
}

TEST(MemoryStreamTest, ManySmallWritesKeepEveryByteAcrossGrowth) {
  TMemoryStream s;
  std::string expected;
  for (int i = 0; i < 200'000; ++i) {
    // The counter's low three bytes make neighbouring records differ, so a lost or repeated block
    // shows. The loop writes 600,000 bytes in total.
    const char c[3] = {static_cast<char>(i), static_cast<char>(i >> 8), static_cast<char>(i >> 16)};
    s.WriteBuffer(c, 3);
    expected.append(c, 3);
  }
  EXPECT_EQ(Bytes(s), expected);
}

TEST(MemoryStreamTest, ClearEmptiesAndTheStreamCanBeWrittenAgain) {
  TMemoryStream s;
  s.WriteBuffer("abc", 3);
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
  s.WriteBuffer("x", 1);
  EXPECT_EQ(Bytes(s), "x");

  TMemoryStream copy;
  copy.WriteBuffer("longer content", 14);
  // The source stands at its end, position 1, yet its whole content is loaded, and the 14 bytes
  // held before are replaced.
  copy.LoadFromStream(&s);
  EXPECT_EQ(Bytes(copy), "x");
  EXPECT_EQ(copy.Position(), 0);
}

TEST(MemoryStreamTest, NegativeOrHugeSizesAreRefused) {
  TMemoryStream s;
  EXPECT_THROW(s.SetSize(-1), EStreamError);
  EXPECT_THROW(s.SetSize(Int64{1} << 41), EStreamError);
  EXPECT_EQ(s.Size(), 0);
}

}  // namespace
