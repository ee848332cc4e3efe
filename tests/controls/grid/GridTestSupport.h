/*
 * Builds an in-memory roster data set for the grid tests and delivers synthetic keys and clicks to
 * widgets. The constructor attaches every field to the table before CreateDataSet, appends the
 * rows in the order the fields were added, moves to the first record and only then binds the data
 * source. The input helpers call QApplication::sendEvent, so each event is handled before the call
 * returns and no event loop needs to run.
 */
#pragma once

// A small roster table for the grid's tests: an integer Id, a Name, a date, a
// Boolean, notes, a password, a colour and a picture file name, each in the
// field class the program's data sets give it; and the keys and clicks a user
// sends to the grid.

#include "controls/QVXDBCtrls.h"
#include "foundation/QVFields.h"
#include "platform/db/DBClient.h"
#include "platform/ui/Application.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <memory>

// Active is a Variant so that a row can hold a null Boolean as well as true or false.
struct TRosterRow {
    int Id;
    const char* Name;
    Variant Active;
    const char* Password;
    TColor Color;
    const char* Photo;
};

class TRosterTable {
public:
    explicit TRosterTable(std::initializer_list<TRosterRow> rows = DefaultRows()) {
        // TestApp runs before any field or data set is made.
        TestApp();
        Id = Add(new TQVIntegerField(&Table), "Id");
        Name = Add(new TQVStringField(&Table), "Name");
        Name->SetSize(100);
        Born = Add(new TDateField(&Table), "Born");
        Active = Add(new TBooleanField(&Table), "Active");
        Notes = Add(new TMemoField(&Table), "Notes");
        Password = Add(new TQVStringField(&Table), "Password");
        Password->SetSize(20);
        Color = Add(new TQVIntegerField(&Table), "Color");
        // Color holds a TColor stored as an integer field marked as a colour field. Photo is
        // marked as a file name, which the grid's open-on-click test relies on.
        static_cast<TQVIntegerField*>(Color)->SetForColor(true);
        Photo = Add(new TQVStringField(&Table), "Photo");
        Photo->SetSize(60);
        static_cast<TQVStringField*>(Photo)->SetExtFieldType(xftFileName);
        Table.CreateDataSet();
        // Each row's values follow the order of the Add calls. Born is 1 January 2000 plus (Id %
        // 28) days, so every day stays between 1 and 28; Id 12 gives 13 January. Notes is built
        // from the name.
        for (const TRosterRow& r : rows)
            Table.AppendRecord({Variant(r.Id), Variant(QString::fromUtf8(r.Name)),
                                Variant(EncodeDate(2000, 1, r.Id % 28 + 1)), r.Active,
                                Variant(QString("notes of %1").arg(r.Name)),
                                Variant(QString::fromUtf8(r.Password)), Variant(int(r.Color)),
                                Variant(QString::fromUtf8(r.Photo))});
        // The first appended row, Rossi with Id 3, is the current record the tests start from.
        Table.First();
        Source.SetDataSet(&Table);
    }

    static std::initializer_list<TRosterRow> DefaultRows() {
        // The list is static, so its backing array outlives the call; a braced list returned from
        // a function would otherwise refer to a destroyed array. The rows mix "abate" and
        // "Abbiati" for case-insensitive matching and include a null Active, an empty password and
        // photo, and a photo path that leads out of its folder.
        static const std::initializer_list<TRosterRow> rows = {
            {3, "Rossi", Variant(true), "secret", clRed, "rossi.png"},
            {12, "abate", Variant(false), "hidden", clBlue, "abate.png"},
            {7, "Abbiati", Variant(), "x", clLime, "../outside.png"},
            {5, "Bianchi", Variant(true), "", clYellow, ""},
            {1, "Zanetti", Variant(false), "pw", clAqua, "zanetti.png"},
        };
        return rows;
    }

    TClientDataSet Table;
    TDataSource Source;
    TField *Id, *Name, *Born, *Active, *Notes, *Password, *Color, *Photo;

private:
    // Names the field and attaches it to the table, then returns it so the constructor can keep a
    // typed pointer. The table is each field's owner from its construction.
    TField* Add(TField* field, const char* name) {
        field->SetFieldName(QString::fromLatin1(name));
        field->SetDataSet(&Table);
        return field;
    }
};

inline void SendKey(QWidget* widget, QEvent::Type type, int key, const QString& text = {},
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The text argument is what character-based handlers read, separate from the key code.
    QKeyEvent event(type, key, modifiers, text);
    QApplication::sendEvent(widget, &event);
}

// A key pressed and released, as a user types it.
inline void TypeKey(QWidget* widget, int key, const QString& text = {},
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    SendKey(widget, QEvent::KeyPress, key, text, modifiers);
    SendKey(widget, QEvent::KeyRelease, key, text, modifiers);
}

inline void TypeChars(QWidget* widget, const QString& chars) {
    for (QChar ch : chars) {
        // Digits map to Qt::Key_0 plus their value, and ASCII letters map to Qt::Key_A plus their
        // upper-case offset ("b" gives Key_B). Any other character uses its code point, which for
        // printable Latin-1 equals Qt's key code ("." gives Key_Period).
        const int key = ch.isDigit()    ? Qt::Key_0 + ch.digitValue()
                        : ch.isLetter() ? Qt::Key_A + (ch.toUpper().unicode() - 'A')
                                        : int(ch.unicode());
        TypeKey(widget, key, QString(ch));
    }
}

inline void SendMouse(QWidget* target, QEvent::Type type, const QPoint& point,
                      Qt::MouseButton button = Qt::LeftButton,
                      Qt::MouseButtons buttons = Qt::LeftButton) {
    // The local point is also mapped to global coordinates. Callers pass Qt::NoButton as buttons
    // on release, because no button is held after it.
    QMouseEvent event(type, QPointF(point), target->mapToGlobal(QPointF(point)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}
