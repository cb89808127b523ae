// The record codec and every record decoder of records/: a record that
// decodes must encode again within its length and decode to the same
// values; anything else must be refused as a damaged record, never crash.
// An encode refused after a decode escapes as an exception: a crash. The
// record lengths are the catalogue's (records/catalogue.h), and every
// record file's check there must find damage, never throw it.

#include <cstdint>

#include "base/record.h"
#include "fuzz/fuzz_support.h"
#include "filetable/file_table.h"
#include "records/catalogue.h"
#include "records/category_sales.h"
#include "records/departments.h"
#include "records/password_levels.h"
#include "records/price_changes.h"
#include "records/price_list.h"
#include "records/stations.h"

namespace qor::fuzz {
namespace {

constexpr const char* kFile = "FUZZ.DAT";

// Items in the order the first byte's bit pairs give, until the record
// runs out or an item is damaged. Every number read must survive a write
// and a read back.
void DecodeItems(unsigned kinds, const std::string& record) {
  RecordReader reader(record, kFile, 1);
  for (std::size_t item = 0; item <= record.size(); ++item) {
    switch ((kinds >> (2 * (item % 4))) & 3) {
      case 0:
        reader.Text();
        break;
      case 1:
        reader.Integer();
        break;
      default: {
        const Decimal number = reader.Number();
        const std::string written = RecordWriter(kFile, 1, 9).Number(number).Bytes();
        Require(RecordReader(written, kFile, 1).Number() == number, "a number reads back as written");
      }
    }
  }
}

template <class Decode, class Encode>
void RoundTrip(const std::string& record, Decode decode, Encode encode) {
  const auto decoded = decode(record);
  const std::string encoded = encode(decoded);
  Require(encoded.size() == record.size(), "a decoded record encodes to its length");
  Require(decode(encoded) == decoded, "a decoded record reads back as written");
}

// The record length of a catalogue row's file in a new installation.
int LengthOf(const SharedFile& file) {
  static const FileTable table = DefaultFileTable('C');
  return Place(file, &table)->record_length;
}
int RowLength(int row) { return LengthOf(*SharedFileOfRow(row)); }

// Each record file's check, on record 1, 2 or 3 as the choice gives.
void CheckEachRecordFile(unsigned choice, const std::string& bytes) {
  const long record = 1 + static_cast<long>(choice / 16 % 3);
  for (const SharedFile& file : Catalogue())
    if (file.form == FileForm::kRecords && file.check) file.check(kFile, record, AsRecord(bytes, LengthOf(file)));
}

void Decode(unsigned choice, const std::string& bytes) {
  switch (choice % 9) {
    case 0:
      DecodeItems(bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]), bytes.substr(bytes.empty() ? 0 : 1));
      break;
    case 1: {
      const int length = RowLength(file_row::kDepartments);
      RoundTrip(
          AsRecord(bytes, length), [](std::string r) { return DecodeDepartmentRecord(std::move(r), kFile, 1); },
          [length](const DepartmentRecord& d) { return EncodeDepartmentRecord(d, kFile, 1, length); });
      break;
    }
    case 2: {
      const int length = RowLength(file_row::kPriceList);
      RoundTrip(
          AsRecord(bytes, length), [](std::string r) { return DecodePriceRecord(std::move(r), kFile, 1); },
          [length](const PriceRecord& p) { return EncodePriceRecord(p, kFile, 1, length); });
      break;
    }
    case 3: {
      const int length = RowLength(file_row::kCashSales);
      RoundTrip(
          AsRecord(bytes, length), [](std::string r) { return DecodeCategorySalesRecord(std::move(r), kFile, 1); },
          [length](const CategorySalesRecord& s) { return EncodeCategorySalesRecord(s, kFile, 1, length); });
      break;
    }
    case 4:
      RoundTrip(
          AsRecord(bytes, kPriceChangeRecordLength),
          [](std::string r) { return DecodePriceChangeRecord(std::move(r), kFile, 1); },
          [](const PriceChangeRecord& c) { return EncodePriceChangeRecord(c, kFile, 1); });
      break;
    case 5:
      RoundTrip(
          AsRecord(bytes, kStationRecordLength), [](std::string r) { return DecodeStationCountRecord(std::move(r)); },
          [](const StationCountRecord& c) { return EncodeStationCountRecord(c); });
      break;
    case 6:
      RoundTrip(
          AsRecord(bytes, kStationRecordLength),
          [](std::string r) { return DecodeStationDevicesRecord(std::move(r), StationNumber{2}); },
          [](const StationDevicesRecord& d) { return EncodeStationDevicesRecord(d, StationNumber{2}); });
      break;
    case 7: {
      // Kept byte for byte: the levels are written over the record as read.
      const std::string record = AsRecord(bytes, kPasswordLevelRecordLength);
      Require(EncodePasswordLevelsRecord(DecodePasswordLevelsRecord(record)) == record,
              "password levels keep every byte");
      DecodePasswordLevelsRecord(bytes);  // a short record reads its missing levels as 0
      break;
    }
    default:
      CheckEachRecordFile(choice, bytes);
  }
}

}  // namespace
}  // namespace qor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const qor::fuzz::Split input = qor::fuzz::Choose(data, size);
  try {
    qor::fuzz::Decode(input.choice, input.rest);
  } catch (const qor::DamagedRecord&) {
    // refused by name; any other failure escapes and is a crash
  }
  return 0;
}
