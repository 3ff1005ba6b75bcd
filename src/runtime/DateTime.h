#pragma once

namespace glint {

// Local calendar date and time; month 1..12, day 1..31.
struct DateTime {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

} // namespace glint
