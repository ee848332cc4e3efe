// The data dictionary facade: the default dictionary, its behaviour with no
// resolver, and the hand-over to a resolver (a scripted one here, since the
// program has none).

#include "foundation/QVDictionary.h"
#include "platform/comp/TypInfo.h"
#include "platform/db/DBClient.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <functional>
#include <map>
#include <memory>

namespace {

// Knows the attributes put in Known; records what it was asked.
class TScriptedResolver : public TQVDictionaryResolver {
    Q_OBJECT
public:
    // The constructor runs InitializeResolver itself, so Initialized is already true once
    // construction ends. The test at 157 checks this before the resolver is handed to any
    // dictionary.
    explicit TScriptedResolver(QObject* owner = nullptr) : TQVDictionaryResolver(owner) {
        InitializeResolver();
    }
    // FinalizeResolver is called on destruction to pair with the Initialize call in the
    // constructor; here it does nothing.
    ~TScriptedResolver() override { FinalizeResolver(); }

    // Records the folder and cache flag the dictionary passed, then returns ConnectAnswer, so a
    // test can script a refused connection.
    bool Connect(const QString& pathName, bool cacheDictionaryClasses) override {
        ConnectedPath = pathName;
        CachedClasses = cacheDictionaryClasses;
        return ConnectAnswer;
    }
    // Counts every call, including refused ones, so Disconnects counts attempts rather than
    // successful disconnections.
    bool Disconnect() override {
        ++Disconnects;
        return DisconnectAnswer;
    }
    void InitializeResolver() override { Initialized = true; }
    void FinalizeResolver() override {}
    // Each request is logged as class, attribute and the four ints run together, e.g. nameType 1,
    // fieldNameType 2 and two zero reserved values give "TCNPlayer.Name:1200". The lookup uses the
    // attribute name only, so the class is ignored; an unknown attribute returns false and leaves
    // properties untouched.
    bool GetAttributeProperties(TAttributeAndFieldProperties& properties, const QString& className,
                                const QString& attributeName, int nameType, int fieldNameType,
                                int reserved1, int reserved2) override {
        Asked.push_back(className + "." + attributeName + ":" + QString::number(nameType) +
                        QString::number(fieldNameType) + QString::number(reserved1) +
                        QString::number(reserved2));
        const auto it = Known.find(attributeName);
        if (it == Known.end())
            return false;
        it->second(properties);
        return true;
    }
    bool GetStandardLayout(const QString& className, const QString& layoutCode,
                           TStringList& layout) override {
        // Appends rather than replaces, so a stale line left in the result would show that the
        // dictionary did not empty the list first.
        layout.Add(className + "|" + layoutCode);
        return true;
    }
    void SaveStandardLayout(const QString&, const QString& layoutCode, const TStringList& layout,
                            QObject*) override {
        // Only the layout code and the list's comma text are kept; the class name and the last
        // argument are ignored.
        Saved = layoutCode + "=" + layout.CommaText();
    }
    // A fixed value, so forwarding can be checked by comparing the dictionary's answer with 42.
    int GetHelpContext(const QString&, const QString&) override { return 42; }
    bool AdjustClassName(QString& className) override {
        // Upper-cases the name in place through the reference, e.g. "tcnteam" becomes "TCNTEAM".
        className = className.toUpper();
        return true;
    }
    // CheckPath and ComputeDictClasses both increment the same counter, so one call to each yields
    // 2.
    void CheckPath() override { ++Checks; }
    // Returns the resolver itself, so a test can compare the dictionary's answer with the
    // resolver's address.
    QObject* GetConnectionObject() override { return this; }
    void ComputeDictClasses() override { ++Checks; }
    void GetDictClasses(TStringList& classList) override { classList.Add("TCNPlayer"); }

    // Maps an attribute name to a function that fills in its properties; attributes not in the map
    // are reported as unknown.
    std::map<QString, std::function<void(TAttributeAndFieldProperties&)>> Known;
    QStringList Asked;
    QString ConnectedPath;
    QString Saved;
    bool CachedClasses = false;
    bool ConnectAnswer = true;
    bool DisconnectAnswer = true;
    bool Initialized = false;
    int Disconnects = 0;
    int Checks = 0;
};

// Passes only when the action throws EComponentError with exactly this message. A normal return
// adds a failure with "no error"; any other exception type is not caught here and fails the test
// through gtest.
void ExpectComponentError(const std::function<void()>& action, const QString& message) {
    try {
        action();
        ADD_FAILURE() << "no error";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

} // namespace

TEST(QVDictionaryTest, NoDefaultDictionaryInThisProgram) {
    // The process-wide default starts out null; the next test restores null at its end so the
    // other tests also see none.
    EXPECT_EQ(TQVDictionary::GetDefaultDictionary(), nullptr);
}

// The default is a single slot. Marking a dictionary replaces the previous default and unmarks it.
// Unmarking a dictionary that is not the default leaves the slot as it is. Destroying the default,
// or unmarking it, empties the slot.
TEST(QVDictionaryTest, TheLastDictionaryMarkedIsTheDefault) {
    auto first = std::make_unique<TQVDictionary>();
    auto second = std::make_unique<TQVDictionary>();
    first->SetIsDefault(true);
    EXPECT_EQ(TQVDictionary::GetDefaultDictionary(), first.get());
    second->SetIsDefault(true);
    EXPECT_EQ(TQVDictionary::GetDefaultDictionary(), second.get());
    EXPECT_FALSE(first->isDefault());
    first->SetIsDefault(false);
    EXPECT_EQ(TQVDictionary::GetDefaultDictionary(), second.get());
    // isDefault can also be read by name through the property system, not only through the getter.
    EXPECT_TRUE(GetPropValue(second.get(), "isDefault").AsBoolean());
    second.reset();
    EXPECT_EQ(TQVDictionary::GetDefaultDictionary(), nullptr) << "destroying it clears it";
    // Marking and then unmarking leaves the slot null, so no dangling default survives into later
    // tests.
    first->SetIsDefault(true);
    first->SetIsDefault(false);
    EXPECT_EQ(TQVDictionary::GetDefaultDictionary(), nullptr);
}

TEST(QVDictionaryTest, StandardLayoutCodesNeedNoResolver) {
    // Pure string rules with no resolver involved: the list layout code is the class name plus
    // "_E", and the map layout code is the class name plus "_M".
    EXPECT_EQ(TQVDictionary::GetCodiceLayoutElencoStd("TCNPlayer"), "TCNPlayer_E");
    EXPECT_EQ(TQVDictionary::GetCodiceLayoutMappaStd("TCNPlayer"), "TCNPlayer_M");
}

TEST(QVDictionaryTest, EveryResolverOperationRaisesWithoutOne) {
    TQVDictionary dictionary;
    dictionary.setObjectName("Dict");
    // The message names the component by its objectName, which is why the dictionary is named
    // "Dict" above.
    const QString message =
        "La proprietà \"DictionaryResolver\" del componente \"Dict\" non è stata assegnata";
    TClientDataSet ds;
    TStringList list;
    QString className = "TCNPlayer";
    // Each of the thirteen resolver-backed operations must raise the same error. Connect,
    // SetActive and Disconnect are included, so an unconnected dictionary cannot even try to
    // activate.
    const std::function<void()> operations[] = {
        [&] { dictionary.Connect(true); },
        [&] { dictionary.SetActive(true); },
        [&] { dictionary.Disconnect(); },
        [&] { dictionary.GetFieldsProperties(&ds, "TCNPlayer", 0, 0); },
        [&] { dictionary.GetAttributeProperties("TCNPlayer", "Name"); },
        [&] { dictionary.GetStandardLayout("TCNPlayer", "TCNPlayer_E", list); },
        [&] { dictionary.SaveStandardLayout("TCNPlayer", "TCNPlayer_E", list, nullptr); },
        [&] { dictionary.GetHelpContext("TCNPlayer", "Name"); },
        [&] { dictionary.AdjustClassName(className); },
        [&] { dictionary.CheckPath(); },
        [&] { dictionary.GetConnectionObject(); },
        [&] { dictionary.ComputeDictClasses(); },
        [&] { dictionary.GetDictClasses(list); },
    };
    for (const auto& operation : operations)
        ExpectComponentError(operation, message);
    // None of the failed calls may leave the dictionary marked active.
    EXPECT_FALSE(dictionary.Active());

    // Setting the folder or a resolver of an inactive dictionary needs none.
    dictionary.SetPathName("/data/dict/Courtnote.dic");
    // Only the folder is kept, with its trailing separator: "/data/dict/Courtnote.dic" becomes
    // "/data/dict/".
    EXPECT_EQ(dictionary.PathName(), "/data/dict/");
    // Clearing the resolver of an inactive dictionary must not raise, even when none was ever
    // assigned.
    dictionary.SetDictionaryResolver(nullptr);
}

TEST(QVDictionaryTest, ConnectsAndDisconnectsThroughTheResolver) {
    TQVDictionary dictionary;
    // The dictionary is passed as owner, and the test never deletes the resolver itself.
    auto* resolver = new TScriptedResolver(&dictionary);
    EXPECT_TRUE(resolver->Initialized);
    dictionary.SetDictionaryResolver(resolver);
    dictionary.SetPathName("C:\\Dict\\Courtnote.dic");
    // Backslash separators are handled too: "C:\\Dict\\Courtnote.dic" keeps "C:\\Dict\\".
    EXPECT_EQ(dictionary.PathName(), "C:\\Dict\\");
    dictionary.SetVersion("1.0");
    EXPECT_EQ(GetPropValue(&dictionary, "Version").AsString(), "1.0");

    // A refused Connect leaves the dictionary inactive and raises nothing.
    resolver->ConnectAnswer = false;
    dictionary.Connect(false);
    EXPECT_FALSE(dictionary.Active());
    resolver->ConnectAnswer = true;
    dictionary.SetActive(true);
    EXPECT_TRUE(dictionary.Active());
    EXPECT_EQ(resolver->ConnectedPath, "C:\\Dict\\");
    // SetActive(true) connects with the stored folder and with class caching on, unlike the
    // Connect(false) call before it.
    EXPECT_TRUE(resolver->CachedClasses);

    resolver->DisconnectAnswer = false;
    // When the resolver refuses the disconnect, the dictionary stays active; this is Disconnects
    // call 1.
    dictionary.Disconnect();
    EXPECT_TRUE(dictionary.Active()) << "the resolver refused";
    resolver->DisconnectAnswer = true;
    // A new file in the same folder keeps the connection, but moving to another folder disconnects
    // (call 2). Once the dictionary is inactive, Disconnect no longer reaches the resolver.
    dictionary.SetPathName("C:\\Dict\\Other.dic");
    EXPECT_TRUE(dictionary.Active()) << "same folder";
    dictionary.SetPathName("/srv/dict/");
    EXPECT_FALSE(dictionary.Active()) << "another folder disconnects";
    EXPECT_EQ(resolver->Disconnects, 2);
    dictionary.Disconnect();
    EXPECT_EQ(resolver->Disconnects, 2) << "an inactive dictionary asks nothing";

    // Swapping the resolver while active first disconnects through the old one, which brings the
    // count to 3, and leaves the dictionary inactive.
    dictionary.SetActive(true);
    TScriptedResolver other;
    dictionary.SetDictionaryResolver(&other);
    EXPECT_FALSE(dictionary.Active());
    EXPECT_EQ(resolver->Disconnects, 3);
    // Detaches the dictionary before other, which is declared after it, goes out of scope.
    dictionary.SetDictionaryResolver(nullptr);
}

TEST(QVDictionaryTest, AFreedResolverIsForgotten) {
    TQVDictionary dictionary;
    auto resolver = std::make_unique<TScriptedResolver>();
    dictionary.SetDictionaryResolver(resolver.get());
    dictionary.Connect(true);
    // Destroying the resolver clears the dictionary's pointer and its active state. Later
    // operations then raise as if no resolver had ever been assigned.
    resolver.reset();
    EXPECT_EQ(dictionary.DictionaryResolver(), nullptr);
    EXPECT_FALSE(dictionary.Active());
    EXPECT_THROW(dictionary.CheckPath(), EComponentError);
}

TEST(QVDictionaryTest, OperationsAreForwarded) {
    TQVDictionary dictionary;
    TScriptedResolver resolver;
    dictionary.SetDictionaryResolver(&resolver);
    TStringList layout;
    // The stale line shows that GetStandardLayout empties the list before the resolver fills it.
    layout.Add("stale");
    EXPECT_TRUE(dictionary.GetStandardLayout("TCNTeam", "TCNTeam_M", layout));
    EXPECT_EQ(layout.CommaText(), "TCNTeam|TCNTeam_M") << "emptied first";
    dictionary.SaveStandardLayout("TCNTeam", "TCNTeam_M", layout, nullptr);
    EXPECT_EQ(resolver.Saved, "TCNTeam_M=TCNTeam|TCNTeam_M");
    EXPECT_EQ(dictionary.GetHelpContext("TCNTeam", "Name"), 42);
    QString className = "tcnteam";
    EXPECT_TRUE(dictionary.AdjustClassName(className));
    EXPECT_EQ(className, "TCNTEAM");
    dictionary.CheckPath();
    dictionary.ComputeDictClasses();
    EXPECT_EQ(resolver.Checks, 2);
    EXPECT_EQ(dictionary.GetConnectionObject(), &resolver);
    TStringList classes;
    dictionary.GetDictClasses(classes);
    EXPECT_EQ(classes.CommaText(), "TCNPlayer");
}

TEST(QVDictionaryTest, UnknownAttributeRaises) {
    TQVDictionary dictionary;
    TScriptedResolver resolver;
    dictionary.SetDictionaryResolver(&resolver);
    // Only "Name" is known, so "Age" makes the resolver return false. The dictionary turns that
    // false into an EComponentError that names both the attribute and the class.
    resolver.Known["Name"] = [](TAttributeAndFieldProperties& p) { p.DisplayLabel = "Nome"; };
    EXPECT_EQ(dictionary.GetAttributeProperties("TCNPlayer", "Name").DisplayLabel, "Nome");
    ExpectComponentError([&] { dictionary.GetAttributeProperties("TCNPlayer", "Age"); },
                         "Attribute \"Age\" of \"TCNPlayer\" not found!");
}

TEST(QVDictionaryTest, FieldsTheDictionaryDoesNotKnowStayUnchanged) {
    TClientDataSet ds;
    auto* name = new TQVStringField(&ds);
    name->SetFieldName("Name");
    name->SetDataSet(&ds);
    auto* points = new TQVIntegerField(&ds);
    points->SetFieldName("Points");
    points->SetDataSet(&ds);

    TQVDictionary dictionary;
    TScriptedResolver resolver;
    dictionary.SetDictionaryResolver(&resolver);
    // The two ints reach the resolver as nameType and fieldNameType, with both reserved values
    // zero. Fields are asked about in creation order, and the return value counts the fields the
    // resolver knew, here none.
    EXPECT_EQ(dictionary.GetFieldsProperties(&ds, "TCNPlayer", 1, 2), 0);
    EXPECT_EQ(resolver.Asked, (QStringList{"TCNPlayer.Name:1200", "TCNPlayer.Points:1200"}));
    // Fields the resolver does not know keep their defaults: the label falls back to the field
    // name, the edit caption to the label, and an integer field's display format is "###0".
    EXPECT_EQ(name->DisplayLabel(), "Name");
    EXPECT_EQ(name->EditCaption(), "Name");
    EXPECT_EQ(points->DisplayFormat(), "###0");

    resolver.Known["Points"] = [](TAttributeAndFieldProperties& p) {
        p.DisplayLabel = "Punti";
        p.DisplayFormat = "0.0";
        p.Editable = false;
        p.Origin = "6";
    };
    // With only Points known, the count is 1 and Name is left untouched.
    EXPECT_EQ(dictionary.GetFieldsProperties(&ds, "TCNPlayer", 0, 0), 1);
    EXPECT_EQ(points->DisplayLabel(), "Punti");
    EXPECT_EQ(points->DisplayFormat(), "0.0");
    EXPECT_FALSE(points->Editable());
    EXPECT_EQ(points->Origin(), "6");
    EXPECT_EQ(name->DisplayLabel(), "Name");
}

TEST(QVDictionaryTest, FieldPropertiesRoundTrip) {
    TQVStringField text;
    text.SetFieldName("Role");
    text.SetDisplayLabel("Ruolo");
    text.SetColumnTitle("R.");
    text.SetExtFieldType(xftComboBox);
    text.SetOnlyAllowed(false);
    text.SetMultiValueContentType(mcInteger);
    text.SetKeyFields("RoleId");
    text.SetRequired(true);
    text.SetEditMask(">LL");
    // Reads a field's settings into a properties record, leaving the class and attribute names
    // empty. EditCaption falls back to DisplayLabel because none was set.
    const TAttributeAndFieldProperties p = TQVDictionary::InitAttributeAndFieldProperties(&text);
    EXPECT_EQ(p.ClassName, "");
    EXPECT_EQ(p.AttributeName, "");
    EXPECT_EQ(p.FieldName, "Role");
    EXPECT_EQ(p.DisplayLabel, "Ruolo");
    EXPECT_EQ(p.EditCaption, "Ruolo");
    EXPECT_EQ(p.ColumnTitle, "R.");
    EXPECT_EQ(p.ExtFieldType, xftComboBox);
    EXPECT_FALSE(p.OnlyAllowed);
    EXPECT_EQ(p.MultiValueContentType, mcInteger);
    EXPECT_EQ(p.KeyFields, "RoleId");
    EXPECT_TRUE(p.Required);
    EXPECT_TRUE(p.Visible);
    EXPECT_TRUE(p.Editable);
    EXPECT_EQ(p.EditMask, ">LL");
    EXPECT_EQ(p.DisplayWidth, 20);

    TQVStringField copy;
    copy.SetFieldName("Role");
    // Writing the record back onto a bare field of the same kind reproduces the settings,
    // including ColumnTitle, which is checked by reading the field again.
    TQVDictionary::UpdateFieldProperties(&copy, p);
    EXPECT_EQ(TQVDictionary::InitAttributeAndFieldProperties(&copy).ColumnTitle, "R.");
    EXPECT_EQ(copy.DisplayLabel(), "Ruolo");
    EXPECT_EQ(copy.ExtFieldType(), xftComboBox);
    EXPECT_EQ(copy.KeyFields(), "RoleId");
    EXPECT_TRUE(copy.Required());

    TQVIntegerField color;
    color.SetFieldName("Colour");
    TAttributeAndFieldProperties c = TQVDictionary::InitAttributeAndFieldProperties(&color);
    EXPECT_EQ(c.DisplayFormat, "###0");
    // Turning ForColor on for an integer field also sets the edit mask ">aaaaaa;1; ".
    c.ForColor = true;
    TQVDictionary::UpdateFieldProperties(&color, c);
    EXPECT_TRUE(color.ForColor());
    EXPECT_EQ(color.EditMask(), ">aaaaaa;1; ");

    TQVMemoField memo;
    TAttributeAndFieldProperties m = TQVDictionary::InitAttributeAndFieldProperties(&memo);
    m.ExtMemoFieldType = mftRichText;
    TQVDictionary::UpdateFieldProperties(&memo, m);
    EXPECT_EQ(memo.ExtMemoFieldType(), mftRichText);
}

TEST(QVDictionaryTest, KeyFieldsAreNotChangedUnderAnOpenDataSet) {
    TClientDataSet ds;
    auto* field = new TQVStringField(&ds);
    field->SetFieldName("Team");
    field->SetDataSet(&ds);
    // CreateDataSet opens the data set. While it is open, UpdateFieldProperties leaves KeyFields
    // unchanged; after Close, the same call applies it.
    ds.CreateDataSet();
    TAttributeAndFieldProperties p = TQVDictionary::InitAttributeAndFieldProperties(field);
    p.KeyFields = "TeamId";
    TQVDictionary::UpdateFieldProperties(field, p);
    EXPECT_EQ(field->KeyFields(), "");
    ds.Close();
    TQVDictionary::UpdateFieldProperties(field, p);
    EXPECT_EQ(field->KeyFields(), "TeamId");
}

#include "QVDictionaryTest.moc"
