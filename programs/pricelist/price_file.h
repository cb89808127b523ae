#pragma once
// The price list file: for each department and category a record with the
// category name and ten priced items. And the change file beside it, where
// every saved category is marked for the point-of-sale stations.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/decimal.h"
#include "context/context.h"
#include "context/values.h"
#include "platform/files.h"
#include "programs/pricelist/record_writes.h"

namespace qor {

inline constexpr int kCategories = 10;
inline constexpr int kPriceItems = 10;
inline constexpr int kPriceChangeRecordLength = 48;
inline constexpr const char* kPriceChangeFile = "QdP0.Trn";
inline constexpr const char* kPriceChangeMark = "U";

// Record of a department's category in the price list and change files:
// department 1 holds records 1 to 10, department 10 category 10 is 100.
long PriceRecordNumber(int category, int department);

// Thirty-three items: item 1 kept as read, item 2 always written as 0, the
// category name, then name and amount of items 1 to 10, then their pieces.
// Index 0 of the arrays is the category; amount and pieces of index 0 are
// not stored.
struct PriceRecord {
  std::string carried;
  std::array<std::string, kPriceItems + 1> name;
  std::array<Decimal, kPriceItems + 1> amount;
  std::array<std::int16_t, kPriceItems + 1> pieces{};
};

std::string PriceRecordBytes(const PriceRecord& record, const std::string& file_name, long number, int length);
PriceRecord PriceRecordFrom(std::string bytes, const std::string& file_name, long number);

// Four items: the mark "U", the category name left-justified in 20, and two
// items written as 0 that only the point-of-sale programs read.
struct PriceChangeRecord {
  std::string mark;
  std::string category_name;
  std::int16_t item3 = 0;
  Decimal item4;
};

std::string PriceChangeRecordBytes(const PriceChangeRecord& record, const std::string& file_name, long number);
PriceChangeRecord PriceChangeRecordFrom(std::string bytes, const std::string& file_name, long number);

// The price list file of the file table.
class PriceFile {
 public:
  PriceFile(platform::FileSystem& files, const FileTable& table, platform::Access access);
  PriceRecord Read(int category, int department);
  // A record that does not fit the row's record length is refused and
  // nothing is written.
  void Write(int category, int department, const PriceRecord& record);
  // The same record encoded for a save of several (WriteAllOrNone).
  RecordWrite PlanWrite(int category, int department, const PriceRecord& record);
  void Close() { file_.reset(); }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  int length_;
  std::unique_ptr<platform::RandomFile> file_;
};

// "QdP0.Trn" on the drive of the price list file.
std::string PriceChangeFileName(const FileTable& table);

class PriceChangeFile {
 public:
  PriceChangeFile(platform::FileSystem& files, const FileTable& table, platform::Access access);
  PriceChangeRecord Read(int category, int department);
  void Write(int category, int department, const PriceChangeRecord& record);
  RecordWrite PlanWrite(int category, int department, const PriceChangeRecord& record);
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  std::unique_ptr<platform::RandomFile> file_;
};

// The jobs on the price list keep the file open from OpenPriceFile to
// ClosePriceFile and release it from the station's hold at both ends.
PriceFile OpenPriceFile(Context& ctx, platform::Access access = platform::Access::kReadWrite);
void ClosePriceFile(Context& ctx, PriceFile& file);
PriceRecord ReadPriceRecord(PriceFile& file, int category, int department);
void WritePriceRecord(PriceFile& file, int category, int department, const PriceRecord& record);

}  // namespace qor
