#pragma once

// The data-aware controls: each standard control bound through a
// TFieldDataLink to one field of a data set. They share one rule set, kept in
// TDBControl<TBase>:
// - the control shows the field and is read-only unless the link is editing;
// - every change the user starts (keys, Delete, paste, cut, drop, undo) first
//   passes one gate, EditGate, which asks the link to edit (the data source's
//   AutoEdit decides) and drops the change with a beep when refused;
// - Esc shows the field's value again;
// - leaving the control writes the value (UpdateRecord); when that raises,
//   the control takes the focus back and the error goes on to the
//   application's handler.

#include "platform/db/DB.h"
#include "platform/gui/Dialogs.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include <memory>

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// Whether a key press changes the text of an edit: printable characters,
// Backspace, Delete, the paste, cut, undo and redo shortcuts (Shift+Insert and
// Shift+Delete included) and, in a multi-line editor, Enter and Tab.
bool IsEditingKey(const QKeyEvent& event, bool multiLine);
// The text in the given letter case.
QString ApplyCharCase(const QString& text, TEditCharCase charCase);

// Rewires the actions of a standard text context menu that change the text
// ("edit-undo", "edit-redo", "edit-cut", "edit-paste", "edit-delete") so that
// each first passes gate and then runs its operation from operations (by the
// same names). Actions without an operation are left alone.
void GateContextMenu(QMenu* menu, const std::function<bool()>& gate,
                     const std::function<void(const QString& action)>& operation);

// ---------------------------------------------------------------------------
// The shared part

template <class TBase> class TDBControl : public TBase {
public:
    explicit TDBControl(QWidget* parent = nullptr) : TBase(parent) {
        FDataLink.SetControl(this);
        FDataLink.SetVisualControl(true);
        FDataLink.OnDataChange = [this](TFieldDataLink*) { DataChange(); };
        FDataLink.OnEditingChange = [this](TFieldDataLink*) { EditingChange(); };
        FDataLink.OnUpdateData = [this](TFieldDataLink*) { UpdateData(); };
        FDataLink.OnActiveChange = [this](TFieldDataLink*) { EditingChange(); };
    }
    ~TDBControl() override {
        // The link outlives the derived parts: it must call none of them.
        FDataLink.OnDataChange = nullptr;
        FDataLink.OnEditingChange = nullptr;
        FDataLink.OnUpdateData = nullptr;
        FDataLink.OnActiveChange = nullptr;
    }

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    // A data source freed first unlinks the control itself.
    void SetDataSource(TDataSource* value) {
        if (value == FDataLink.DataSource())
            return;
        FDataLink.SetDataSource(value);
        EditingChange();
    }
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& value) { FDataLink.SetFieldName(value); }
    TField* Field() const { return FDataLink.Field(); }
    // The control's own read-only switch (kept in the link).
    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool value) {
        FDataLink.SetReadOnly(value);
        EditingChange();
    }
    TFieldDataLink& DataLink() { return FDataLink; }
    const TFieldDataLink& DataLink() const { return FDataLink; }

    // The one gate for every change the user starts: true when the link
    // edits (now or after asking it); otherwise a beep and false.
    virtual bool EditGate() {
        if (FDataLink.Editing() || FDataLink.Edit())
            return true;
        Beep();
        return false;
    }

protected:
    // Field to control (every data change of the link).
    virtual void DataChange() = 0;
    // Control to field (the link's update request, after a change).
    virtual void UpdateData() {}
    // The link's editing state or the read-only switch changed.
    virtual void EditingChange() {}
    // Esc: the field's value comes back.
    virtual void ResetContent() { FDataLink.Reset(); }
    // A key press that changes the control's value (gated).
    virtual bool IsEditingKeyEvent(const QKeyEvent& event) const {
        (void)event;
        return false;
    }
    // Whether a typed character suits the field (a refused one beeps).
    bool AcceptsChar(const QKeyEvent& event) const {
        const QString text = event.text();
        if (!FDataLink.Field() || text.isEmpty() || text.at(0) < QChar(' '))
            return true;
        for (QChar ch : text)
            if (!FDataLink.Field()->IsValidChar(ch))
                return false;
        return true;
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && FDataLink.Field() && FDataLink.Modified()) {
            ResetContent();
            event->accept();
            return;
        }
        if (IsEditingKeyEvent(*event)) {
            if (!AcceptsChar(*event)) {
                Beep();
                event->accept();
                return;
            }
            if (!EditGate()) {
                event->accept();
                return;
            }
        }
        TBase::keyPressEvent(event);
    }

    void DoExit() override {
        TBase::DoExit();
        try {
            FDataLink.UpdateRecord();
        } catch (...) {
            // The value stays to be corrected.
            this->setFocus();
            throw;
        }
    }

private:
    TFieldDataLink FDataLink;
};

// The properties every data-aware control publishes.
#define CN_DB_PROPERTIES                                                                           \
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)                        \
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)                                \
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

// The text-editing part of the edit, memo and rich edit: Qt's read-only
// follows the link, and keys, the context menu, drops and input methods pass
// the gate.
template <class TBase> class TDBTextControl : public TDBControl<TBase> {
public:
    using TDBControl<TBase>::TDBControl;

    int CharCase() const { return FCharCase; }
    void SetCharCase(int value) { FCharCase = static_cast<TEditCharCase>(value); }

protected:
    bool Displaying() const { return FDisplaying > 0; }
    // Sets the shown content without marking a change.
    template <class F> void Display(F&& show) {
        ++FDisplaying;
        try {
            show();
        } catch (...) {
            --FDisplaying;
            throw;
        }
        --FDisplaying;
    }
    // The user changed the content: the link writes it at the next update.
    void ContentChanged() {
        if (!Displaying())
            this->DataLink().Modify();
    }

    void EditingChange() override { this->setReadOnly(!this->DataLink().Editing()); }
    bool IsEditingKeyEvent(const QKeyEvent& event) const override {
        return IsEditingKey(event, MultiLine());
    }
    virtual bool MultiLine() const { return true; }
    // Runs a standard context-menu operation by its action name.
    virtual void RunMenuOperation(const QString& action) {
        if (action == QLatin1String("edit-delete")) {
            QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            TBase::keyPressEvent(&del);
            return;
        }
        const QByteArray slot = action.mid(5).toLatin1(); // "edit-undo" -> "undo"
        QMetaObject::invokeMethod(this, slot.constData());
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        // Built writable when the link could edit, so that the gate, not the
        // read-only state, decides.
        const bool writable = this->DataLink().CanModify();
        const bool wasReadOnly = this->isReadOnly();
        if (writable)
            this->setReadOnly(false);
        std::unique_ptr<QMenu> menu(this->createStandardContextMenu());
        this->setReadOnly(wasReadOnly);
        if (!menu)
            return;
        GateContextMenu(
            menu.get(), [this] { return this->EditGate(); },
            [this](const QString& action) { RunMenuOperation(action); });
        menu->exec(event->globalPos());
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        WithDropAllowed([&] { TBase::dragEnterEvent(event); });
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        WithDropAllowed([&] { TBase::dragMoveEvent(event); });
    }
    void dropEvent(QDropEvent* event) override {
        if (!this->EditGate()) {
            event->ignore();
            return;
        }
        TBase::dropEvent(event);
    }
    void inputMethodEvent(QInputMethodEvent* event) override {
        if (!event->commitString().isEmpty() && !this->EditGate()) {
            event->ignore();
            return;
        }
        TBase::inputMethodEvent(event);
    }

private:
    int FDisplaying = 0;
    TEditCharCase FCharCase = ecNormal;

    template <class F> void WithDropAllowed(F&& f) {
        const bool wasReadOnly = this->isReadOnly();
        if (wasReadOnly && this->DataLink().CanModify())
            this->setReadOnly(false);
        f();
        this->setReadOnly(wasReadOnly);
    }
};

// ---------------------------------------------------------------------------
// The controls

class TDBEdit : public TDBTextControl<TEdit> {
    Q_OBJECT
    CN_DB_PROPERTIES
    Q_PROPERTY(int CharCase READ CharCase WRITE SetCharCase)
public:
    explicit TDBEdit(QWidget* parent = nullptr);

protected:
    void DataChange() override;
    void UpdateData() override;
    bool MultiLine() const override { return false; }
    void RunMenuOperation(const QString& action) override;
    // The text the field receives.
    virtual QString TextForField() const { return text(); }
    void DoEnter() override;
    void DoExit() override;

private:
    bool FFocused = false;
};

class TDBMemo : public TDBTextControl<TMemo> {
    Q_OBJECT
    CN_DB_PROPERTIES
    Q_PROPERTY(int CharCase READ CharCase WRITE SetCharCase)
public:
    explicit TDBMemo(QWidget* parent = nullptr);

protected:
    void DataChange() override;
    void UpdateData() override;
};

class TDBRichEdit : public TDBTextControl<TRichEdit> {
    Q_OBJECT
    CN_DB_PROPERTIES
public:
    explicit TDBRichEdit(QWidget* parent = nullptr);

    // The content as RTF, as the field keeps it.
    QByteArray ContentAsRtf() const;
    // Shows RTF (or plain text) without marking a change; raises ERtfError for
    // content that cannot be read.
    void ShowRtf(const QByteArray& rtf);

protected:
    void DataChange() override;
    void UpdateData() override;
};

// The bytes of a rich-text field: RTF stays 7-bit; other text as UTF-8.
QByteArray RichFieldBytes(const TField* field);
// Stores RTF or text bytes into a field as its text.
void SetRichFieldBytes(TField* field, const QByteArray& bytes);

class TDBComboBox : public TDBControl<TComboBox> {
    Q_OBJECT
    CN_DB_PROPERTIES
public:
    explicit TDBComboBox(QWidget* parent = nullptr);
    void showPopup() override;

protected:
    void DataChange() override;
    void UpdateData() override;
    void EditingChange() override;
    bool IsEditingKeyEvent(const QKeyEvent& event) const override;
    void wheelEvent(QWheelEvent* event) override;
    // The text the combo shows and the text it gives the field.
    virtual void SetComboText(const QString& value);
    virtual QString ComboText() const;
};

// A combo box that chooses a key of a list data set by one of its fields.
class TDBLookupComboBox : public TDBControl<TComboBox> {
    Q_OBJECT
    CN_DB_PROPERTIES
    Q_PROPERTY(TDataSource* ListSource READ ListSource WRITE SetListSource)
    Q_PROPERTY(QString KeyField READ KeyField WRITE SetKeyField)
    Q_PROPERTY(QString ListField READ ListField WRITE SetListField)
public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);

    TDataSource* ListSource() const { return FListSource; }
    void SetListSource(TDataSource* value);
    QString KeyField() const { return FKeyField; }
    void SetKeyField(const QString& value);
    QString ListField() const { return FListField; }
    void SetListField(const QString& value);
    // Reads the list again from the list data set.
    void RefreshList();
    void showPopup() override;

protected:
    void DataChange() override;
    void UpdateData() override;
    bool IsEditingKeyEvent(const QKeyEvent& event) const override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPointer<TDataSource> FListSource;
    QString FKeyField, FListField;
    bool FDisplaying = false;
    TField* TargetField() const;
};

// A picture kept in a blob field (any format Qt reads); Delete clears it and
// Ctrl+V pastes a picture, both through the gate.
class TDBImage : public TDBControl<TImage> {
    Q_OBJECT
    CN_DB_PROPERTIES
public:
    explicit TDBImage(QWidget* parent = nullptr);

protected:
    void DataChange() override;
    void UpdateData() override;
    void keyPressEvent(QKeyEvent* event) override;
    TColor DefaultColor() const override { return clWindow; }

private:
    QByteArray FBytes;
};

class TDBCheckBox : public TDBControl<TCheckBox> {
    Q_OBJECT
    CN_DB_PROPERTIES
    Q_PROPERTY(QString ValueChecked READ ValueChecked WRITE SetValueChecked)
    Q_PROPERTY(QString ValueUnchecked READ ValueUnchecked WRITE SetValueUnchecked)
public:
    explicit TDBCheckBox(QWidget* parent = nullptr);

    // Texts of a non-Boolean field meaning checked and unchecked; several
    // may be given, separated by ";" (the first is written).
    QString ValueChecked() const { return FValueChecked; }
    void SetValueChecked(const QString& value);
    QString ValueUnchecked() const { return FValueUnchecked; }
    void SetValueUnchecked(const QString& value);

protected:
    void DataChange() override;
    void UpdateData() override;
    // The toggle (mouse, Space, click()) passes the gate.
    void nextCheckState() override;
    // After the toggle was taken.
    virtual void Toggled() {}

private:
    QString FValueChecked = QStringLiteral("True");
    QString FValueUnchecked = QStringLiteral("False");
};

// A radio group choosing among Values (or, when empty, the Items' texts).
class TDBRadioGroup : public TDBControl<TRadioGroup> {
    Q_OBJECT
    CN_DB_PROPERTIES
    Q_PROPERTY(QStringList Values READ Values WRITE SetValues)
public:
    explicit TDBRadioGroup(QWidget* parent = nullptr);

    QStringList Values() const { return FValues; }
    void SetValues(const QStringList& value);
    // The value the chosen button stands for.
    QString Value() const;
    // Chooses the button a user would (through the gate), as a click does.
    void ClickItem(int index);

protected:
    void DataChange() override;
    void UpdateData() override;
    // After a click was taken.
    virtual void Clicked() {}

private:
    QStringList FValues;
    int FShownIndex = -1;
};
