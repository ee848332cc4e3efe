#pragma once

// Edits of a formatted number with a fixed count of decimals that take keys
// like a cash register: digits typed into the integer part push in before the
// decimal separator, digits typed into the decimal part overwrite, and the
// first digit typed after entering replaces the whole value.
//
// The key rules are one pure engine (text, selection, key, settings -> text,
// caret) that both edits drive from keyPressEvent. Positions follow the
// distance from the end of the text, r = n - S - L, so that the caret keeps
// its place as thousand separators come and go.

#include "controls/QVXDBCtrls.h"

#include <functional>

enum TNumberValue : unsigned { nvNegative = 1, nvPositive = 2 };
using TNumberValues = unsigned;

// What the engine needs besides the text.
struct TCurrencyEditSettings {
    int Decimals = 2;
    int MaxLength = 15;
    TNumberValues NumberValues = nvPositive;
    QString FormatString = QStringLiteral("#,##0.00");
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');
    // Width of the decimal separator in the text.
    int DecimalOffset() const { return Decimals > 0 ? 1 : 0; }
    // The separators of the program-wide format settings.
    static TCurrencyEditSettings FromFormatSettings();
};

struct TCurrencyEditState {
    QString Text;
    int SelStart = 0; // 0-based caret or selection start
    int SelLength = 0;
    bool DeleteBuffer = false;
};

// The re-formatting of the text after each key (FormatText, or the data-aware
// edit's FormatFieldText).
using TCurrencyFormatter = std::function<QString(const QString& text)>;

// The caret place right before the decimal separator (the end without decimals).
int CurrencyIntegerEnd(const QString& text, const TCurrencyEditSettings& settings);
// The text with its sign rule applied, re-formatted with FormatString; an
// empty text becomes 0. Raises EConvertError for a text that is no number.
QString FormatCurrencyText(const QString& text, const TCurrencyEditSettings& settings);
// The number a formatted text holds.
double CurrencyTextValue(const QString& text, const TCurrencyEditSettings& settings);

// The key-down rules. digitKey: a key of the main row or the keypad;
// shiftState: Shift, Ctrl or Alt held. Returns true when the key is used up
// (Delete); otherwise the key goes on to CurrencyKeyPress.
bool CurrencyKeyDown(TCurrencyEditState& state, const TCurrencyEditSettings& settings, int key,
                     bool digitKey, bool shiftState, const TCurrencyFormatter& format);
// The key-press rules for one character ('\b' Backspace, '\x1b' Esc).
void CurrencyKeyPress(TCurrencyEditState& state, const TCurrencyEditSettings& settings, QChar key,
                      const TCurrencyFormatter& format);

// The format of a number with that many decimals: "#,##0", then "." and the zeros.
QString CurrencyFormatString(int decimals);

class TQVXCurrencyEdit : public TQVXEdit {
    Q_OBJECT
    Q_PROPERTY(int Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(int Decimals READ Decimals WRITE SetDecimals)
    Q_PROPERTY(int NumberValues READ NumberValues WRITE SetNumberValues)
    Q_PROPERTY(QString Sigla READ Sigla WRITE SetSigla)
    Q_PROPERTY(double TextAsFloat READ TextAsFloat WRITE SetTextAsFloat)

public:
    explicit TQVXCurrencyEdit(QWidget* parent = nullptr);

    int Alignment() const { return FAlignment; }
    void SetAlignment(int value);
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }
    int MaxLength() const { return FSettings.MaxLength; }
    void SetMaxLength(int value);
    int Decimals() const { return FSettings.Decimals; }
    void SetDecimals(int value);
    int NumberValues() const { return int(FSettings.NumberValues); }
    void SetNumberValues(int value);
    QString Sigla() const { return FSigla; }
    void SetSigla(const QString& value);
    double TextAsFloat() const;
    void SetTextAsFloat(double value);
    QString FormatString() const { return FSettings.FormatString; }
    bool DeleteBuffer() const { return FDeleteBuffer; }

    bool GetIsEmpty() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void DoEnter() override;
    void DoExit() override;

private:
    TCurrencyEditSettings FSettings;
    QString FSigla;
    int FAlignment = taRightJustify;
    bool FAutoSelect = false;
    bool FDeleteBuffer = false;

    void FormatText();
    QString Formatted(const QString& text) const;
    void AddSigla();
    void RemoveSigla();
    TCurrencyEditSettings Settings() const;
};

class TQVXDBCurrencyEdit : public TQVXDBEdit {
    Q_OBJECT
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(int Decimals READ Decimals WRITE SetDecimals)
    Q_PROPERTY(int NumberValues READ NumberValues WRITE SetNumberValues)
    Q_PROPERTY(double TextAsFloat READ TextAsFloat)

public:
    explicit TQVXDBCurrencyEdit(QWidget* parent = nullptr);

    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }
    int MaxLength() const { return FSettings.MaxLength; }
    void SetMaxLength(int value);
    int Decimals() const { return FSettings.Decimals; }
    void SetDecimals(int value);
    int NumberValues() const { return int(FSettings.NumberValues); }
    void SetNumberValues(int value);
    double TextAsFloat() const;
    // The format taken from the field.
    QString FormatFloat() const { return FSettings.FormatString; }
    bool DeleteBuffer() const { return FDeleteBuffer; }

    // Reads the field's format (decimals included) and re-formats the text.
    void ReadFieldFormat();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void DoEnter() override;
    // The field receives the number without grouping.
    QString TextForField() const override;

private:
    TCurrencyEditSettings FSettings;
    bool FAutoSelect = false;
    bool FDeleteBuffer = false;

    void FormatFieldText();
    QString FieldFormatted(const QString& text) const;
    void PrepareFieldText();
    TCurrencyEditSettings Settings() const;
};
