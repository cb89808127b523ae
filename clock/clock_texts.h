#pragma once
// The time and date texts shown in the status corner, in grid cells and on
// reports. All dates are two-digit-year texts; there is no calendar
// arithmetic.

#include <string>
#include <string_view>

#include "context/context.h"

namespace qor {

// MMDDYYHHMM from a date (MM-DD-YYYY or MM/DD/YY) and a time (HH:MM...).
std::string ClockStamp(std::string_view date, std::string_view time);
// The 12-hour time of a stamp, 8 characters (" 9:07 AM").
std::string Time12(std::string_view stamp);

// ctx.clock.clock_stamp := MMDDYYHHMM from a date (MM-DD-YYYY or MM/DD/YY)
// and a time (HH:MM...).
void MakeStamp(Context& ctx, std::string_view date, std::string_view time);
// ctx.clock.date_text := MM/DD/YY from MMDDYY. An empty or blank date
// becomes "000000", in the caller's text too.
void FormatDate6(Context& ctx, std::string& date);
// ctx.clock.time_text := the 12-hour time of a stamp, 8 characters.
void FormatTime12(Context& ctx, std::string_view stamp);
// Reads the PC clock into the stamp and ctx.clock.clock_text.
void UpdateClock(Context& ctx);

}  // namespace qor
