#pragma once

// Text, number, date-time-format, GUID, path, URL and file-copy routines of
// the library. Positions count from 1. The routines that name the separators
// read the current FormatSettings().

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

#include <QString>
#include <QStringList>

#include <bitset>
#include <span>
#include <string_view>

// A set of 8-bit characters; a character above 255 is never in it.
using TSysCharSet = std::bitset<256>;
TSysCharSet CharSetOf(std::string_view chars);

// ---------------------------------------------------------------------------
// Characters and sub-strings

int CountDelimiters(QChar delimiter, const QString& s);
int CountChar(const QString& s, QChar c);
// Part n is the text after the n-th delimiter up to the next one (part 0 before
// the first); parts above highIndex (or beyond the span) are not stored.
// Returns the number of delimiters.
int SplitByChar(QChar delimiter, const QString& s, std::span<QString> parts, int highIndex);
QString ReplaceChar(QChar oldChar, QChar newChar, const QString& s);
QString RemoveChar(const QString& s, QChar c);
QString RemoveDashes(const QString& s);
QString RemoveThousandSeparators(const QString& s);
QString RemoveCharsInSet(const QString& s, const TSysCharSet& chars);
QString KeepCharsInSet(const QString& s, const TSysCharSet& chars);
// Position of the last occurrence; 0 when none (or when sub is empty).
int RPos(const QString& sub, const QString& s);
// Without case sensitivity only a-z match A-Z.
int CharPosFrom(QChar c, const QString& s, bool caseSensitive, int start);
int FindSubString(const QString& sub, const QString& s, bool caseSensitive, int start);
QString DeleteSubString(const QString& sub, const QString& s, bool caseSensitive, int start);
// The text before start unchanged; every occurrence at or after it replaced.
QString ReplaceSubString(const QString& oldSub, const QString& newSub, const QString& s, int start,
                         bool caseSensitive);
QString CopyRange(const QString& s, int first, int last);
QString CopyToEnd(const QString& s, int pos);
QString PadLeft(const QString& s, int length, QChar c);
QString RepeatChar(QChar c, int count);
QString JoinNonEmpty(const QStringList& texts, const QString& separator);

// ---------------------------------------------------------------------------
// Numbers with separators

// Drops both separators and puts the decimal separator before the last
// `decimals` characters; an empty or non-numeric text gives "0". Never raises.
QString InsertDecimalSeparator(const QString& s, int decimals);
// "." as decimal point; EConvertError for a bad text.
double DotStrToFloat(const QString& s);
Currency DotStrToCurr(const QString& s);
// Four decimals, "." as decimal point, no thousand separators.
QString FloatToDotStr(double value);
// "#,##0.00" with the given characters; a blank thousand character drops them.
QString FormatMoney(Currency value, QChar decimalChar, QChar thousandChar);

// ---------------------------------------------------------------------------
// Date-time formats, blank texts of the masked editors, conversions

QString GetDateMaskBlank();
QString GetShortTimeMaskBlank();
QString GetLongTimeMaskBlank();
QString GetDateTimeMaskBlankHM();
QString GetDateTimeMaskBlankHMS();
QString GetTimeMaskBlankMS();
QString GetShortTimeZero();
QString GetLongTimeZero();
QString GetShortTimeFormatString();
QString GetLongTimeFormatString();
QString GetShortDateFormatString();
QString GetDateTimeFormatHM();
QString GetDateTimeFormatHMS();

QString BoolToYesNo(bool value);
// Blank text gives Null; otherwise a date variant. A part that is not a number
// raises EConvertError naming "AAAAMMGG".
Variant YYYYMMDDToDate(const QString& s);
QString DateToYYYYMMDD(const Variant& value);
QString DateTimeToYYYYMMDDHHNNSS(const Variant& value);
// "mm<sep>ss" (the hours are dropped); "00:00" when empty.
QString TimeToMinSecStr(const Variant& value, QChar separator);
// "hh<sep>mm<sep>ss"; "00:00:00" when empty.
QString TimeToHourMinSecStr(const Variant& value, QChar separator);
QString DateTimeToShortStr(TDateTime value);
QString DateTimeToLongStr(TDateTime value);
QString TimeToShortStr(TDateTime value);
QString TimeToLongStr(TDateTime value);

// ---------------------------------------------------------------------------
// Names, identifiers, paths and addresses

// Replaces \ / : * ? " < > | and the degree sign (and blanks unless kept).
QString MakeValidFileName(const QString& s, QChar replacement, bool keepBlanks);
// 32 upper-case hexadecimal digits.
QString NewGuidHex();
QString HexToGuidString(const QString& hex);
// "/" separators and a final "/"; empty stays empty.
QString NormalizeDirPath(const QString& path);
bool SameFileNames(const QString& fileName1, const QString& fileName2);
// "Form_12" -> "Form"; "Form_A" and "_1" stay.
QString RemoveInstanceSuffix(const QString& name);
// Pairs with a non-empty name, each after "?" (no query yet) or "&".
// Names and values must be as many (EArgumentException).
void AppendUrlParams(const QStringList& names, const QStringList& values, QString& url,
                     bool hasQuery);
QString BuildURL(const QString& protocol, const QString& host, const QStringList& names,
                 const QStringList& values, bool hasQuery);
// Copies unless both files exist under the same name with the same MD5;
// a failure raises Exception with ERR_COPY_FILE.
void CopyFileIfChanged(const QString& source, const QString& target, bool failIfExists);
