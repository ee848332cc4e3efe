#pragma once

// The runtime routines the program's code is written against: exceptions,
// text formatting, number and date conversion, with the meanings of the
// component platform the program was designed on.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------
// Exceptions

class Exception : public std::exception {
public:
    explicit Exception(const QString& message, int helpContext = 0);
    ~Exception() override;

    const QString& Message() const { return FMessage; }
    void SetMessage(const QString& message);
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }
    // Name of the most-derived class, as the designed code shows it ("EConvertError").
    virtual const char* ClassName() const { return "Exception"; }
    const char* what() const noexcept override;

private:
    QString FMessage;
    int FHelpContext = 0;
    QByteArray FWhat;
};

#define COURTNOTE_EXCEPTION(Name, Base)                                                            \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
        const char* ClassName() const override { return #Name; }                                   \
    };

// The silent abort: ends an operation without any message.
COURTNOTE_EXCEPTION(EAbort, Exception)
COURTNOTE_EXCEPTION(EConvertError, Exception)
COURTNOTE_EXCEPTION(EDatabaseError, Exception)
COURTNOTE_EXCEPTION(EComponentError, Exception)
COURTNOTE_EXCEPTION(EPropertyError, Exception)
COURTNOTE_EXCEPTION(EStreamError, Exception)
COURTNOTE_EXCEPTION(EReadError, EStreamError)
COURTNOTE_EXCEPTION(EWriteError, EStreamError)
COURTNOTE_EXCEPTION(EFileStreamError, EStreamError)
COURTNOTE_EXCEPTION(EFOpenError, EFileStreamError)
COURTNOTE_EXCEPTION(EFCreateError, EFileStreamError)
COURTNOTE_EXCEPTION(EClassNotFound, Exception)
COURTNOTE_EXCEPTION(EStringListError, Exception)
COURTNOTE_EXCEPTION(EListError, Exception)
COURTNOTE_EXCEPTION(EIniFileException, Exception)
COURTNOTE_EXCEPTION(EVariantError, Exception)
COURTNOTE_EXCEPTION(EInOutError, Exception)
COURTNOTE_EXCEPTION(EAccessViolation, Exception)
COURTNOTE_EXCEPTION(EArgumentException, Exception)
COURTNOTE_EXCEPTION(EInvalidOperation, Exception)
COURTNOTE_EXCEPTION(EMathError, Exception)
// A float that has no integer value (Round or Trunc of a NaN or a value out of range).
COURTNOTE_EXCEPTION(EInvalidOp, EMathError)

// Raises EAbort.
[[noreturn]] void Abort();

// ---------------------------------------------------------------------------
// Dates and times: days since 1899-12-30, the fraction the time of day.

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;
constexpr TDateTime MinDateTime = -657434.0;        // 0100-01-01
constexpr TDateTime MaxDateTime = 2958465.99999999; // 9999-12-31 23:59:59.999

// Raise EConvertError on an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec);
int DayOfWeek(TDateTime value); // 1 = Sunday
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

// The clock behind Now/Date/Time; tests pin it.
using TClockFunction = std::function<TDateTime()>;
// An empty function restores the system clock; either way the time zone is read again.
void SetClock(TClockFunction clock);
TDateTime Now();
TDateTime Date();
TDateTime Time();

// ---------------------------------------------------------------------------
// Format settings: one global object, filled from the system locale at start
// (four-digit years, 24-hour times), replaceable in tests.

struct TFormatSettings {
    QChar DecimalSeparator = '.';
    QChar ThousandSeparator = ',';
    QChar DateSeparator = '/';
    QChar TimeSeparator = ':';
    QChar ListSeparator = ',';
    QString ShortDateFormat = "dd/mm/yyyy";
    QString LongDateFormat = "dddd, d mmmm yyyy";
    QString ShortTimeFormat = "hh:nn";
    QString LongTimeFormat = "hh:nn:ss";
    QString TimeAMString = "AM";
    QString TimePMString = "PM";
    QString CurrencyString = "\u20ac";
    int CurrencyFormat = 3; // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 8;
    int CurrencyDecimals = 2;
    QStringList ShortMonthNames; // 12 entries
    QStringList LongMonthNames;  // 12 entries
    QStringList ShortDayNames;   // 7 entries, Sunday first
    QStringList LongDayNames;    // 7 entries, Sunday first
    int TwoDigitYearCenturyWindow = 50;

    // Settings of the invariant (English, "." decimal) culture used by files.
    static TFormatSettings Invariant();
    // Settings taken from the system locale.
    static TFormatSettings FromSystem();
};

// The program-wide settings (initialised from the system on first use).
TFormatSettings& FormatSettings();
// Replace the program-wide settings (tests pin them).
void SetFormatSettings(const TFormatSettings& settings);

// ---------------------------------------------------------------------------
// Text

// Removes leading and trailing characters <= space.
QString Trim(const QString& s);
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);
// 1-based position of sub in s, 0 when absent.
int Pos(const QString& sub, const QString& s, int offset = 1);
// 1-based copy of count characters from index.
QString Copy(const QString& s, int index, int count);
bool SameText(const QString& a, const QString& b);
int CompareText(const QString& a, const QString& b);
int CompareStr(const QString& a, const QString& b);
// ASCII-only case mapping, as the designed platform's UpperCase/LowerCase.
QString UpperCase(const QString& s);
QString LowerCase(const QString& s);
// Locale-aware case mapping.
QString AnsiUpperCase(const QString& s);
QString AnsiLowerCase(const QString& s);
QString StringOfChar(QChar ch, int count);
QString StringReplace(const QString& s, const QString& oldPattern, const QString& newPattern,
                      bool replaceAll = true, bool ignoreCase = false);
QString QuotedStr(const QString& s);
QString AnsiQuotedStr(const QString& s, QChar quote);
// Removes the quotes added by AnsiQuotedStr; the text unchanged when not quoted.
QString AnsiDequotedStr(const QString& s, QChar quote);
QString IntToHex(qint64 value, int digits);
// The longest start of text that takes at most bytes in UTF-8, not cutting a
// surrogate pair.
QString CutToUtf8Bytes(const QString& text, int bytes);

// ---------------------------------------------------------------------------
// Numbers

// Banker's rounding (half to even), as the designed Round. Round and Trunc raise
// EInvalidOp for NaN or a value outside the int64 range.
qint64 Round(double value);
qint64 Trunc(double value);
double Frac(double value);
double Int(double value);

QString IntToStr(qint64 value);
qint64 StrToInt64(const QString& s);
int StrToInt(const QString& s);
int StrToIntDef(const QString& s, int def);
bool TryStrToInt(const QString& s, int& value);
qint64 StrToInt64Def(const QString& s, qint64 def);
bool TryStrToInt64(const QString& s, qint64& value);

QString FloatToStr(double value);
QString FloatToStr(double value, const TFormatSettings& fs);
double StrToFloat(const QString& s);
double StrToFloat(const QString& s, const TFormatSettings& fs);
double StrToFloatDef(const QString& s, double def);
bool TryStrToFloat(const QString& s, double& value);
bool TryStrToFloat(const QString& s, double& value, const TFormatSettings& fs);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& fs);

// Sections separated by ';' (positive;negative;zero), '0' '#' '.' ',' 'E+' 'E-'
// 'e+' 'e-', quoted literals; rounds decimally half away from zero.
QString FormatFloat(const QString& format, double value);
QString FormatFloat(const QString& format, double value, const TFormatSettings& fs);

// Currency: ten-thousandths in an int64.
using Currency = qint64;
QString CurrToStr(Currency value);
QString CurrToStrF(Currency value, TFloatFormat format, int digits);
Currency StrToCurr(const QString& s);
bool TryStrToCurr(const QString& s, Currency& value);
Currency DoubleToCurr(double value);
double CurrToDouble(Currency value);

bool StrToBool(const QString& s);
bool StrToBoolDef(const QString& s, bool def);
bool TryStrToBool(const QString& s, bool& value);
QString BoolToStr(bool value, bool useBoolStrs = false);

// ---------------------------------------------------------------------------
// Date and time text

QString FormatDateTime(const QString& format, TDateTime value);
QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& fs);
QString DateToStr(TDateTime value);
QString TimeToStr(TDateTime value);
QString DateTimeToStr(TDateTime value);
TDateTime StrToDate(const QString& s);
TDateTime StrToDateDef(const QString& s, TDateTime def);
bool TryStrToDate(const QString& s, TDateTime& value);
bool TryStrToDate(const QString& s, TDateTime& value, const TFormatSettings& fs);
TDateTime StrToTime(const QString& s);
TDateTime StrToTimeDef(const QString& s, TDateTime def);
bool TryStrToTime(const QString& s, TDateTime& value);
bool TryStrToTime(const QString& s, TDateTime& value, const TFormatSettings& fs);
TDateTime StrToDateTime(const QString& s);
TDateTime StrToDateTimeDef(const QString& s, TDateTime def);
bool TryStrToDateTime(const QString& s, TDateTime& value);
bool TryStrToDateTime(const QString& s, TDateTime& value, const TFormatSettings& fs);

// ---------------------------------------------------------------------------
// Format: the designed directives %s %d %u %x %f %e %g %n %m %p with index
// ("%1:s"), left-justify ("-"), width and precision ("*" takes them from the
// arguments). A wrong argument or directive raises EConvertError.

class TVarRec {
public:
    enum class Kind {
        Integer,
        Int64,
        UInt64,
        Extended,
        CurrencyValue,
        String,
        Pointer,
        Boolean,
        Char
    };
    TVarRec(int v) : FKind(Kind::Integer), FInt(v) {}
    TVarRec(unsigned v) : FKind(Kind::Int64), FInt(v) {}
    TVarRec(long v) : FKind(Kind::Int64), FInt(v) {}
    TVarRec(long long v) : FKind(Kind::Int64), FInt(v) {}
    TVarRec(unsigned long v) : FKind(Kind::UInt64), FUInt(v) {}
    TVarRec(unsigned long long v) : FKind(Kind::UInt64), FUInt(v) {}
    TVarRec(double v) : FKind(Kind::Extended), FFloat(v) {}
    TVarRec(bool v) : FKind(Kind::Boolean), FInt(v ? 1 : 0) {}
    TVarRec(QChar v) : FKind(Kind::Char), FStr(v) {}
    TVarRec(const QString& v) : FKind(Kind::String), FStr(v) {}
    TVarRec(const char* v) : FKind(Kind::String), FStr(QString::fromUtf8(v)) {}
    TVarRec(const void* v) : FKind(Kind::Pointer), FUInt(reinterpret_cast<quintptr>(v)) {}
    static TVarRec FromCurrency(Currency v) {
        TVarRec r(static_cast<long long>(v));
        r.FKind = Kind::CurrencyValue;
        return r;
    }

    Kind kind() const { return FKind; }
    qint64 asInt64() const { return FInt; }
    quint64 asUInt64() const { return FUInt; }
    double asDouble() const { return FFloat; }
    const QString& asString() const { return FStr; }

private:
    Kind FKind;
    qint64 FInt = 0;
    quint64 FUInt = 0;
    double FFloat = 0;
    QString FStr;
};

QString Format(const QString& format, std::initializer_list<TVarRec> args);
QString Format(const QString& format, std::initializer_list<TVarRec> args,
               const TFormatSettings& fs);
QString Format(const QString& format, const std::vector<TVarRec>& args);
QString Format(const QString& format, const std::vector<TVarRec>& args, const TFormatSettings& fs);
