#pragma once
// The program-wide values that the screens, inputs, grids, reports and
// printers share during one program run. Each group is owned by the layer
// named beside it; the Context holds one of each.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qor {

// Filled by the start-up (frame/).
struct SystemValues {
  // 0 telephone, 1 company name, 2-3 address lines, 4 branch, 5 city line,
  // 6 station count, 7 this station (" 1"), 8 the six device codes,
  // 10 manager and 11 comptroller password, 13-15 highest conveyor slots.
  std::array<std::string, 17> text;
  std::string start_date;  // MM/DD/YY
};

// The system file table (filetable/): fields[row][column], rows 1 to 20,
// columns 0 to 6. Row 0 is unused.
struct FileTable {
  std::array<std::array<std::string, 7>, 21> fields;
};

// The screen's current attribute (screen/).
struct ScreenValues {
  std::uint8_t attribute = 0x00;
};

struct KeyTableEntry {
  std::string code;  // key code text, "27" or "072"
  std::string name;  // "ESC", "UP"
};

// Field input and key tables (screen/).
struct InputValues {
  std::string value;           // InputValue
  std::string key_table_mask;  // KeyTableMask
  bool normal_mode = true;
  bool auto_exit_when_full = true;
  bool masked_echo = false;    // typed characters show as "*" (password cells); one input
  std::vector<std::vector<KeyTableEntry>> key_tables;  // table t at index t - 1
};

// Clock texts (clock/).
struct ClockValues {
  std::string clock_stamp;  // MMDDYYHHMM
  std::string date_text;    // MM/DD/YY
  std::string time_text;    // " 9:07 AM"
  std::string clock_text;   // copy of time_text for the status corner
};

// The grid editor's values (forms/).
struct GridValues {};

// Device names and printer control texts (devices/). The texts are empty
// until SetUpPrinter fills them for the station's printer type, so a
// report on a station without a known printer prints plain text.
struct PrinterValues {
  std::array<std::string, 25> device_names;  // DeviceNames, by device code 0 to 24
  std::string form_length22;
  std::string form_length66;
  std::string pica;
  std::string condensed;
  std::string elite;
  std::string elite_end;
  std::string elongated_on;
  std::string elongated_off;
  std::string bold_on;
  std::string bold_off;
  std::string underline_on;
  std::string underline_off;
  std::string graphics_start;
  std::string graphics_row_end;
  std::string graphics_end;
};

}  // namespace qor
