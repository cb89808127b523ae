/*
 * Writes the demo installation to an in-memory file system and reads it back through the record
 * classes the programs use, so that both the figures and their encoding are checked. The start-up
 * test goes further and runs real program start-ups on it, each on a station of its own. The other
 * tests walk through all departments and categories and take the price file's category name as the
 * sign that a category is priced; where it is empty, the change and sales records must be empty
 * too.
 */
#include "tools/setup/demo_shop.h"

#include <gtest/gtest.h>

#include "context/fake_station.h"
#include "filetable/file_table.h"
#include "frame/startup.h"
#include "records/category_sales.h"
#include "records/departments.h"
#include "records/price_changes.h"
#include "records/price_list.h"

namespace qor {
namespace {

class DemoShopTest : public ::testing::Test {
 protected:
  // The members are set up before this body runs, so the reference to the station's files is
  // already bound. Each test gets a newly written installation.
  DemoShopTest() { WriteInstallation(files, DemoInstallation()); }

  CategorySalesRecord Sales(int row, int department, int category) {
    return CategorySalesFile(files, table, row, platform::Access::kRead)
        .Read({.department = department, .category = category});
  }

  // Must stay ahead of the reference below, which is bound to its files.
  FakeStation station;
  platform::MemoryFileSystem& files = station.files;
  const FileTable table = DefaultFileTable('C');
};

TEST_F(DemoShopTest, EveryProgramStartsWithTheShopsCompanyAndThreeStations) {
  for (const ProgramIdentity* program : {&kUtilitiesProgram, &kMonthEndProgram, &kPriceListProgram, &kCompanyProgram}) {
    // The expected text is six numbers of two digits: printer 9 of station 1 becomes 09, and the
    // five other devices are 00.
    for (auto [station_number, devices] : {std::pair{1, "090000000000"}, {2, "110000000000"}, {3, "010000000000"}}) {
      platform::Settings settings;
      settings.station = station_number;
      // A new station for each combination, because WriteInstallation refuses when its files are
      // there already.
      FakeStation run(settings);
      WriteInstallation(run.files, DemoInstallation());
      // Stops the test when start-up fails, as the texts checked next would not have been filled
      // in.
      ASSERT_NO_THROW(StartUp(run.context, *program)) << program->name << " on station " << station_number;
      const auto& text = run.context.system.text;
      EXPECT_EQ(text[1], "BRIGHTWAY CLEANERS      ") << program->name;
      EXPECT_EQ(text[5], "Springfield  IL    62704-1234") << program->name;
      EXPECT_EQ(text[6], "3") << program->name;
      EXPECT_EQ(text[8], devices) << program->name << ": a printer with condensed print for the wide reports";
    }
  }
}

TEST_F(DemoShopTest, TenNamedDepartmentsAsTheEditorWouldStoreThem) {
  DepartmentFile departments(files, table, platform::Access::kRead);
  for (int d = 1; d <= kDepartments; ++d) {
    DepartmentRecord record = departments.Read(d);
    EXPECT_FALSE(record.name.empty()) << "department " << d;
    EXPECT_EQ(record.name.size(), 14u) << record.name;
    EXPECT_EQ(record.name.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << record.name;
    EXPECT_LE(record.tax_code, Decimal(kHighestTaxCode)) << record.name;
    EXPECT_TRUE(record.TicketPrintingOn()) << record.name;
    EXPECT_FALSE(record.TicketSequencingOn()) << record.name;
    EXPECT_EQ(record.sequence, "0") << record.name;
  }
  // This record lies apart from the numbered departments and repeats the last of them, so its
  // sequence is 0 as well.
  EXPECT_EQ(departments.Read(kMasterSequenceRecord).sequence, "0") << "the master sequence";
}

// Every category holds what the price list editor accepts: names of up to
// 20 characters without outer blanks, at most two digits of pieces and
// three of an amount with two decimals; and the change file lists the
// category under its name.
TEST_F(DemoShopTest, PricesFitTheEditorsFieldsAndTheChangeFileNamesTheCategories) {
  PriceFile prices(files, table, platform::Access::kRead);
  PriceChangeFile changes(files, table, platform::Access::kRead);
  for (int d = 1; d <= kDepartments; ++d) {
    int priced_categories = 0;
    for (int c = 1; c <= kCategories; ++c) {
      PriceRecord price = prices.Read({d, c});
      PriceChangeRecord change = changes.Read({d, c});
      const std::string where = "department " + std::to_string(d) + " category " + std::to_string(c);
      if (price.name[0].empty()) {
        // No change record was put for such a category, so its name must read as empty.
        EXPECT_EQ(change.category_name, "") << where;
        continue;
      }
      ++priced_categories;
      EXPECT_EQ(change.mark, "U") << where;
      // The change file pads the name and the price file does not: SUITS is compared with fifteen
      // blanks added.
      EXPECT_EQ(change.category_name, (price.name[0] + std::string(20, ' ')).substr(0, 20)) << where;
      for (int item = 0; item <= kPriceItems; ++item) {
        const std::string& name = price.name[item];
        EXPECT_LE(name.size(), 20u) << where;
        EXPECT_TRUE(name.empty() || (name.front() != ' ' && name.back() != ' ')) << where << ": " << name;
        // Slot 0 is the category name, which has no pieces or amount.
        if (item == 0) continue;
        // A slot is either filled or wholly blank. SUITS has three items, so from slot 4 on the
        // name, the pieces and the amount must all be empty.
        EXPECT_EQ(name.empty(), price.pieces[item] == 0 && price.amount[item].IsZero()) << where << " item " << item;
        EXPECT_TRUE(price.pieces[item] >= 0 && price.pieces[item] <= 99) << where;
        EXPECT_TRUE(price.amount[item] >= Decimal(0) && price.amount[item] <= Decimal::FromText("999.99")) << where;
        // Rounding changes nothing only when the amount has no more than two decimals.
        EXPECT_EQ(price.amount[item].Rounded(2), price.amount[item]) << where;
      }
    }
    EXPECT_GE(priced_categories, 1) << "department " << d;
  }
}

TEST_F(DemoShopTest, AMonthOfCashAndDropInSalesForEveryPricedCategory) {
  PriceFile prices(files, table, platform::Access::kRead);
  for (int row : {file_row::kCashSales, file_row::kAccrualSales}) {
    for (int d = 1; d <= kDepartments; ++d) {
      for (int c = 1; c <= kCategories; ++c) {
        CategorySalesRecord sales = Sales(row, d, c);
        const std::string where = "row " + std::to_string(row) + " record " + std::to_string(CategoryKey{d, c}.Record());
        if (prices.Read({d, c}).name[0].empty()) {
          // The files do hold a record here, but one with every figure at zero.
          EXPECT_EQ(sales, CategorySalesRecord{}) << where;
          continue;
        }
        for (const auto* figures : {&sales.sales, &sales.pieces, &sales.tickets}) {
          const auto& f = *figures;
          EXPECT_GT(f[kThisWeek], Decimal(0)) << where;
          // Strictly less, so rounding must not lift a small week up to its month: the 3 cash
          // tickets of SHINE give a week of 1.
          EXPECT_LT(f[kThisWeek], f[kThisMonth]) << where;
          EXPECT_LT(f[kThisMonth], f[kThisYear]) << where;
          EXPECT_GT(f[kLastYear], Decimal(0)) << where;
        }
        for (int period = 0; period < kSalesPeriods; ++period) {
          EXPECT_EQ(sales.pieces[period].Rounded(0), sales.pieces[period]) << where;
          // Tickets are two thirds of the items sold and each item has at least one piece. Both
          // totals are scaled and rounded alike, so the order holds in every period.
          EXPECT_LE(sales.tickets[period], sales.pieces[period]) << where;
        }
      }
    }
  }
  // SUITS sells 18, 25 and 32 for cash but 19, 27 and 30 as drop-in, so the amounts are 1221.60
  // and 1231.55.
  EXPECT_NE(Sales(file_row::kCashSales, 1, 1), Sales(file_row::kAccrualSales, 1, 1)) << "drop-in is not a copy of cash";
}

}  // namespace
}  // namespace qor
