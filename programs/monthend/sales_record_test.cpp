/*
 * Holds the stored form of a category sales record in place: the order of its items, the meaning
 * of a zeroed record, the errors on bad input, and the numbering. The expected bytes are built
 * with RecordWriter and not with the encoder, so two groups swapped in both encoder and decoder,
 * which a round trip alone would pass, still fail here.
 */
#include "programs/monthend/sales_record.h"

#include <gtest/gtest.h>

#include "base/record.h"

namespace qor {
namespace {

CategorySalesRecord Sample() {
  CategorySalesRecord sales;
  // The twelve values all differ, so an item that lands in another's place shows; one amount is
  // negative and one count is zero.
  sales.sales = {Decimal::FromText("412.50"), Decimal::FromText("1650.75"), Decimal::FromText("9822.10"),
                 Decimal::FromText("-3.05")};
  sales.pieces = {31, 127, 802, 1101};
  sales.tickets = {12, 50, 301, 0};
  return sales;
}

TEST(CategorySalesRecord, ItemsAreTwelveNumbersSalesThenPiecesThenTickets) {
  std::string bytes = EncodeCategorySales(Sample(), "QdP3.Trn", 7, 128);
  ASSERT_EQ(bytes.size(), 128u);
  // The twelve items in file order, each in the record convention.
  std::string expected = RecordWriter("QdP3.Trn", 7, 128)
                             .Number(Decimal::FromText("412.5"))
                             .Number(Decimal::FromText("1650.75"))
                             .Number(Decimal::FromText("9822.1"))
                             .Number(Decimal::FromText("-3.05"))
                             .Number(31).Number(127).Number(802).Number(1101)
                             .Number(12).Number(50).Number(301).Number(0)
                             .Bytes();
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x03\x3F\x41\x25", 4)) << "this week's sales come first";
  EXPECT_EQ(DecodeCategorySales(bytes, "QdP3.Trn", 7), Sample());
}

TEST(CategorySalesRecord, ZeroBytesAreAllZero) {
  EXPECT_EQ(DecodeCategorySales(std::string(128, '\0'), "QdP4.Trn", 100), CategorySalesRecord{});
}

TEST(CategorySalesRecord, DamageAndOverflowNameFileAndRecord) {
  std::string damaged(128, '\0');
  damaged[0] = 9;  // a number longer than eight bytes
  try {
    DecodeCategorySales(damaged, "QdP3.Trn", 42);
    // Reached only if the decoder accepts the bytes; without it a missing throw would pass.
    FAIL() << "a damaged record was decoded";
  } catch (const DamagedRecord& error) {
    EXPECT_NE(std::string(error.what()).find("QdP3.Trn"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("42"), std::string::npos) << error.what();
  }
  // 32 bytes are too few for the twelve items of the sample, so the encoder must throw.
  EXPECT_THROW(EncodeCategorySales(Sample(), "QdP4.Trn", 1, 32), platform::Error);
}

TEST(CategorySalesRecord, NumberedByDepartmentAndCategory) {
  struct Case {
    int department, category;
    long record;
  } cases[] = {{1, 1, 1}, {1, 10, 10}, {2, 1, 11}, {7, 3, 63}, {10, 10, 100}};
  for (const Case& c : cases)
    EXPECT_EQ(CategorySalesRecordNumber(c.department, c.category), c.record) << c.department << "/" << c.category;
}

}  // namespace
}  // namespace qor
