/*
 * Checks that Format fills %s, %S and %d placeholders from its argument list left to right, turns
 * %% into one percent sign, and copies argument text as it is, never reading it as a pattern. A
 * placeholder count that differs from the argument count, a lone trailing percent sign or an
 * unknown letter throws std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include "platform/TextFormat.h"

using platform::Format;

TEST(TextFormat, FillsPlaceholdersInOrder) {
  EXPECT_EQ(Format("Обработка %s", {"Иванов И.И."}), "Обработка Иванов И.И.");
  EXPECT_EQ(Format(" (PLOGDATA.HOZORGAN = %d) OR", {42}), " (PLOGDATA.HOZORGAN = 42) OR");
  EXPECT_EQ(Format("FROM pLogData, Doors %S ", {",pList "}), "FROM pLogData, Doors ,pList  ");
  EXPECT_EQ(Format("%d:%s", {-3, "05"}), "-3:05");
  EXPECT_EQ(Format("100%% %s", {std::string("готово")}), "100% готово");
  // INT_MIN has no positive counterpart, so this row checks that the most negative int prints in
  // full.
  EXPECT_EQ(Format("%d", {INT_MIN}), "-2147483648");
  EXPECT_EQ(Format("без аргументов", {}), "без аргументов");
}

TEST(TextFormat, ArgumentsAreNeverReadAsPatterns) {
  EXPECT_EQ(Format("Сотрудник %s", {"%s%d%n"}), "Сотрудник %s%d%n");
  EXPECT_EQ(Format("%s", {"\"); DROP TABLE REASON; --"}), "\"); DROP TABLE REASON; --");
}

TEST(TextFormat, PatternFaultsThrow) {
  EXPECT_THROW(Format("%s и %s", {"один"}), std::invalid_argument);
  EXPECT_THROW(Format("%s", {"один", "два"}), std::invalid_argument);
  EXPECT_THROW(Format("50%", {}), std::invalid_argument);
  EXPECT_THROW(Format("%x", {1}), std::invalid_argument);
}
