#pragma once

// The format settings of an Italian desk for the life of the scope: day/month/
// year dates, 24-hour times, decimal comma; the previous settings come back after.

#include "platform/rtl/SysUtils.h"

class TDateFormatGuard {
public:
    TDateFormatGuard() : FSaved(FormatSettings()) {
        TFormatSettings fs = FSaved;
        fs.DateSeparator = '/';
        fs.TimeSeparator = ':';
        fs.DecimalSeparator = ',';
        fs.ThousandSeparator = '.';
        fs.ShortDateFormat = "dd/mm/yyyy";
        fs.ShortTimeFormat = "hh:nn";
        fs.LongTimeFormat = "hh:nn:ss";
        SetFormatSettings(fs);
    }
    ~TDateFormatGuard() { SetFormatSettings(FSaved); }
    TDateFormatGuard(const TDateFormatGuard&) = delete;
    TDateFormatGuard& operator=(const TDateFormatGuard&) = delete;

private:
    TFormatSettings FSaved;
};
