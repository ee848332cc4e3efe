// How objects hold their attributes and find them by name: attributes a class
// makes itself beside those made from the model, names found whatever their
// letter case (outside ASCII too), attributes read from a stream in any order,
// part lists handed over whole, and the class registry as it grows.

#include "PersistenceTestModel.h"

#include "model/persistence/InstantPersistence.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using AT = TInstantAttributeType;

TInstantAttributeMetadata Meta(const QString& name, AT type, const QString& objectClass = {}) {
    TInstantAttributeMetadata m;
    m.Name = name;
    m.AttributeType = type;
    m.ObjectClassName = objectClass;
    return m;
}

// Attributes the class makes itself, as many as asked for before each object.
int gLooseAttributes = 1;

class TTestMaker : public TInstantObject {
public:
    TInstantString* OwnLabel = nullptr;
    TInstantString* SecondLabel = nullptr;
    TInstantInteger* OwnCount = nullptr;
    std::vector<TInstantString*> Loose;

    void BeforeCreateAttributes() override {
        // Another letter case than the model's: it still stands for the member.
        OwnLabel = MakeAttribute<TInstantString>("label");
        auto count = std::make_unique<TInstantInteger>(this, "Count");
        OwnCount = count.get();
        AddAttribute(std::move(count));
        SecondLabel = MakeAttribute<TInstantString>("LABEL");
        for (int i = 0; i < gLooseAttributes; ++i)
            Loose.push_back(MakeAttribute<TInstantString>(QString("Loose%1").arg(i)));
    }
};

void RegisterLayoutModel() {
    static const bool done = [] {
        RegisterPersistenceTestModel();
        RegisterInstantClass<TTestMaker>(
            "TTestMaker", "TInstantObject",
            {Meta("Name", AT::atString), Meta("Label", AT::atString), Meta("Count", AT::atInteger),
             Meta("Parts", AT::atParts, "TTestItem"), Meta("Größe", AT::atInteger)});
        // Enough classes to make the registry grow more than once.
        for (int i = 0; i < 150; ++i)
            RegisterInstantClass<TInstantObject>(QString("TGrown%1").arg(i), "TTestBase",
                                                 {Meta("Value", AT::atInteger)});
        RegisterInstantClass<TInstantObject>("TKlasseÄ", "TTestBase",
                                             {Meta("Value", AT::atInteger)});
        return true;
    }();
    (void)done;
}

TInstantRef<TTestMaker> NewMaker(int looseAttributes) {
    gLooseAttributes = looseAttributes;
    return TInstantRef<TTestMaker>::Adopt(CreateInstantObject<TTestMaker>("TTestMaker", nullptr));
}

QStringList Names(const TInstantObject& object) {
    QStringList names;
    for (int i = 0; i < object.AttributeCount(); ++i)
        names << object.Attributes(i)->Name();
    return names;
}

class InstantObjectLayout : public ::testing::Test {
protected:
    void SetUp() override { RegisterLayoutModel(); }
};

// Objects of one class made one after another with more and more attributes
// of their own: each gets them all, in place of their members or after them,
// and frees them all (the sanitizers check the freeing).
TEST_F(InstantObjectLayout, AttributesAClassMakesTakeTheirMembersPlaces) {
    std::vector<TInstantRef<TTestMaker>> made;
    for (int loose : {1, 1, 12, 0, 30, 2}) {
        TInstantRef<TTestMaker> object = NewMaker(loose);
        QStringList expected{"Name", "label", "Count", "Parts", "Größe", "LABEL"};
        for (int i = 0; i < loose; ++i)
            expected << QString("Loose%1").arg(i);
        EXPECT_EQ(Names(*object), expected) << loose;
        // The first of a name stands for the member and takes its metadata.
        EXPECT_EQ(object->FindAttribute("Label"), object->OwnLabel);
        EXPECT_EQ(object->OwnLabel->Metadata(), GetInstantClass("TTestMaker")->FindMember("Label"));
        EXPECT_EQ(object->SecondLabel->Metadata(), nullptr);
        EXPECT_EQ(object->FindAttribute("COUNT"), object->OwnCount);
        EXPECT_EQ(object->OwnCount->Metadata()->Name, "Count");
        for (int i = 0; i < loose; ++i)
            EXPECT_EQ(object->FindAttribute(QString("loose%1").arg(i)), object->Loose[i]);
        EXPECT_EQ(object->FindAttribute(QString("Loose%1").arg(loose)), nullptr);
        // Values live as long as their object.
        object->AttributeByName("Name")->SetAsString(QString("maker %1").arg(loose));
        for (TInstantString* l : object->Loose)
            l->SetValue("kept " + l->Name());
        made.push_back(std::move(object));
    }
    for (const TInstantRef<TTestMaker>& object : made) {
        EXPECT_TRUE(object->AttributeByName("Name")->AsString().startsWith("maker "));
        for (TInstantString* l : object->Loose)
            EXPECT_EQ(l->Value(), "kept " + l->Name());
    }
}

// An item held elsewhere outlives the object whose part list held it, and
// belongs to nothing then.
TEST_F(InstantObjectLayout, PartsOutliveTheirOwnerWhenHeldElsewhere) {
    TInstantRef<TTestMaker> object = NewMaker(0);
    auto* parts = object->Attribute<TInstantParts>("Parts");
    parts->Add(GetInstantClass("TTestItem")->CreateObject(nullptr));
    parts->Add(GetInstantClass("TTestItem")->CreateObject(nullptr));
    TInstantRef<TInstantObject> kept = TInstantRef<TInstantObject>::Share(parts->Items(1));
    kept->Attribute<TInstantInteger>("Value")->SetValue(5);
    EXPECT_EQ(kept->Owner(), object.get());
    object.reset();
    EXPECT_EQ(kept->Owner(), nullptr);
    EXPECT_EQ(kept->RefCount(), 1);
    EXPECT_EQ(kept->Attribute<TInstantInteger>("Value")->Value(), 5);
}

// Names as a file or a caller may spell them, attribute, member and property
// alike; a letter outside ASCII can match an ASCII one (the Kelvin sign is a k).
TEST_F(InstantObjectLayout, NamesAreFoundWhateverTheirCase) {
    TInstantRef<TTestMaker> maker = NewMaker(1);
    auto all = TInstantRef<TTestAll>::Adopt(CreateInstantObject<TTestAll>("TTestAll", nullptr));
    const TInstantClassMetadata* allClass = GetInstantClass("TTestAll");
    struct Case {
        const char* asked;
        const char* found; // nullptr: none
    };
    const Case attributes[] = {
        {"Kind", "Kind"},
        {"KIND", "Kind"},
        {"kInD", "Kind"},
        {"\u212Aind", "Kind"},
        {"Kin", nullptr},
        {"Kinds", nullptr},
        {"", nullptr},
        {"Description", "Description"},
        {"UPDATETIMESTAMP", "UpdateTimeStamp"},
        {"Kïnd", nullptr},
    };
    for (const Case& c : attributes) {
        const TInstantAttribute* attribute = all->FindAttribute(QString::fromUtf8(c.asked));
        EXPECT_EQ(attribute ? attribute->Name() : QString(), QString(c.found ? c.found : ""))
            << c.asked;
        const TInstantAttributeMetadata* member = allClass->FindMember(QString::fromUtf8(c.asked));
        EXPECT_EQ(member ? member->Name : QString(), QString(c.found ? c.found : "")) << c.asked;
    }
    // A name outside ASCII among the members.
    for (const char* asked : {"Größe", "GRÖßE", "größe"})
        EXPECT_EQ(maker->FindAttribute(QString::fromUtf8(asked)), maker->Attributes(4)) << asked;
    EXPECT_EQ(maker->FindAttribute("Grosse"), nullptr);
    // Properties.
    const Case properties[] = {
        {"Name", "Name"},       {"NAME", "Name"},  {"namelength", "NameLength"},
        {"COUNTER", "Counter"}, {"Kind", nullptr}, {"\u212Aind", nullptr},
    };
    for (const Case& c : properties) {
        const TInstantPropertyInfo* p = allClass->FindProperty(QString::fromUtf8(c.asked));
        EXPECT_EQ(p ? p->Name : QString(), QString(c.found ? c.found : "")) << c.asked;
    }
}

// A stream may hold the attributes in another order and letter case than the
// object writes them, and attributes the model no longer has.
TEST_F(InstantObjectLayout, StreamedAttributesAreFoundInAnyOrderAndCase) {
    TMemoryStream stream;
    {
        TInstantWriter writer(stream);
        writer.WriteStr(QString("TTestAll"));
        writer.WriteStr(QString("ALL-9"));
        const auto text = [&writer](const QString& name, const QString& value) {
            writer.WriteStr(name);
            writer.WriteString(value);
        };
        text("NOTES", "notes");
        text("Gone", "an attribute of an older model");
        writer.WriteStr(QString("counter"));
        writer.WriteInteger(12);
        text("\u212Aind", "kelvin");
        text("Name", "first");
        text("name", "second");
        text("Nämé", "unknown, outside ASCII");
        writer.WriteStr(QString("Level"));
        writer.WriteInteger(4);
        writer.WriteListEnd();
        writer.WriteListEnd();
        writer.FlushBuffer();
    }
    auto read = TInstantRef<TInstantStreamable>::Adopt(
        ReadBytes(stream.Bytes(), TInstantStreamFormat::sfBinary));
    auto* object = dynamic_cast<TInstantObject*>(read.get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Id(), "ALL-9");
    EXPECT_EQ(object->AttributeByName("Notes")->AsString(), "notes");
    EXPECT_EQ(object->Attribute<TInstantInteger>("Counter")->Value(), 12);
    EXPECT_EQ(object->AttributeByName("Kind")->AsString(), "kelvin");
    EXPECT_EQ(object->AttributeByName("Name")->AsString(), "second");
    EXPECT_EQ(object->Attribute<TInstantInteger>("Level")->Value(), 4);
}

// Handing a part list over: the items move (the same objects, now owned by
// the receiver), the receiver's old items go, the source is left empty, and
// both owners hear what Clear and Add would tell them.
TEST_F(InstantObjectLayout, PartListsAreHandedOverWhole) {
    auto from = TInstantRef<TTestAll>::Adopt(CreateInstantObject<TTestAll>("TTestAll", nullptr));
    auto to = TInstantRef<TTestAll>::Adopt(CreateInstantObject<TTestAll>("TTestAll", nullptr));
    const auto item = [](const QString& id) {
        TInstantObject* made = GetInstantClass("TTestItem")->CreateObject(nullptr);
        made->SetId(id);
        return made;
    };
    auto* source = from->Attribute<TInstantParts>("Items");
    auto* target = to->Attribute<TInstantParts>("Items");
    source->Add(item("A"));
    source->Add(item("B"));
    target->Add(item("OLD"));
    TInstantRef<TInstantObject> old = TInstantRef<TInstantObject>::Share(target->Items(0));
    TInstantObject* a = source->Items(0);
    from->ContentLog.clear();
    to->ContentLog.clear();
    from->Unchanged();
    to->Unchanged();

    target->TakeOverItems(*source);

    EXPECT_EQ(source->Count(), 0);
    ASSERT_EQ(target->Count(), 2);
    EXPECT_EQ(target->Items(0), a);
    EXPECT_EQ(target->Items(1)->Id(), "B");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(target->Items(i)->Owner(), to.get());
        EXPECT_EQ(target->Items(i)->OwnerAttribute(), target);
        EXPECT_EQ(target->Items(i)->RefCount(), 1);
    }
    EXPECT_EQ(old->Owner(), nullptr);
    EXPECT_EQ(old->RefCount(), 1);
    EXPECT_EQ(from->ContentLog, QStringList({"before Items 4 - -1", "after Items 4 - -1"}));
    EXPECT_EQ(to->ContentLog,
              QStringList({"before Items 4 - -1", "after Items 4 - -1", "before Items 0 A 0",
                           "after Items 0 A 0", "before Items 0 B 1", "after Items 0 B 1"}));
    EXPECT_TRUE(source->IsChanged());
    EXPECT_TRUE(target->IsChanged());
    // Handing over an empty list clears the receiver alone.
    to->ContentLog.clear();
    from->ContentLog.clear();
    target->TakeOverItems(*source);
    EXPECT_EQ(target->Count(), 0);
    EXPECT_TRUE(from->ContentLog.isEmpty());
    EXPECT_EQ(to->ContentLog, QStringList({"before Items 4 - -1", "after Items 4 - -1"}));
}

// Marking an object unchanged clears every change wherever it was made:
// an attribute made from the model, one the class made in a member's place,
// one it made beside them, an item in a part list; after a walk that found
// nothing to clear as well as after a first one.
TEST_F(InstantObjectLayout, UnchangedClearsEveryChange) {
    using TChange = std::function<TInstantAttribute*(TTestMaker&, int)>;
    const std::vector<std::pair<const char*, TChange>> cases{
        {"member",
         [](TTestMaker& o, int round) {
             auto* name = o.Attribute<TInstantString>("Name");
             name->SetValue(QString("changed %1").arg(round));
             return name;
         }},
        {"made in a member's place",
         [](TTestMaker& o, int round) {
             o.OwnLabel->SetValue(QString("changed %1").arg(round));
             return o.OwnLabel;
         }},
        {"made beside the members",
         [](TTestMaker& o, int round) {
             o.Loose[0]->SetValue(QString("changed %1").arg(round));
             return o.Loose[0];
         }},
        {"second of a name",
         [](TTestMaker& o, int round) {
             o.SecondLabel->SetValue(QString("changed %1").arg(round));
             return o.SecondLabel;
         }},
        {"item of a part list",
         [](TTestMaker& o, int round) {
             auto* parts = o.Attribute<TInstantParts>("Parts");
             parts->Items(0)->Attribute<TInstantInteger>("Value")->SetValue(7 + round);
             return parts;
         }},
    };
    for (const auto& [what, change] : cases) {
        TInstantRef<TTestMaker> object = NewMaker(1);
        auto* parts = object->Attribute<TInstantParts>("Parts");
        object->DisableChanges();
        parts->Add(GetInstantClass("TTestItem")->CreateObject(nullptr));
        object->EnableChanges();
        parts->Items(0)->Unchanged();
        EXPECT_FALSE(object->IsChanged()) << what;
        for (int round = 0; round < 2; ++round) {
            object->Unchanged(); // the second round finds nothing changed first
            TInstantAttribute* changed = change(*object, round);
            EXPECT_TRUE(changed->IsChanged()) << what;
            EXPECT_TRUE(object->IsChanged()) << what;
            object->Unchanged();
            EXPECT_FALSE(changed->IsChanged()) << what << " round " << round;
            EXPECT_FALSE(object->IsChanged()) << what << " round " << round;
        }
    }
}

// Every class is found by its name as registered, in another letter case,
// and from a stream, however many there are; an unknown one still fails the
// same way.
TEST_F(InstantObjectLayout, ClassesAreFoundAsTheRegistryGrows) {
    for (int i = 0; i < 150; i += 7) {
        const QString name = QString("TGrown%1").arg(i);
        const TInstantClassMetadata* cls = FindInstantClass(name);
        ASSERT_NE(cls, nullptr) << name.toStdString();
        EXPECT_EQ(cls->ClassName(), name);
        EXPECT_EQ(FindInstantClass(name.toLower()), cls);
        EXPECT_EQ(FindInstantStreamableClass(name.toUpper()), cls);
    }
    EXPECT_EQ(FindInstantClass("TGrown150"), nullptr);
    EXPECT_EQ(FindInstantClass("tklasseä"), FindInstantClass("TKlasseÄ"));
    for (const char* name : {"TGrown149", "TKlasseÄ"}) {
        auto made = TInstantRef<TInstantObject>::Adopt(
            GetInstantClass(QString::fromUtf8(name))->CreateObject(nullptr));
        made->Attribute<TInstantInteger>("Value")->SetValue(3);
        for (auto format : {TInstantStreamFormat::sfBinary, TInstantStreamFormat::sfXML}) {
            auto read = TInstantRef<TInstantStreamable>::Adopt(
                ReadBytes(StreamBytes(*made, format), format));
            auto* object = static_cast<TInstantObject*>(read.get());
            EXPECT_EQ(object->ClassName(), QString::fromUtf8(name));
            EXPECT_EQ(object->Attribute<TInstantInteger>("Value")->Value(), 3);
        }
    }
    TInstantRef<TInstantObject> item =
        TInstantRef<TInstantObject>::Adopt(GetInstantClass("TGrown3")->CreateObject(nullptr));
    QByteArray bytes = StreamBytes(*item, TInstantStreamFormat::sfBinary);
    bytes.replace("TGrown3", "TGrowX3");
    try {
        ReadBytes(bytes, TInstantStreamFormat::sfBinary);
        ADD_FAILURE() << "read an unknown class";
    } catch (const Exception& e) {
        EXPECT_EQ(QString(e.ClassName()) + ": " + e.Message(),
                  "EClassNotFound: Class TGrowX3 not found");
    }
}

} // namespace
