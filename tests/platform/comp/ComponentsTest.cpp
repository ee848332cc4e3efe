/*
 * Tests cover the component helpers and the property-by-name layer, all working on plain QObjects.
 * They check naming rules and sibling uniqueness, case-insensitive FindComponent, free
 * notifications, and a class registry keyed by name with optional owner constraints. They also
 * check reading and writing Q_PROPERTY values through Variant with type conversion. TTestLabel
 * supplies one property of each kind the conversions handle, TTestBoldLabel is a registered
 * subclass, and TTestCaptionPart is registered to be created only under a TTestLabel. Each test
 * builds its own object tree, and the registry test unregisters one of its classes at the end.
 */
#include "platform/comp/Components.h"
#include "platform/comp/TypInfo.h"

#include <QDateTime>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

// Test component whose Q_PROPERTY list covers a string, an int, a bool, an enum, a flag set, a
// read-only string, a date-time and a double, so the property tests reach each conversion path;
// Hint is read-only because it declares no WRITE.
class TTestLabel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(TAnchors Anchors READ Anchors WRITE SetAnchors)
    Q_PROPERTY(QString Hint READ Hint)
    Q_PROPERTY(QDateTime Stamp READ Stamp WRITE SetStamp)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)

public:
    // Q_ENUM publishes the key names to the meta-object so Align can be set and read as text; the
    // values run 0, 1, 2, so alClient reads back as the integer 2.
    enum TAlign { alNone, alTop, alClient };
    Q_ENUM(TAlign)
    enum TAnchor { akLeft = 1, akTop = 2, akRight = 4 };
    // The anchor values are distinct bits, so akLeft|akRight combines to 5, and Q_FLAG lets that
    // set be written and read as "akLeft|akRight".
    Q_DECLARE_FLAGS(TAnchors, TAnchor)
    Q_FLAG(TAnchors)

    explicit TTestLabel(QObject* owner = nullptr) : QObject(owner) {}

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& v) { FCaption = v; }
    int Tag() const { return FTag; }
    void SetTag(int v) { FTag = v; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v) { FReadOnly = v; }
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign v) { FAlign = v; }
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors v) { FAnchors = v; }
    // Always returns "fixed" and has no setter, which the error test relies on.
    QString Hint() const { return "fixed"; }
    QDateTime Stamp() const { return FStamp; }
    void SetStamp(const QDateTime& v) { FStamp = v; }
    double Ratio() const { return FRatio; }
    void SetRatio(double v) { FRatio = v; }

private:
    QString FCaption;
    int FTag = 0;
    bool FReadOnly = false;
    TAlign FAlign = alNone;
    // Starts as akLeft rather than an empty set.
    TAnchors FAnchors = akLeft;
    QDateTime FStamp;
    double FRatio = 0;
};

// Has no members of its own; the registry test uses it to see that the derived class is created by
// name and that TTestLabel and QObject count as its ancestors.
class TTestBoldLabel : public TTestLabel {
    Q_OBJECT

public:
    using TTestLabel::TTestLabel;
};

// Lives only inside a label, as a control lives only inside a widget.
class TTestCaptionPart : public QObject {
    Q_OBJECT

public:
    // The owner is typed TTestLabel*, and the registry test expects creation under any other
    // parent to raise EComponentError.
    explicit TTestCaptionPart(TTestLabel* owner) : QObject(owner) {}
};

// Lets gtest print QString values in failure messages as quoted text.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// ---------------------------------------------------------------------------
// Names, owners, FindComponent

TEST(ComponentsTest, NamesAreIdentifiersUniqueAmongSiblings) {
    // Stack owner whose destructor deletes the labels created on the heap under it.
    QObject form;
    auto* a = new TTestLabel(&form);
    auto* b = new TTestLabel(&form);
    // The name is also stored as objectName, which the next checks confirm.
    SetComponentName(a, "lblName");
    EXPECT_EQ(ComponentName(a), "lblName");
    EXPECT_EQ(a->objectName(), "lblName");

    // Runs f and returns the EComponentError message, or a marker string when nothing is thrown,
    // so messages can be compared with EXPECT_EQ.
    auto errorOf = [](auto f) -> std::string {
        try {
            f();
        } catch (const EComponentError& e) {
            return e.Message().toStdString();
        }
        return "no EComponentError";
    };
    // Sibling uniqueness ignores case: "LBLNAME" clashes with "lblName".
    EXPECT_EQ(errorOf([&] { SetComponentName(b, "LBLNAME"); }),
              "A component named LBLNAME already exists");
    // A name must be an identifier, so a leading digit or a space is rejected.
    EXPECT_EQ(errorOf([&] { SetComponentName(b, "1st"); }), "'1st' is not a valid component name");
    EXPECT_EQ(errorOf([&] { SetComponentName(b, "a b"); }), "'a b' is not a valid component name");
    // The failed renames left b with its old, empty name.
    EXPECT_EQ(ComponentName(b), "");
    // An empty name never clashes; renaming to the own name is fine.
    SetComponentName(b, "");
    SetComponentName(a, "lblName");
    SetComponentName(b, "_lbl2");
    EXPECT_EQ(ComponentName(b), "_lbl2");
    // The same name under another owner is allowed.
    auto* inner = new TTestLabel(a);
    SetComponentName(inner, "lblName");
    EXPECT_EQ(ComponentName(inner), "lblName");
    EXPECT_EQ(ComponentOwner(inner), a);
    // Only direct children are listed, in creation order; inner, owned by a, is absent.
    EXPECT_EQ(OwnedComponents(&form), (QList<QObject*>{a, b}));
}

TEST(ComponentsTest, FindComponentSearchesDescendantsIgnoringCaseNearestFirst) {
    QObject form;
    auto* panel = new QObject(&form);
    panel->setObjectName("pnlTop");
    auto* deep = new TTestLabel(panel);
    deep->setObjectName("lblTitle");
    auto* frame = new QObject(&form);
    auto* frameTitle = new TTestLabel(frame);
    frameTitle->setObjectName("lblFrame");
    auto* sameNameDeep = new QObject(deep);
    sameNameDeep->setObjectName("pnlTop");

    // The search reaches grandchildren (form, then panel, then deep) and compares names without
    // regard to case.
    EXPECT_EQ(FindComponent(&form, "lbltitle"), deep);
    EXPECT_EQ(FindComponent(&form, "LBLFRAME"), frameTitle);
    // Both panel and sameNameDeep are named pnlTop; panel is a direct child of form while the
    // other sits three levels down, and the nearer one is returned.
    EXPECT_EQ(FindComponent(&form, "pnlTop"), panel); // not the namesake further down
    // The template form also checks the type, so the same name asked for as a QTimer yields
    // nullptr.
    EXPECT_EQ(FindComponent<TTestLabel>(&form, "lblTitle"), deep);
    EXPECT_EQ(FindComponent<QTimer>(&form, "lblTitle"), nullptr);
    EXPECT_EQ(FindComponent(&form, "missing"), nullptr);
    // An empty name, a null root and a name outside the searched subtree all yield nullptr;
    // frame's label is not under panel.
    EXPECT_EQ(FindComponent(&form, ""), nullptr);
    EXPECT_EQ(FindComponent(nullptr, "lblTitle"), nullptr);
    EXPECT_EQ(FindComponent(panel, "lblFrame"), nullptr);
}

TEST(ComponentsTest, FreeNotificationFiresOnDestructionWhileReceiverLives) {
    auto owner = std::make_unique<QObject>();
    auto* watched = new TTestLabel(owner.get());
    QObject* notified = nullptr;
    int calls = 0;
    {
        QObject receiver;
        // The callback receives the destroyed object; its lifetime is tied to receiver, which ends
        // with this block.
        FreeNotification(watched, &receiver, [&](QObject* gone) {
            notified = gone;
            ++calls;
        });
        auto* other = new TTestLabel(owner.get());
        // The returned connection lets the subscription be dropped before the object is destroyed.
        auto connection = FreeNotification(other, &receiver, [&](QObject*) { ++calls; });
        RemoveFreeNotification(connection);
        // Because the subscription was removed first, this deletion leaves calls at 0.
        std::unique_ptr<QObject>(other).reset(); // a child freed early leaves its owner
        EXPECT_EQ(calls, 0);

        // Freeing the owner frees what it owns and tells the receiver.
        owner.reset();
        // watched was deleted as a child of owner and reported exactly once.
        EXPECT_EQ(notified, watched);
        EXPECT_EQ(calls, 1);
    }
    // A receiver that is gone is not called.
    auto lone = std::make_unique<TTestLabel>();
    {
        QObject receiver;
        // receiver is destroyed at the end of this block, before lone, so the callback never runs
        // and calls stays 1.
        FreeNotification(lone.get(), &receiver, [&](QObject*) { ++calls; });
    }
    lone.reset();
    EXPECT_EQ(calls, 1);
}

// ---------------------------------------------------------------------------
// Class registry

TEST(ComponentsTest, RegistryCreatesByNameAndTestsAncestry) {
    RegisterClass<TTestLabel>();
    RegisterClass<TTestBoldLabel>();
    // The second template argument restricts the parent class under which TTestCaptionPart may be
    // created.
    RegisterClass<TTestCaptionPart, TTestLabel>();

    // Lookup ignores case; GetClass returns nullptr for unknown names, while FindClass returns a
    // reference and throws EClassNotFound.
    EXPECT_EQ(GetClass("ttestlabel"), &TTestLabel::staticMetaObject);
    EXPECT_EQ(&FindClass("TTestBoldLabel"), &TTestBoldLabel::staticMetaObject);
    EXPECT_EQ(GetClass("TNothing"), nullptr);

    QObject form;
    QObject* created = CreateComponent("TTestBoldLabel", &form);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->parent(), &form);
    EXPECT_EQ(ClassName(created), "TTestBoldLabel");
    // InheritsFrom accepts the class itself and each ancestor by name, ignoring case, and is false
    // for a null object.
    EXPECT_TRUE(InheritsFrom(created, "TTestLabel"));
    EXPECT_TRUE(InheritsFrom(created, "ttestboldlabel"));
    EXPECT_TRUE(InheritsFrom(created, "QObject"));
    EXPECT_FALSE(InheritsFrom(created, "QTimer"));
    EXPECT_FALSE(InheritsFrom(nullptr, "QObject"));
    // Ancestry only goes upward: the base class does not inherit from its subclass.
    EXPECT_FALSE(ClassInheritsFrom(&TTestLabel::staticMetaObject, "TTestBoldLabel"));

    QObject* part = CreateComponent("TTestCaptionPart", created);
    EXPECT_EQ(part->parent(), created);
    // form is a plain QObject, not a TTestLabel, so creation fails; the child count of 1 shows the
    // failed attempt left nothing behind.
    EXPECT_THROW(CreateComponent("TTestCaptionPart", &form), EComponentError);
    EXPECT_EQ(form.children().size(), 1);

    try {
        CreateComponent("TNothing", &form);
        FAIL() << "no EClassNotFound";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), "Class TNothing not found");
    }
    EXPECT_THROW(FindClass("TNothing"), EClassNotFound);
    // Once unregistered, the name no longer resolves.
    UnRegisterClass("TTestBoldLabel");
    EXPECT_EQ(GetClass("TTestBoldLabel"), nullptr);
}

// ---------------------------------------------------------------------------
// Properties by name

TEST(TypInfoTest, MissingPropertiesAreSkippedNotCreated) {
    TTestLabel label;
    // Names match case-insensitively and include objectName, inherited from QObject.
    EXPECT_TRUE(HasProperty(&label, "Caption"));
    EXPECT_TRUE(HasProperty(&label, "caption"));
    EXPECT_TRUE(HasProperty(&label, "objectName"));
    EXPECT_FALSE(HasProperty(&label, "Color"));
    EXPECT_FALSE(HasProperty(nullptr, "Caption"));

    // Unknown names make SetPropValue return false and GetPropValue return an empty Variant; the
    // next two checks confirm no dynamic property was created.
    EXPECT_FALSE(SetPropValue(&label, "Color", Variant(255)));
    EXPECT_TRUE(GetPropValue(&label, "Color").IsEmpty());
    EXPECT_TRUE(label.dynamicPropertyNames().isEmpty());
    EXPECT_FALSE(label.property("Color").isValid());

    // A dynamic property made behind our back still is not a published one.
    label.setProperty("Extra", 1);
    // A dynamic property set directly on the QObject is not a published one, so it is unknown here
    // and SetPropValue leaves its value at 1.
    EXPECT_FALSE(HasProperty(&label, "Extra"));
    EXPECT_FALSE(SetPropValue(&label, "Extra", Variant(2)));
    EXPECT_EQ(label.property("Extra").toInt(), 1);
}

TEST(TypInfoTest, ValuesConvertToThePropertyType) {
    TTestLabel label;
    EXPECT_TRUE(SetPropValue(&label, "caption", Variant("Hello")));
    EXPECT_EQ(label.Caption(), "Hello");
    EXPECT_EQ(GetPropValue(&label, "Caption").AsString(), "Hello");

    // Text "12" is parsed into the int property, and a qint64 3 is widened to the double 3.0.
    EXPECT_TRUE(SetPropValue(&label, "Tag", Variant("12")));
    EXPECT_EQ(label.Tag(), 12);
    EXPECT_EQ(GetPropValue(&label, "Tag").AsInteger(), 12);
    EXPECT_TRUE(SetPropValue(&label, "Ratio", Variant(qint64(3))));
    EXPECT_EQ(label.Ratio(), 3.0);

    // Booleans accept text such as "True" and "0" as well as a real bool.
    EXPECT_TRUE(SetPropValue(&label, "ReadOnly", Variant("True")));
    EXPECT_TRUE(label.ReadOnly());
    EXPECT_TRUE(SetPropValue(&label, "ReadOnly", Variant("0")));
    EXPECT_FALSE(label.ReadOnly());
    EXPECT_TRUE(SetPropValue(&label, "ReadOnly", Variant(true)));
    EXPECT_TRUE(GetPropValue(&label, "ReadOnly").AsBoolean());

    // Enumerations by key name, both ways.
    EXPECT_TRUE(SetPropValue(&label, "Align", Variant("alClient")));
    EXPECT_EQ(label.Align(), TTestLabel::alClient);
    EXPECT_EQ(GetPropValue(&label, "Align").AsString(), "alClient");
    // Passing false turns off key-name output, giving the raw value 2 for alClient.
    EXPECT_EQ(GetPropValue(&label, "Align", false).AsInteger(), 2);
    // An enum property also accepts its integer value, here 1 for alTop.
    EXPECT_TRUE(SetPropValue(&label, "Align", Variant(1)));
    EXPECT_EQ(label.Align(), TTestLabel::alTop);
    EXPECT_TRUE(SetPropValue(&label, "Anchors", Variant("akLeft|akRight")));
    EXPECT_EQ(int(label.Anchors()), 5);
    EXPECT_EQ(GetPropValue(&label, "Anchors").AsString(), "akLeft|akRight");

    // Null and Empty set the type's empty value.
    EXPECT_TRUE(SetPropValue(&label, "Caption", Variant::Null()));
    EXPECT_EQ(label.Caption(), "");
    EXPECT_TRUE(SetPropValue(&label, "Tag", Variant()));
    EXPECT_EQ(label.Tag(), 0);

    // Dates travel as TDateTime.
    const TDateTime when = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    // The TDateTime is converted to a QDateTime with its milliseconds kept, and GetPropValue
    // converts back to an equal TDateTime Variant.
    EXPECT_TRUE(SetPropValue(&label, "Stamp", Variant::FromDateTime(when)));
    EXPECT_EQ(label.Stamp(), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45)));
    const Variant stamp = GetPropValue(&label, "Stamp");
    EXPECT_TRUE(stamp.IsDateTime());
    EXPECT_EQ(stamp.AsDateTime(), when);
}

TEST(TypInfoTest, ReadOnlyAndUnfitValuesRaise) {
    TTestLabel label;
    label.SetTag(5);
    // Same helper as in the naming test, but catching EPropertyError.
    auto errorOf = [](auto f) -> std::string {
        try {
            f();
        } catch (const EPropertyError& e) {
            return e.Message().toStdString();
        }
        return "no EPropertyError";
    };
    EXPECT_EQ(errorOf([&] { SetPropValue(&label, "Hint", Variant("x")); }),
              "Property Hint is read-only");
    // Text that does not parse for an int, an enum key or a bool gives the same generic message.
    EXPECT_EQ(errorOf([&] { SetPropValue(&label, "Tag", Variant("abc")); }),
              "Invalid property value");
    EXPECT_EQ(errorOf([&] { SetPropValue(&label, "Align", Variant("alNowhere")); }),
              "Invalid property value");
    EXPECT_EQ(errorOf([&] { SetPropValue(&label, "ReadOnly", Variant("maybe")); }),
              "Invalid property value");
    // The failed writes left Tag at the 5 set before them.
    EXPECT_EQ(label.Tag(), 5);
    EXPECT_EQ(GetPropValue(&label, "Hint").AsString(), "fixed");
    EXPECT_TRUE(GetPropNames(&label).contains("Caption"));
    // objectName, from QObject, comes before the class's own properties.
    EXPECT_EQ(GetPropNames(&label).first(), "objectName");
}

#include "ComponentsTest.moc"
