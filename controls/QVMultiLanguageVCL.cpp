/*
 * Lets the translators read and write the translatable text of Qt widgets and objects, given a
 * property name and a numeric kind. KindRules maps each kind to a shape: a string property, the
 * caption of an object that a property points at, a list of captions, or a pair of captions. For
 * lists, FindListAccess resolves the property to a target object and, through ListAdaptors keyed
 * by the designed class name, picks a TListForm that knows how that Qt object stores its captions.
 * A control's own string-list property is the fallback. List reads join the captions with a CR LF
 * after each one, and writes split the text back into lines.
 */
#include "controls/QVMultiLanguageVCL.h"

#include "platform/comp/TypInfo.h"
#include "platform/rtl/Guards.h"
#include "platform/ui/DBGrids.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>
#include <optional>

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// Lines of a text as a string list reads them: a final break ends the last line.
QStringList SplitLines(const QString& text) {
    // Any of CR LF, LF or CR ends a line, and one trailing empty part is dropped. "a\r\nb\r\n"
    // gives two lines, "a\r\n\r\n" gives "a" and one empty line, and an empty text gives none.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// ---------------------------------------------------------------------------
// The Qt forms that hold a list of captions. Set replaces the captions; a form
// that cannot add or remove items sets the first ones only.

struct TListForm {
    // Fits is asked of the target before Get or Set, and those cast without checking.
    bool (*Fits)(const QObject* object);
    QStringList (*Get)(QObject* object);
    void (*Set)(QObject* object, const QStringList& captions);
};

const TListForm ListWidgetForm = {
    [](const QObject* o) { return qobject_cast<const QListWidget*>(o) != nullptr; },
    [](QObject* o) {
        auto* list = qobject_cast<QListWidget*>(o);
        QStringList captions;
        for (int i = 0; i < list->count(); ++i)
            captions << list->item(i)->text();
        return captions;
    },
    [](QObject* o, const QStringList& captions) {
        auto* list = qobject_cast<QListWidget*>(o);
        // A different count rebuilds the list from the captions, and the old items' state goes
        // with them.
        if (list->count() != captions.size()) {
            list->clear();
            list->addItems(captions);
            return;
        }
        // Same count: the items keep their check marks and data.
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setText(captions[i]);
    },
};

const TListForm ComboForm = {
    [](const QObject* o) { return qobject_cast<const QComboBox*>(o) != nullptr; },
    [](QObject* o) {
        auto* combo = qobject_cast<QComboBox*>(o);
        QStringList captions;
        for (int i = 0; i < combo->count(); ++i)
            captions << combo->itemText(i);
        return captions;
    },
    [](QObject* o, const QStringList& captions) {
        auto* combo = qobject_cast<QComboBox*>(o);
        if (combo->count() != captions.size()) {
            // The current index survives the rebuild only while it is still in range: index 4 with
            // three new captions becomes -1, which selects nothing.
            const int current = combo->currentIndex();
            combo->clear();
            combo->addItems(captions);
            combo->setCurrentIndex(current < combo->count() ? current : -1);
            return;
        }
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemText(i, captions[i]);
    },
};

const TListForm TextEditForm = {
    [](const QObject* o) {
        return qobject_cast<const QPlainTextEdit*>(o) || qobject_cast<const QTextEdit*>(o);
    },
    [](QObject* o) {
        const QString text = qobject_cast<QPlainTextEdit*>(o)
                                 ? qobject_cast<QPlainTextEdit*>(o)->toPlainText()
                                 : qobject_cast<QTextEdit*>(o)->toPlainText();
        // The text is split on LF only, and an empty text gives no lines rather than one empty
        // line; Set joins with LF in the same way.
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    },
    [](QObject* o, const QStringList& captions) {
        const QString text = captions.join(QLatin1Char('\n'));
        if (auto* plain = qobject_cast<QPlainTextEdit*>(o))
            plain->setPlainText(text);
        else
            qobject_cast<QTextEdit*>(o)->setPlainText(text);
    },
};

const TListForm TabForm = {
    [](const QObject* o) {
        return qobject_cast<const QTabBar*>(o) || qobject_cast<const QTabWidget*>(o);
    },
    [](QObject* o) {
        QStringList captions;
        if (auto* bar = qobject_cast<QTabBar*>(o))
            for (int i = 0; i < bar->count(); ++i)
                captions << bar->tabText(i);
        else if (auto* pages = qobject_cast<QTabWidget*>(o))
            for (int i = 0; i < pages->count(); ++i)
                captions << pages->tabText(i);
        return captions;
    },
    [](QObject* o, const QStringList& captions) {
        if (auto* bar = qobject_cast<QTabBar*>(o)) {
            // A tab bar is first trimmed from its end and then extended: 5 tabs with 3 captions
            // lose their last two, and 2 tabs with 3 captions gain a third.
            while (bar->count() > captions.size())
                bar->removeTab(bar->count() - 1);
            for (qsizetype i = 0; i < captions.size(); ++i)
                if (i < bar->count())
                    bar->setTabText(static_cast<int>(i), captions[i]);
                else
                    bar->addTab(captions[i]);
        } else if (auto* pages = qobject_cast<QTabWidget*>(o)) {
            // Pages need their widgets: only the captions of existing pages change.
            for (int i = 0; i < std::min(pages->count(), static_cast<int>(captions.size())); ++i)
                pages->setTabText(i, captions[i]);
        }
    },
};

// Column titles: the horizontal header of an item view's model.
const TListForm HeaderForm = {
    [](const QObject* o) {
        const auto* view = qobject_cast<const QAbstractItemView*>(o);
        // Fits only a view that has a model. Set touches existing columns only, and what the model
        // makes of setHeaderData is up to the model.
        return view && view->model();
    },
    [](QObject* o) {
        QAbstractItemModel* model = qobject_cast<QAbstractItemView*>(o)->model();
        QStringList captions;
        for (int i = 0; i < model->columnCount(); ++i)
            captions << model->headerData(i, Qt::Horizontal).toString();
        return captions;
    },
    [](QObject* o, const QStringList& captions) {
        QAbstractItemModel* model = qobject_cast<QAbstractItemView*>(o)->model();
        for (int i = 0; i < std::min(model->columnCount(), static_cast<int>(captions.size())); ++i)
            model->setHeaderData(i, Qt::Horizontal, captions[i]);
    },
};

// The title captions of a data grid's columns.
const TListForm DBGridColumnsForm = {
    [](const QObject* o) { return qobject_cast<const TDBGrid*>(o) != nullptr; },
    [](QObject* o) {
        const TDBGridColumns& columns = qobject_cast<TDBGrid*>(o)->Columns();
        QStringList captions;
        for (int i = 0; i < columns.Count(); ++i)
            captions << columns[i]->Title().Caption();
        return captions;
    },
    [](QObject* o, const QStringList& captions) {
        TDBGridColumns& columns = qobject_cast<TDBGrid*>(o)->Columns();
        // One change of the layout for all titles, once they are all set.
        columns.BeginUpdate();
        // EndUpdate is left to the scope guard, so it pairs with BeginUpdate whenever the lambda
        // is left.
        const TScopeExit end([&columns] { columns.EndUpdate(); });
        for (int i = 0; i < std::min(columns.Count(), static_cast<int>(captions.size())); ++i)
            columns[i]->Title().SetCaption(captions[i]);
    },
};

QList<QLabel*> StatusPanels(QObject* o) {
    // Only labels that are direct children count, so a label nested deeper is not a panel.
    return o->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
}

// Panels: the labels placed on the status bar, in the order they were added.
const TListForm StatusBarForm = {
    [](const QObject* o) { return qobject_cast<const QStatusBar*>(o) != nullptr; },
    [](QObject* o) {
        QStringList captions;
        for (QLabel* panel : StatusPanels(o))
            captions << panel->text();
        return captions;
    },
    [](QObject* o, const QStringList& captions) {
        const QList<QLabel*> panels = StatusPanels(o);
        for (qsizetype i = 0; i < std::min(panels.size(), captions.size()); ++i)
            panels[i]->setText(captions[i]);
    },
};

QList<QAction*> MenuItems(QObject* o) {
    QList<QAction*> items;
    // The cast to QWidget is not checked here; MenuBarForm's Fits has already required a widget.
    for (QAction* action : qobject_cast<QWidget*>(o)->actions())
        if (!action->isSeparator())
            items << action;
    return items;
}

// The items of a menu bar (or any widget showing actions), separators left out.
const TListForm MenuBarForm = {
    [](const QObject* o) { return qobject_cast<const QWidget*>(o) != nullptr; },
    [](QObject* o) {
        QStringList captions;
        for (QAction* item : MenuItems(o))
            captions << item->text();
        return captions;
    },
    [](QObject* o, const QStringList& captions) {
        const QList<QAction*> items = MenuItems(o);
        for (qsizetype i = 0; i < std::min(items.size(), captions.size()); ++i)
            items[i]->setText(captions[i]);
    },
};

QList<QAbstractButton*> GroupButtons(QObject* o) {
    // A button group gives its own buttons; any other object gives its direct child buttons.
    if (auto* group = qobject_cast<QButtonGroup*>(o))
        return group->buttons();
    return o->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
}

// A button group, or a box holding its buttons.
const TListForm ButtonGroupForm = {
    [](const QObject* o) {
        return qobject_cast<const QButtonGroup*>(o) || qobject_cast<const QWidget*>(o);
    },
    [](QObject* o) {
        QStringList captions;
        for (QAbstractButton* button : GroupButtons(o))
            captions << button->text();
        return captions;
    },
    [](QObject* o, const QStringList& captions) {
        const QList<QAbstractButton*> buttons = GroupButtons(o);
        for (qsizetype i = 0; i < std::min(buttons.size(), captions.size()); ++i)
            buttons[i]->setText(captions[i]);
    },
};

// The caption property of an item object: "Caption", else "Text".
QMetaProperty ItemCaption(const QObject* item) {
    // Caption is preferred over Text, and only a QString property counts. An object with neither
    // gives an invalid property, which CollectionItems uses to skip that object.
    for (const char* name : {"Caption", "Text"}) {
        const QMetaProperty property = FindProperty(item, QString::fromLatin1(name));
        if (property.isValid() && property.metaType().id() == QMetaType::QString)
            return property;
    }
    return QMetaProperty();
}

QObjectList CollectionItems(QObject* o) {
    QObjectList items;
    // Children without a string caption are left out, so caption i goes to the i-th child that has
    // one.
    for (QObject* child : o->children())
        if (ItemCaption(child).isValid())
            items << child;
    return items;
}

// A collection object whose items (its children) publish a caption.
const TListForm CollectionForm = {
    [](const QObject* o) { return !o->isWidgetType(); },
    [](QObject* o) {
        QStringList captions;
        for (QObject* item : CollectionItems(o))
            captions << ItemCaption(item).read(item).toString();
        return captions;
    },
    [](QObject* o, const QStringList& captions) {
        const QObjectList items = CollectionItems(o);
        for (qsizetype i = 0; i < std::min(items.size(), captions.size()); ++i)
            ItemCaption(items[i]).write(items[i], captions[i]);
    },
};

// The two captions of a toggle switch: its "CaptionOn" and "CaptionOff".
const TListForm StateCaptionsForm = {
    [](const QObject* o) {
        // Fits on the two property names alone. Get always returns two captions, and Set writes
        // only those it is given, so a single line changes CaptionOn only.
        return HasProperty(o, QStringLiteral("CaptionOn")) &&
               HasProperty(o, QStringLiteral("CaptionOff"));
    },
    [](QObject* o) {
        return QStringList{FindProperty(o, QStringLiteral("CaptionOn")).read(o).toString(),
                           FindProperty(o, QStringLiteral("CaptionOff")).read(o).toString()};
    },
    [](QObject* o, const QStringList& captions) {
        if (!captions.isEmpty())
            FindProperty(o, QStringLiteral("CaptionOn")).write(o, captions[0]);
        if (captions.size() > 1)
            FindProperty(o, QStringLiteral("CaptionOff")).write(o, captions[1]);
    },
};

// Which Qt forms hold a designed class's list property, tried in order. A
// derived class (TQVXListBox from TListBox) uses the row of its designed base.
struct TListAdaptor {
    // Matched without regard to case against class names with any namespace removed.
    const char* ClassName;
    const char* PropertyName;
    std::initializer_list<const TListForm*> Forms;
};

// Forms are tried in row order, and the first whose Fits accepts the target wins. In the button
// group row, CollectionForm fits any non-widget object and ButtonGroupForm any widget, so one of
// the two fits every target.
const TListAdaptor ListAdaptors[] = {
    {"TListBox", "Items", {&ListWidgetForm}},
    {"TCheckListBox", "Items", {&ListWidgetForm}},
    {"TComboBox", "Items", {&ComboForm}},
    {"TButtonGroup", "Items", {&CollectionForm, &ButtonGroupForm}},
    {"TMemo", "Lines", {&TextEditForm}},
    {"TRichEdit", "Lines", {&TextEditForm}},
    {"TTabControl", "Tabs", {&TabForm}},
    {"TListView", "Columns", {&HeaderForm, &CollectionForm}},
    {"TStatusBar", "Panels", {&StatusBarForm, &CollectionForm}},
    {"TDBGrid", "Columns", {&DBGridColumnsForm}},
    {"TActionManager", "ActionBars", {&MenuBarForm}},
    {"TCategoryButtons", "Categories", {&CollectionForm}},
    {"TToggleSwitch", "StateCaptions", {&StateCaptionsForm}},
};

QLatin1StringView DesignName(const QMetaObject* metaObject) {
    const QLatin1StringView name(metaObject->className());
    const qsizetype separator = name.lastIndexOf(QLatin1StringView("::"));
    // Strips any namespace: "ns::TListBox" gives "TListBox".
    return separator < 0 ? name : name.sliced(separator + 2);
}

const TListAdaptor* FindListAdaptor(const QObject* component, const QString& propertyName) {
    // The component's own class is tried first, then each base class in turn, so the most derived
    // class that has a row wins. Within one class the table order decides, and the property name
    // also matches without regard to case.
    for (const QMetaObject* mo = component->metaObject(); mo; mo = mo->superClass())
        for (const TListAdaptor& adaptor : ListAdaptors)
            if (DesignName(mo).compare(QLatin1StringView(adaptor.ClassName), Qt::CaseInsensitive) ==
                    0 &&
                propertyName.compare(QLatin1StringView(adaptor.PropertyName),
                                     Qt::CaseInsensitive) == 0)
                return &adaptor;
    return nullptr;
}

// A list property reached on one object.
struct TListAccess {
    QObject* Target = nullptr;
    const TListForm* Form = nullptr;
    QMetaProperty Property; // a QStringList property published by the control itself

    QStringList Get() const {
        // Uses the form when there is one, else the control's string-list property.
        return Form ? Form->Get(Target) : Property.read(Target).toStringList();
    }
    void Set(const QStringList& captions) const {
        if (Form)
            Form->Set(Target, captions);
        else if (Property.isWritable())
            Property.write(Target, captions);
    }
};

// The object a property holds, when it holds one (null: none at run time).
std::optional<QObject*> ObjectValue(const QMetaProperty& property, QObject* component) {
    // The meta type's PointerToQObject flag decides, so a pointer to any QObject-derived type
    // qualifies.
    if (!(property.metaType().flags() & QMetaType::PointerToQObject))
        return std::nullopt;
    return property.read(component).value<QObject*>();
}

std::optional<TListAccess> FindListAccess(QObject* component, const QString& propertyName) {
    QObject* target = component;
    // Three cases: a QStringList property keeps the component as the target; a property of another
    // type must hold a non-null object, which becomes the target; no such property leaves the
    // component as the target, so its forms can still serve names that are not properties.
    const QMetaProperty property = FindProperty(component, propertyName);
    const bool ownList = property.isValid() && property.metaType().id() == QMetaType::QStringList;
    if (property.isValid() && !ownList) {
        const std::optional<QObject*> object = ObjectValue(property, component);
        if (!object || !*object)
            return std::nullopt;
        target = *object;
    }
    // The Qt form first: it keeps what a plain list property would lose (the
    // selection of a combo box, the check marks of a list).
    if (const TListAdaptor* adaptor = FindListAdaptor(component, propertyName))
        for (const TListForm* form : adaptor->Forms)
            if (form->Fits(target))
                return TListAccess{target, form, QMetaProperty()};
    if (ownList)
        return TListAccess{component, nullptr, property};
    return std::nullopt;
}

// The caption of a label object.
std::optional<QString> LabelCaption(QObject* label) {
    // Caption is preferred, then a QLabel's text, then a button's text. Any other object gives
    // nothing, and a read then reports failure.
    const QMetaProperty caption = FindProperty(label, QStringLiteral("Caption"));
    if (caption.isValid())
        return caption.read(label).toString();
    if (auto* text = qobject_cast<QLabel*>(label))
        return text->text();
    if (auto* button = qobject_cast<QAbstractButton*>(label))
        return button->text();
    return std::nullopt;
}

void SetLabelCaption(QObject* label, const QString& value) {
    const QMetaProperty caption = FindProperty(label, QStringLiteral("Caption"));
    if (caption.isValid())
        caption.write(label, value);
    else if (auto* text = qobject_cast<QLabel*>(label))
        text->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(label))
        button->setText(value);
}

// Null when the property is missing, does not hold an object pointer, or holds no object.
QObject* LabelObject(QObject* component, const QString& propertyName) {
    const QMetaProperty property = FindProperty(component, propertyName);
    if (!property.isValid())
        return nullptr;
    return ObjectValue(property, component).value_or(nullptr);
}

// How each kind reads and writes.
enum class TKindShape { Text, Label, List, Pair };

// How a list write treats its items: all replaced by the lines, line i into
// item i with the items past the lines kept, or with those items emptied.
enum class TListWrite { ReplaceAll, KeepRest, EmptyRest };

struct TKindRule {
    int Kind;
    TKindShape Shape;
    bool StripAmpersands; // read without accelerator marks
    TListWrite Write;
};

// A kind that has no row here makes a read return false and a write do nothing.
const TKindRule KindRules[] = {
    {0, TKindShape::Text, false, TListWrite::KeepRest},
    {1, TKindShape::List, false, TListWrite::ReplaceAll},
    {2, TKindShape::Label, false, TListWrite::KeepRest},
    {3, TKindShape::List, false, TListWrite::KeepRest},
    {4, TKindShape::List, false, TListWrite::KeepRest},
    {5, TKindShape::List, false, TListWrite::KeepRest},
    // A translated menu bar names every item: one without a line has no caption.
    {6, TKindShape::List, true, TListWrite::EmptyRest},
    {8, TKindShape::List, true, TListWrite::KeepRest},
    {9, TKindShape::List, true, TListWrite::KeepRest},
    {10, TKindShape::Pair, false, TListWrite::KeepRest},
};

const TKindRule* FindKindRule(int kind) {
    for (const TKindRule& rule : KindRules)
        if (rule.Kind == kind)
            return &rule;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// TCDSTranslatorVCL

TCDSTranslatorVCL::TCDSTranslatorVCL(QObject* AOwner) : TCDSTranslator(AOwner) {}

TCDSTranslatorVCL::TCDSTranslatorVCL(QObject* AOwner, TAppLanguage Language,
                                     const QString& FileName)
    : TCDSTranslator(AOwner, Language, FileName) {}

TCDSTranslatorVCL* TCDSTranslatorVCL::CreateCDSTranslator(QObject* AOwner, TAppLanguage Language,
                                                          const QString& FileName) {
    return new TCDSTranslatorVCL(AOwner, Language, FileName);
}

bool TCDSTranslatorVCL::ReadComponentProperty(QObject* Component, const QString& PropertyName,
                                              int Kind, QString& Value) {
    const TKindRule* rule = FindKindRule(Kind);
    if (!rule || !Component)
        return false;
    switch (rule->Shape) {
    case TKindShape::Text: {
        const QMetaProperty property = FindProperty(Component, PropertyName);
        // Only a QString property is read; a property of any other type reports failure.
        if (!property.isValid() || property.metaType().id() != QMetaType::QString)
            return false;
        Value = property.read(Component).toString();
        return true;
    }
    case TKindShape::Label: {
        QObject* label = LabelObject(Component, PropertyName);
        const std::optional<QString> caption = label ? LabelCaption(label) : std::nullopt;
        if (!caption)
            return false;
        Value = *caption;
        return true;
    }
    case TKindShape::List:
    case TKindShape::Pair:
        break;
    }
    const std::optional<TListAccess> access = FindListAccess(Component, PropertyName);
    if (!access)
        return false;
    const QStringList captions = access->Get();
    if (rule->Shape == TKindShape::Pair) {
        // A pair needs at least two captions. Any captions past the second are ignored, and no
        // break follows the second.
        if (captions.size() < 2)
            return false;
        Value = captions[0] + LineBreak + captions[1];
        return true;
    }
    // Value is cleared first, so an empty list reads as an empty text and still succeeds.
    Value.clear();
    for (QString caption : captions) {
        // Accelerator marks are removed on read only, so "&File" reads as "File" and a write puts
        // the line back as it is given.
        if (rule->StripAmpersands)
            caption.remove(QLatin1Char('&'));
        // Three captions give "a\r\nb\r\nc\r\n". SplitLines drops the final empty part on write,
        // so the round trip keeps three lines.
        Value += caption + LineBreak;
    }
    return true;
}

void TCDSTranslatorVCL::WriteComponentProperty(QObject* Component, const QString& PropertyName,
                                               int Kind, const QString& Value) {
    const TKindRule* rule = FindKindRule(Kind);
    if (!rule || !Component)
        return;
    switch (rule->Shape) {
    case TKindShape::Text: {
        const QMetaProperty property = FindProperty(Component, PropertyName);
        // Only a writable QString property is written; anything else leaves the component
        // unchanged.
        if (property.isValid() && property.isWritable() &&
            property.metaType().id() == QMetaType::QString)
            property.write(Component, Value);
        return;
    }
    case TKindShape::Label:
        if (QObject* label = LabelObject(Component, PropertyName))
            SetLabelCaption(label, Value);
        return;
    case TKindShape::List:
    case TKindShape::Pair:
        break;
    }
    const std::optional<TListAccess> access = FindListAccess(Component, PropertyName);
    if (!access)
        return;
    const QStringList lines = SplitLines(Value);
    // ReplaceAll hands the lines to the form as they are; forms that cannot add or remove items
    // set the first ones only.
    if (rule->Write == TListWrite::ReplaceAll) {
        access->Set(lines);
        return;
    }
    // Line i is item i's caption.
    QStringList captions = access->Get();
    for (qsizetype i = 0; i < captions.size(); ++i)
        if (i < lines.size())
            captions[i] = lines[i];
        else if (rule->Write == TListWrite::EmptyRest)
            captions[i].clear();
    access->Set(captions);
}

// ---------------------------------------------------------------------------
// TFormTranslatorVCL

TFormTranslatorVCL::TFormTranslatorVCL(QObject* AOwner) : TFormTranslator(AOwner) {}

TCDSTranslator* TFormTranslatorVCL::CreateTranslator(const QString& FileName,
                                                     TAppLanguage Language) {
    // Creates the translators of this form translator with this as their owner, so component
    // properties resolve through the rules in this file.
    return TCDSTranslatorVCL::CreateCDSTranslator(this, Language, FileName);
}
