/*
 * Builds the demo installation in memory, starting from a fresh one and replacing or adding the
 * files that hold shop data. The constant tree of Shop() feeds most of it: departments, categories
 * and items become the department, price and price change records, and the same items times a
 * computed monthly count become the cash and drop-in sales. Each random-access file grows in its
 * own RecordImage and enters the installation through PutFile once its records are complete. The
 * sales figures come from fixed arithmetic, without clock or random numbers.
 */
#include "tools/setup/demo_shop.h"

#include <vector>

#include "filetable/file_table.h"
#include "records/stations.h"
#include "records/company.h"
#include "records/category_sales.h"
#include "records/departments.h"
#include "records/price_changes.h"
#include "records/price_list.h"

namespace qor {

namespace {

// The amount stays text until Decimal::FromText reads it, so 12.95 never passes through a binary
// fraction. The pieces are what one sale of the item adds to the piece count: 2 for a two-piece
// suit.
struct PricedItem {
  const char* name;
  int pieces;
  const char* amount;
};

// The order of the items decides their slots in the price record: the first goes to slot 1,
// because slot 0 holds the category's own name.
struct Category {
  const char* name;
  std::vector<PricedItem> items;
};

struct Department {
  const char* name;
  int tax_code;
  int max_pieces;
  bool tags;
  std::vector<Category> categories;
};

// Built at the first call and then shared by reference. The place in each list is the number used
// in the files, counted from 1. DemoInstallation reads entries up to kDepartments without a check,
// so the list must hold at least that many, and categories beyond kCategories would be left out.
const std::vector<Department>& Shop() {
  static const std::vector<Department> shop = {
      {"DRY CLEANING", 1, 20, true,
       {{"SUITS", {{"2-PIECE SUIT", 2, "12.95"}, {"3-PIECE SUIT", 3, "16.50"}, {"TUXEDO", 2, "18.00"}}},
        {"JACKETS & COATS",
         {{"SPORT COAT", 1, "7.25"}, {"OVERCOAT", 1, "14.50"}, {"RAINCOAT", 1, "12.00"}, {"PARKA", 1, "15.75"}}},
        {"TROUSERS & SKIRTS", {{"TROUSERS", 1, "6.25"}, {"SKIRT", 1, "6.25"}, {"PLEATED SKIRT", 1, "8.50"}}},
        {"DRESSES", {{"DRESS", 1, "11.50"}, {"EVENING DRESS", 1, "22.00"}, {"JUMPSUIT", 1, "12.50"}}},
        {"KNITS & SWEATERS", {{"SWEATER", 1, "6.75"}, {"CARDIGAN", 1, "6.75"}, {"VEST", 1, "4.50"}}}}},
      {"LAUNDRY", 1, 30, true,
       {{"WASH & FOLD", {{"BAG UP TO 10 LB", 1, "17.50"}, {"BAG UP TO 20 LB", 1, "32.00"}}},
        {"BEDDING", {{"SHEET SET", 3, "9.50"}, {"PILLOWCASE", 1, "2.00"}, {"BLANKET", 1, "14.00"}}},
        {"TABLE LINEN", {{"TABLECLOTH", 1, "8.75"}, {"NAPKIN", 1, "1.25"}}}}},
      {"SHIRTS", 1, 40, true,
       {{"LAUNDERED SHIRTS", {{"ON HANGER", 1, "2.95"}, {"FOLDED", 1, "3.25"}, {"STARCHED", 1, "3.25"}}},
        {"BLOUSES", {{"BLOUSE", 1, "5.50"}, {"SILK BLOUSE", 1, "7.95"}}},
        {"POLO & KNIT SHIRTS", {{"POLO SHIRT", 1, "3.95"}}}}},
      {"PRESSING", 1, 20, true,
       {{"PRESS ONLY",
         {{"SUIT", 2, "7.50"}, {"TROUSERS", 1, "3.75"}, {"DRESS", 1, "6.50"}, {"SHIRT", 1, "2.25"}}},
        {"STEAM", {{"DRAPERY PANEL", 1, "9.00"}}}}},
      {"ALTERATIONS", 0, 10, true,
       {{"HEMS",
         {{"TROUSER HEM", 1, "9.00"}, {"CUFFED HEM", 1, "11.00"}, {"SKIRT HEM", 1, "12.00"}, {"DRESS HEM", 1, "16.00"}}},
        {"ZIPPERS", {{"TROUSER ZIPPER", 1, "14.00"}, {"JACKET ZIPPER", 1, "22.00"}}},
        {"TAKE IN / LET OUT", {{"WAIST", 1, "13.50"}, {"SEAT", 1, "11.00"}, {"SLEEVES", 1, "18.00"}}},
        {"REPAIRS", {{"BUTTON", 1, "1.50"}, {"PATCH", 1, "8.00"}, {"SEAM", 1, "5.00"}}}}},
      {"HOUSEHOLD", 1, 10, true,
       {{"COMFORTERS", {{"TWIN", 1, "24.00"}, {"QUEEN", 1, "29.00"}, {"KING", 1, "34.00"}}},
        {"DRAPERIES", {{"UNLINED PANEL", 1, "12.50"}, {"LINED PANEL", 1, "16.50"}}},
        {"RUGS", {{"SMALL RUG", 1, "18.00"}, {"LARGE RUG", 1, "45.00"}}}}},
      {"LEATHER/SUEDE", 1, 5, true,
       {{"JACKETS", {{"LEATHER JACKET", 1, "45.00"}, {"SUEDE JACKET", 1, "55.00"}}},
        {"COATS", {{"LEATHER COAT", 1, "65.00"}, {"SHEEPSKIN COAT", 1, "85.00"}}},
        {"ACCESSORIES", {{"GLOVES", 2, "15.00"}, {"HANDBAG", 1, "30.00"}}}}},
      {"WEDDING GOWNS", 1, 3, true,
       {{"GOWNS", {{"CLEAN & PRESS", 1, "150.00"}, {"CLEAN & BOX", 1, "225.00"}, {"PRESERVATION", 1, "275.00"}}},
        {"VEILS", {{"VEIL", 1, "35.00"}}}}},
      {"STORAGE", 0, 50, false,
       {{"SEASONAL STORAGE", {{"COAT", 1, "12.00"}, {"FUR", 1, "35.00"}, {"BOX UP TO 10 ITEMS", 1, "49.00"}}}}},
      {"SHOE REPAIR", 1, 6, false,
       {{"HEELS", {{"MEN'S HEELS", 2, "18.00"}, {"WOMEN'S HEELS", 2, "14.00"}}},
        {"SOLES", {{"HALF SOLES", 2, "35.00"}, {"FULL SOLES", 2, "55.00"}}},
        {"SHINE", {{"SHINE", 2, "5.00"}}}}},
  };
  return shop;
}

// The order of the fields is what gives them their meaning. The ZIP code is nine digits without
// the hyphen; start-up shows it as 62704-1234.
const std::vector<std::string> kCompany = {
    "1",  "BRIGHTWAY CLEANERS", "1200 Harbor Boulevard", "Suite 4",       "Springfield", "IL", "627041234",
    "217-555-0143", "Maria Alvarez", "Thomas Reed", "", "", "400", "800", "",
};

// A random-access file built record by record; records not put are zero.
class RecordImage {
 public:
  explicit RecordImage(int length) : length_(length) {}
  // Record numbers start at 1. With a length of 64, record 3 starts at byte 128 and the image
  // grows to 192 bytes, with zeros in any gap before it. Records may come in any order, and a
  // second Put of the same number replaces the first.
  void Put(long number, const std::string& record) {
    const std::size_t offset = static_cast<std::size_t>(number - 1) * length_;
    if (bytes_.size() < offset + length_) bytes_.resize(offset + length_, '\0');
    // This takes out exactly one record's length, so the record passed in must be that long; any
    // other size would shift the records behind it.
    bytes_.replace(offset, length_, record);
  }
  std::string Bytes() const { return bytes_; }

 private:
  int length_;
  std::string bytes_;
};

DepartmentRecord DemoDepartment(const Department& department) {
  DepartmentRecord record;
  // As the department editor stores it: the form's 14 characters.
  record.name = department.name;
  // SHIRTS gets eight blanks here; a name of more than 14 characters would be cut.
  record.name.resize(14, ' ');
  record.tax_code = department.tax_code;
  record.sequence = "0";
  record.max_pieces = static_cast<std::int16_t>(department.max_pieces);
  record.tag_printing = department.tags ? kSwitchOn : kSwitchOff;
  record.ticket_printing = kSwitchOn;
  // TicketSequencingOn() reads this value as off.
  record.ticket_sequencing = -1;
  return record;
}

// How many of an item the shop takes in a month: varied but fixed, so
// that every demo installation holds the same figures.
int MonthlyCount(int department, int category, int item, bool drop_in) {
  // The remainder is 0 to 40, so a count is 4 to 44. Department 1, category 1, item 1 gives 55 %
  // 41 = 14 and so a count of 18.
  int count = 4 + (department * 37 + category * 11 + item * 7) % 41;
  // Shifts the count by -2 to +2, so that drop-in figures differ from cash yet never fall below 2.
  // The same item gets 3 % 5 - 2 = 1 more, which makes 19.
  if (drop_in) count += (department + category + item) % 5 - 2;
  return count;
}

// A month of one category's sales, with the week, the year so far and
// last year in proportion to it.
CategorySalesRecord MonthOfSales(int department, int category, const Category& priced, bool drop_in) {
  Decimal amount, pieces, tickets;
  for (std::size_t item = 0; item < priced.items.size(); ++item) {
    const int count = MonthlyCount(department, category, static_cast<int>(item) + 1, drop_in);
    // For the cash sales of SUITS the counts are 18, 25 and 32, which gives 233.10 + 412.50 +
    // 576.00 = 1221.60.
    amount += Decimal(count) * Decimal::FromText(priced.items[item].amount);
    pieces += Decimal(count * priced.items[item].pieces);
    // Two thirds of the count, rounded up in whole numbers: 18, 25 and 32 items make 12, 17 and 22
    // tickets. An item therefore never has more tickets than pieces.
    tickets += Decimal((count * 2 + 2) / 3);
  }
  CategorySalesRecord sales;
  // Works out the other periods from the month. An amount of 1221.60 gives 280.97 for the week and
  // 9039.84 for the year. Pieces and tickets are rounded to whole numbers, and the smallest month,
  // 3 tickets for SHINE, still leaves 1 for the week.
  auto spread = [](const Decimal& month, int decimals, std::array<Decimal, kSalesPeriods>& periods) {
    periods[kThisWeek] = (month * Decimal::FromText("0.23")).Rounded(decimals);
    periods[kThisMonth] = month;
    periods[kThisYear] = (month * Decimal::FromText("7.4")).Rounded(decimals);
    periods[kLastYear] = (month * Decimal::FromText("11.6")).Rounded(decimals);
  };
  spread(amount, 2, sales.sales);
  spread(pieces, 0, sales.pieces);
  spread(tickets, 0, sales.tickets);
  return sales;
}

// The demo's stations and their printers, whose condensed print holds the
// month-end reports' lines of 121 columns: an IBM Printer/80 and an Epson
// FX80/100 (dot matrix) and an HP LaserJet + (laser); nothing on the
// serial ports.
std::string DemoStationFile() {
  // One printer for each station, in station order. Raising kDemoStations needs another entry
  // here, since a slot without one would be a null pointer.
  constexpr const char* kPrinters[kDemoStations] = {"9", "11", "1"};
  // The count must come first: it is record 1, and station n follows in record n + 1.
  std::string bytes = EncodeStationCountRecord({std::to_string(kDemoStations), "", ""});
  for (int station = 1; station <= kDemoStations; ++station)
    bytes += EncodeStationDevicesRecord({{kPrinters[station - 1], "0", "0", "0", "0", ""}}, StationNumber{station});
  return bytes;
}

}  // namespace

Installation DemoInstallation() {
  Installation installation = FreshInstallation();
  // The names must agree with those of the fresh installation, or PutFile would add a second file
  // instead of filling the empty one.
  const FileTable table = DefaultFileTable('C');
  PutFile(installation, kStationFileName, DemoStationFile());
  PutFile(installation, kCompanyFileName, CompanyFile(kCompany));

  const FileNames departments_file = FileParameters(table, file_row::kDepartments);
  const FileNames price_file = FileParameters(table, file_row::kPriceList);
  const FileNames cash_file = FileParameters(table, file_row::kCashSales);
  const FileNames accrual_file = FileParameters(table, file_row::kAccrualSales);
  const std::string change_file = PriceChangeFileName(table);
  RecordImage departments(departments_file.record_length), prices(price_file.record_length),
      changes(kPriceChangeRecordLength), cash(cash_file.record_length), accrual(accrual_file.record_length);

  // Declared outside the loop because the department of the last round is needed again for the
  // master sequence record.
  DepartmentRecord last;
  for (int d = 1; d <= kDepartments; ++d) {
    const Department& department = Shop()[d - 1];
    last = DemoDepartment(department);
    departments.Put(d, EncodeDepartmentRecord(last, departments_file.data, d, departments_file.record_length));
    for (int c = 1; c <= kCategories; ++c) {
      const long number = CategoryKey{.department = d, .category = c}.Record();
      // Categories the shop does not have keep these blank records. They are still put below, so
      // the price and sales files have a record for every category of every department.
      PriceRecord price;
      CategorySalesRecord cash_sales, accrual_sales;
      if (c <= static_cast<int>(department.categories.size())) {
        const Category& category = department.categories[c - 1];
        price.name[0] = category.name;
        for (std::size_t item = 0; item < category.items.size(); ++item) {
          price.name[item + 1] = category.items[item].name;
          price.pieces[item + 1] = static_cast<std::int16_t>(category.items[item].pieces);
          price.amount[item + 1] = Decimal::FromText(category.items[item].amount);
        }
        // Only priced categories get a change record; the numbers between them stay zero in the
        // image.
        PriceChangeRecord change;
        change.mark = kPriceChangeMark;
        change.category_name = category.name;
        change.category_name.resize(20, ' ');
        changes.Put(number, EncodePriceChangeRecord(change, change_file, number));
        cash_sales = MonthOfSales(d, c, category, false);
        // The same items and prices as the cash sales, with the shifted counts.
        accrual_sales = MonthOfSales(d, c, category, true);
      }
      prices.Put(number, EncodePriceRecord(price, price_file.data, number, price_file.record_length));
      cash.Put(number, EncodeCategorySalesRecord(cash_sales, cash_file.data, number, cash_file.record_length));
      accrual.Put(number, EncodeCategorySalesRecord(accrual_sales, accrual_file.data, number, accrual_file.record_length));
    }
  }
  // Record 20 holds the master sequence with the items of the department
  // saved last, as the department editor leaves it.
  departments.Put(kMasterSequenceRecord, EncodeDepartmentRecord(last, departments_file.data, kMasterSequenceRecord,
                                                               departments_file.record_length));

  // Files not named here or above, such as the key tables, stay as the fresh installation made
  // them.
  PutFile(installation, departments_file.data, departments.Bytes());
  PutFile(installation, price_file.data, prices.Bytes());
  PutFile(installation, change_file, changes.Bytes());
  PutFile(installation, cash_file.data, cash.Bytes());
  PutFile(installation, accrual_file.data, accrual.Bytes());
  return installation;
}

}  // namespace qor
