#pragma once
// The forms in which the station names files and records to the file
// server. The point-of-sale programs of the installation form the same
// names for the same records, so these forms must not change.

#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/record_lock_key.h"

namespace qor {

// The record number whose lock a save of record 1 takes in a file whose
// record 1 lock stands for the whole file in long jobs (the station devices
// and the station test hold record 1 of "Qd2.Mas" for as long as the user
// stays in them). 0 names no record, so no job holds it for longer than a
// save.
inline constexpr long kRecordOneSaveLock = 0;

// The lock of data record `record` (1 to 65535) of a file; Error naming
// the file and record for any other number, the save lock's 0 included.
platform::RecordLockKey DataRecordLock(const platform::DosName& file, long record);

// The attribute byte of a four-character flag text, "N" meaning off:
// shareable 80h, system 04h, hidden 02h, read-only 01h. "SNNN" is 80h.
int AttributeByte(std::string_view flags);

// The 38-character file name block text of a normalised name
// ("F:QD2     .MAS"): the drive letter, the 8 name and 3 extension
// characters, 26 blanks.
std::string FileNameBlockText(std::string_view normalised_name);

// The 38-byte file name block the server takes from that text: the drive
// number (A = 1), the 11 name characters with every "_" turned into a
// blank, 26 zero bytes.
std::string FileNameBlock(std::string_view block_text);

}  // namespace qor
