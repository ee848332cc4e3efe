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

// Any format settings for the life of the scope; the previous ones come back after.
class TFormatSettingsGuard {
public:
    explicit TFormatSettingsGuard(const TFormatSettings& settings) : FSaved(FormatSettings()) {
        SetFormatSettings(settings);
    }
    ~TFormatSettingsGuard() { SetFormatSettings(FSaved); }
    TFormatSettingsGuard(const TFormatSettingsGuard&) = delete;
    TFormatSettingsGuard& operator=(const TFormatSettingsGuard&) = delete;

private:
    TFormatSettings FSaved;
};
