/*
 * Turns date and time texts into a ten-character stamp, and stamps into texts for display, purely
 * by character position. The string functions do the cutting; the Context versions store their
 * results in ctx.clock. UpdateClock chains them: PC clock, stamp, 12-hour time, clock text.
 */
#include "clock/clock_texts.h"

#include <string>

namespace qor {

namespace {

// A start past the end gives an empty text, where substr alone would throw.
std::string Cut(std::string_view text, std::size_t from, std::size_t count) {
  return from < text.size() ? std::string(text.substr(from, count)) : std::string();
}

std::string LastChars(std::string_view text, std::size_t count) {
  return std::string(text.size() > count ? text.substr(text.size() - count) : text);
}

// The value of a text of digits; 0 when it has none.
int Value(std::string_view digits) {
  int value = 0;
  std::size_t i = 0;
  while (i < digits.size() && digits[i] == ' ') ++i;
  for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) value = value * 10 + (digits[i] - '0');
  return value;
}

}  // namespace

std::string ClockStamp(std::string_view date, std::string_view time) {
  return Cut(date, 0, 2) + Cut(date, 3, 2) + LastChars(date, 2) + Cut(time, 0, 2) + Cut(time, 3, 2);
}

// Stamp 0314241407 has hour 14, so 2 and PM, giving " 2:07 PM"; for 12:30 the cut to eight drops
// the leading space.
std::string Time12(std::string_view stamp) {
  std::string h2 = Cut(stamp, 6, 2);
  int hour = Value(h2);
  if (h2 >= "13") hour -= 12;
  std::string minute = stamp.size() > 8 ? std::to_string(Value(Cut(stamp, 8, 2))) : "0";
  if (minute.size() == 1) minute = "0" + minute;
  std::string suffix = h2 > "11" ? "PM" : "AM";
  return LastChars(" " + std::to_string(hour) + ":" + minute + " " + suffix, 8);
}

void MakeStamp(Context& ctx, std::string_view date, std::string_view time) { ctx.clock.clock_stamp = ClockStamp(date, time); }

void FormatDate6(Context& ctx, std::string& date) {
  // Blanks in the first six characters are enough, whatever follows them.
  if (date.find_first_not_of(' ') == std::string::npos || date.substr(0, 6).find_first_not_of(' ') == std::string::npos)
    date = "000000";
  ctx.clock.date_text = Cut(date, 0, 2) + "/" + Cut(date, 2, 2) + "/" + Cut(date, 4, 2);
}

void FormatTime12(Context& ctx, std::string_view stamp) { ctx.clock.time_text = Time12(stamp); }

// Overwrites time_text too, because FormatTime12 leaves its result there.
void UpdateClock(Context& ctx) {
  MakeStamp(ctx, ctx.services.clock.Date(), ctx.services.clock.Time());
  std::string stamp = ctx.clock.clock_stamp;
  FormatTime12(ctx, stamp);
  ctx.clock.clock_text = ctx.clock.time_text;
}

}  // namespace qor
