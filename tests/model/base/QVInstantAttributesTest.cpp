/*
 * Exercises the model's attribute wrappers on their own: case folding and length limits from
 * metadata, required-field messages, copying settings with Assign, joining memo text, translation
 * links between languages, and the reference count of a referenced object. Every attribute is
 * built on the TCNScoring owner that the fixture creates, so validation entries can point back to
 * that owner. The fixture's metadata sets a size of 5, and only the tests that attach it are bound
 * by that limit.
 */
#include "../scoring/ModelTestSupport.h"

namespace {

class QVInstantAttributesTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        owner = CreateCNObject<TCNScoring>();
        meta.Name = "Title";
        meta.AttributeType = TInstantAttributeType::atString;
        // This Size of 5 is what cuts abcdèfgh down to five characters in the first test; è counts
        // as one character, so ABCDÈ keeps it whole.
        meta.Size = 5;
    }
    TInstantRef<TCNScoring> owner;
    TInstantAttributeMetadata meta;
};

TEST_F(QVInstantAttributesTest, StringCaseSizeAndRequired) {
    TQVInstantString title(owner.get(), "Title");
    title.SetMetadata(&meta);
    // Each SetValue folds the text to the current case and cuts it to the metadata Size, so
    // abcdèfgh is stored as ABCDÈ.
    title.SetCharCase(ccUpperCase);
    title.SetValue(QStringLiteral("abcdèfgh"));
    EXPECT_EQ(title.Value(), QStringLiteral("ABCDÈ"));
    title.SetCharCase(ccLowerCase);
    title.SetValue("XY");
    EXPECT_EQ(title.Value(), "xy");
    TStringList errors;
    title.SetRequired(true);
    title.SetValue("");
    EXPECT_TRUE(title.IsEmpty());
    // An empty display name makes the message use the attribute's own name, Title, while a given
    // name replaces it; both calls append to the same list.
    title.CheckValid(errors, "");
    title.CheckValid(errors, "Heading");
    ASSERT_EQ(errors.Count(), 2);
    EXPECT_EQ(errors[0], "Field \"Title\" is required!");
    EXPECT_EQ(errors[1], "Field \"Heading\" is required!");
    // Each entry's object slot holds the attribute's owner.
    EXPECT_EQ(errors.Objects(1), owner.get());

    TQVInstantString copy(owner.get(), "Title");
    copy.SetMetadata(&meta);
    title.SetValue("ab");
    title.SetPosition(3);
    title.SetReadOnly(true);
    title.SetDefaultValue("d");
    // Assign copies the value together with the required flag, position, read-only flag, char case
    // and default value.
    copy.Assign(title);
    EXPECT_EQ(copy.Value(), "ab");
    EXPECT_TRUE(copy.Required());
    EXPECT_EQ(copy.Position(), 3);
    EXPECT_TRUE(copy.ReadOnly());
    EXPECT_EQ(copy.CharCase(), ccLowerCase);
    EXPECT_EQ(copy.DefaultValue(), "d");
}

TEST_F(QVInstantAttributesTest, MemoJoinsAppendedTextWithALineBreak) {
    TQVInstantMemo notes(owner.get(), "Notes");
    TQVInstantMemo more(owner.get(), "More");
    notes.SetValue("first");
    more.SetValue("second");
    // With the append flag set the current text stays; for a memo the prefix, appended text and
    // suffix follow a CRLF, while a plain string, checked below, joins with no separator.
    notes.AssignMultiLanguage(more, "<", true, ">");
    EXPECT_EQ(notes.Value(), "first\r\n<second>");
    TQVInstantString line(owner.get(), "Line");
    TQVInstantString other(owner.get(), "Other");
    line.SetValue("a");
    other.SetValue("b");
    line.AssignMultiLanguage(other, "", true, "");
    EXPECT_EQ(line.Value(), "ab");
}

TEST_F(QVInstantAttributesTest, TranslationsFollowTheActiveDataLanguages) {
    TQVInstantString main(owner.get(), "Title");
    TQVInstantString eng(owner.get(), "ENGTitle");
    TQVInstantString ita(owner.get(), "ITATitle");
    main.SetIsMultiLanguage(true);
    // Linking a translation marks it as one and points it back at the main attribute.
    main.SetMultiLangTrxAttribute(mlEnglish, &eng);
    main.SetMultiLangTrxAttribute(mlItalian, &ita);
    EXPECT_TRUE(eng.IsTranslation());
    EXPECT_EQ(eng.OwnerMultiLangAttr(), &main);
    EXPECT_FALSE(eng.Visible()); // a translation is shown only with ShowTrx
    eng.SetShowTrx(true);        // English is the active data language
    EXPECT_TRUE(eng.ShowTrx());
    EXPECT_TRUE(eng.Visible());
    ita.SetShowTrx(true); // Italian is not
    EXPECT_FALSE(ita.ShowTrx());
    EXPECT_TRUE(main.IsEmpty());
    // Assigning through the main attribute fills only the translations whose language is active,
    // so Italian stays empty.
    main.AssignMultiLanguageValue("Hello", false);
    EXPECT_EQ(eng.Value(), "Hello");
    EXPECT_EQ(ita.Value(), "");
    EXPECT_EQ(main.Value(), "Hello");
    EXPECT_FALSE(main.IsEmpty());
    main.SetReadOnly(true);
    // Read-only set on the main attribute is reported by its translations as well.
    EXPECT_TRUE(eng.ReadOnly());
    EXPECT_FALSE(main.AutoTrxAttributes(true)); // no translation hook
    SetQVTranslateHook([](const QString& t, TAppLanguage, TAppLanguage) { return t + "!"; });
    TQVInstantString deu(owner.get(), "DEUTitle");
    main.SetMultiLangTrxAttribute(mlGerman, &deu);
    EXPECT_FALSE(main.AutoTrxAttributes(true)); // German is no active data language
    // The hook is global, so it is cleared before the test ends.
    SetQVTranslateHook({});
}

TEST_F(QVInstantAttributesTest, ReferenceKeepsItsOldObject) {
    TQVInstantReference reference(owner.get(), "Ref");
    EXPECT_TRUE(reference.IsEmpty());
    TInstantRef<TCNTeam> team = CreateCNObject<TCNTeam>();
    reference.SetOldReferencedObject(team.get());
    // Holding the old referenced object adds one reference to the team, and setting nullptr
    // releases it again.
    EXPECT_EQ(team->RefCount(), 2);
    reference.SetOldReferencedObject(nullptr);
    EXPECT_EQ(team->RefCount(), 1);
    reference.SetRequired(true);
    TStringList errors;
    // A required reference that points to no object yields one message.
    reference.CheckValid(errors, "Team");
    EXPECT_EQ(errors.Count(), 1);
}

} // namespace
