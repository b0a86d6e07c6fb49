/*
 * Turns calendar fields into one count of milliseconds since 0001-01-01 and back, and supplies the
 * current time through a clock that can be swapped. FromParts checks the fields and packs them;
 * GetParts unpacks them for month arithmetic and text output. Clock and ScopedClock share one
 * global function under a mutex, and an empty function there means the system clock. Nested
 * ScopedClock objects must end in reverse order of creation, because each destructor puts back the
 * clock it found.
 */
#include "foundation/util/date_time.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

namespace foundation {
namespace {

// Days from 0001-01-01 (proleptic Gregorian) to the given date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from 1 March, so the leap day comes last and the month formula needs no
    // leap case. 0001-01-01 becomes day 306 of year 0, and 306 - 719468 + 719162 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 days from 0000-03-01 to 1970-01-01; 719162 from 0001-01-01 to 1970-01-01.
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + 719162;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468 - 719162;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return days[month - 1];
}

constexpr int64_t kMsPerDay = 86400000;

// Rounds toward minus infinity, where plain division rounds toward zero. A count of -1 ms is thus
// day -1 with 86399999 ms left over, so the time of day is never negative.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::mutex g_clock_mutex;
std::function<DateTime()> g_clock;

DateTime SystemNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&t, &local);
    return DateTime::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                               local.tm_sec, static_cast<int>(ms));
}

}  // namespace

bool DateTime::IsValid(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    // The month has to pass before DaysInMonth runs, since it serves there as an array index.
    if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
    if (day < 1 || day > DaysInMonth(year, month)) return false;
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && millisecond >= 0 &&
           millisecond < 1000;
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    if (!IsValid(year, month, day, hour, minute, second, millisecond)) return DateTime();
    int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return FromTicks(days * kMsPerDay + ((hour * 60 + minute) * 60 + second) * int64_t{1000} + millisecond);
}

DateTime::Parts DateTime::GetParts() const {
    Parts p;
    if (IsNull()) return p;
    int64_t days = FloorDiv(*ms_, kMsPerDay);
    int64_t rest = *ms_ - days * kMsPerDay;
    CivilFromDays(days, p.year, p.month, p.day);
    p.millisecond = static_cast<int>(rest % 1000);
    rest /= 1000;
    p.second = static_cast<int>(rest % 60);
    rest /= 60;
    p.minute = static_cast<int>(rest % 60);
    p.hour = static_cast<int>(rest / 60);
    return p;
}

int DateTime::DayOfWeek() const {
    if (IsNull()) return 0;
    // 0001-01-01 was a Monday.
    int64_t days = FloorDiv(*ms_, kMsPerDay);
    // The remainder is negative for days before the epoch; adding 7 brings it into 0..6. Day 0, a
    // Monday, ends up as 2.
    int64_t monday0 = ((days % 7) + 7) % 7;  // 0 = Monday
    return static_cast<int>((monday0 + 1) % 7 + 1);
}

DateTime DateTime::DateOnly() const {
    if (IsNull()) return *this;
    return FromTicks(FloorDiv(*ms_, kMsPerDay) * kMsPerDay);
}

DateTime DateTime::AddMonths(int months) const {
    if (IsNull()) return *this;
    Parts p = GetParts();
    // Months are counted from zero across years: 31 January 2023 plus 1 gives 24277, which splits
    // into 2023 and month 2. The day is then cut to 28, because FromParts returns null for 31
    // February.
    int total = p.year * 12 + (p.month - 1) + months;
    p.year = total / 12;
    p.month = total % 12 + 1;
    if (p.day > DaysInMonth(p.year, p.month)) p.day = DaysInMonth(p.year, p.month);
    return FromParts(p);
}

std::string DateTime::ToString() const {
    if (IsNull()) return "";
    Parts p = GetParts();
    char buf[32];
    if (p.hour == 0 && p.minute == 0 && p.second == 0) {
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p.day, p.month, p.year);
    } else {
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute,
                      p.second);
    }
    return buf;
}

DateTime Clock::Now() {
    std::function<DateTime()> clock;
    {
        // The function is copied under the lock and called after it is released, so a clock that
        // itself uses Clock does not deadlock.
        std::lock_guard lock(g_clock_mutex);
        clock = g_clock;
    }
    return clock ? clock() : SystemNow();
}

void Clock::Set(std::function<DateTime()> now) {
    std::lock_guard lock(g_clock_mutex);
    g_clock = std::move(now);
}

namespace {

// Puts `now` in place and gives the clock it replaced.
std::function<DateTime()> Replace(std::function<DateTime()> now) {
    std::lock_guard lock(g_clock_mutex);
    std::swap(g_clock, now);
    return now;
}

}  // namespace

ScopedClock::ScopedClock(DateTime fixed) : value_(std::make_shared<DateTime>(fixed)) {
    // The lambda holds the shared pointer, not `this`, so SetNow reaches copies of the function
    // already taken and the value outlives this object if they do.
    auto value = value_;
    previous_ = Replace([value] { return *value; });
}

ScopedClock::ScopedClock(std::function<DateTime()> now) : previous_(Replace(std::move(now))) {}

// The clock in place before, so that scopes nest (a test's own clock
// inside its fixture's).
ScopedClock::~ScopedClock() { Clock::Set(std::move(previous_)); }

void ScopedClock::SetNow(DateTime value) {
    if (value_) *value_ = value;
}

}  // namespace foundation
