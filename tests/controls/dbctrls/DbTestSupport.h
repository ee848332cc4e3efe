/*
 * Test support for the data-aware editors. TDbTestTable builds a one-record client data set with a
 * data source over it. PressKey, TypeText and SendFocus deliver synthetic key and focus events
 * straight to a widget through QApplication::sendEvent. TCaughtErrors and TFormatGuard each change
 * process-wide state, the exception handler and the number format, and undo it in their
 * destructors. Both are non-copyable, so the undoing runs once, and neither should outlive the
 * test that creates it.
 */
#pragma once

// A one-record table with a field of each kind the editors show, a data
// source over it, and a window to put editors on.

#include "platform/db/DBClient.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

#include <exception>
#include <memory>

class TDbTestTable {
public:
    TDbTestTable() {
        TestApp();
        Table.FieldDefs().Add("Name", ftString, 20);
        Table.FieldDefs().Add("Sex", ftString, 1);
        Table.FieldDefs().Add("Notes", ftMemo);
        Table.FieldDefs().Add("Rich", ftMemo);
        Table.FieldDefs().Add("Flag", ftBoolean);
        Table.FieldDefs().Add("Amount", ftFloat);
        Table.FieldDefs().Add("Count", ftInteger);
        Table.FieldDefs().Add("Money", ftCurrency);
        Table.CreateDataSet();
        // One value per field, in FieldDefs order: Rossi, M, 1234.5, 7 and 12.5 are the values the
        // tests compare against, with Rich left null and Flag false.
        Table.AppendRecord({Variant("Rossi"), Variant("M"), Variant("first line"), Variant(),
                            Variant(false), Variant(1234.5), Variant(7), Variant(12.5)});
        Source.SetDataSet(&Table);
    }
    TField* Field(const char* name) { return Table.FieldByName(name); }

    TClientDataSet Table;
    TDataSource Source;
};

// Sends a key press (with its text) to a widget, through the application.
inline void PressKey(QWidget* widget, int key, const QString& text = {},
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &event);
}

// Maps each character to a key code. Digits start from Qt::Key_0, and letters count from Qt::Key_A
// by their upper-case offset, so "n" becomes Qt::Key_N with the text "n". Any other character uses
// its code point.
inline void TypeText(QWidget* widget, const QString& text) {
    for (QChar ch : text) {
        const int key = ch.isDigit()    ? Qt::Key_0 + ch.digitValue()
                        : ch.isLetter() ? Qt::Key_A + (ch.toUpper().unicode() - 'A')
                                        : int(ch.unicode());
        PressKey(widget, key, QString(ch));
    }
}

// The event goes straight to the widget, so it does not change which widget the application holds
// as focused.
inline void SendFocus(QWidget* widget, QEvent::Type type) {
    QFocusEvent event(type, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &event);
}

// Collects what reaches the application's exception handler during its life.
class TCaughtErrors {
public:
    TCaughtErrors() {
        // Rethrowing sorts the errors: library Exceptions are recorded by Message(), and other
        // std::exceptions by what(), read as UTF-8.
        TestApp().SetExceptionHandler([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const Exception& e) {
                Messages << e.Message();
            } catch (const std::exception& e) {
                Messages << QString::fromUtf8(e.what());
            }
        });
    }
    // Clears the handler again, so later tests report their errors through the default handling.
    ~TCaughtErrors() { TestApp().SetExceptionHandler({}); }
    TCaughtErrors(const TCaughtErrors&) = delete;
    TCaughtErrors& operator=(const TCaughtErrors&) = delete;

    QStringList Messages;
};

// Pins the program-wide number format for the life of the guard.
class TFormatGuard {
public:
    // Copies the current settings and changes only the two separators, keeping the exact prior set
    // for the destructor to restore.
    TFormatGuard(QChar decimal, QChar thousand) : FSaved(FormatSettings()) {
        TFormatSettings fs = FSaved;
        fs.DecimalSeparator = decimal;
        fs.ThousandSeparator = thousand;
        SetFormatSettings(fs);
    }
    ~TFormatGuard() { SetFormatSettings(FSaved); }
    TFormatGuard(const TFormatGuard&) = delete;
    TFormatGuard& operator=(const TFormatGuard&) = delete;

private:
    TFormatSettings FSaved;
};
