// The field attribute routines on library fields and on the layer's plain
// fields, and the data-type and property-by-name routines.

#include "FieldsTestSupport.h"

#include "foundation/QVDbLib.h"
#include "foundation/QVFields.h"
#include "foundation/QVLayouts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace fieldstest;

namespace {

// Makes a field with only its name set and no data set attached; the caller owns it through the
// unique_ptr.
template <class F> std::unique_ptr<F> Named(const QString& name) {
    auto field = std::make_unique<F>();
    field->SetFieldName(name);
    return field;
}

} // namespace

// Id needs the last dotted part to be exactly "Id" in any case, so "PlayerId" and "Idx" are
// rejected. Description is recognised only after a dot, so a bare "Description" is not. A null
// field answers false to both.
TEST(FieldRoutinesTest, IdAndDescriptionNames) {
    struct Case {
        const char* Name;
        bool Id;
        bool Description;
    };
    const Case cases[] = {
        {"Id", true, false},
        {"ID", true, false},
        {"Team.Id", true, false},
        {"team.ID", true, false},
        {"PlayerId", false, false},
        {"Idx", false, false},
        {"Identity", false, false},
        {"Team.Description", false, true},
        {"Team.DESCRIPTION", false, true},
        {"Description", false, false},
        {"TeamDescription", false, false},
    };
    for (const Case& c : cases) {
        const auto field = Named<TStringField>(c.Name);
        EXPECT_EQ(IsIdField(field.get()), c.Id) << c.Name;
        EXPECT_EQ(IsDescriptionField(field.get()), c.Description) << c.Name;
    }
    EXPECT_FALSE(IsIdField(nullptr));
    EXPECT_FALSE(IsDescriptionField(nullptr));
}

// For strings, a numeric origin is used as is, even 0, while an empty or non-numeric origin gives
// 20. For integer, smallint and date-time, origin "0" gives the same widths as DefaultFieldWidth
// (8, 4, 16), whereas a plain integer with no origin gives 11. Memo gives 0.
TEST(FieldRoutinesTest, EditWidthFromOriginDisplayWidthAndType) {
    struct Case {
        const char* Name;
        std::function<std::unique_ptr<TField>()> Make;
        QString Origin;
        int Width;
    };
    const Case cases[] = {
        {"string, origin 30", [] { return std::make_unique<TStringField>(); }, "30", 30},
        {"string, origin 0", [] { return std::make_unique<TStringField>(); }, "0", 0},
        {"string, origin not a number", [] { return std::make_unique<TStringField>(); }, "abc", 20},
        {"string, no origin", [] { return std::make_unique<TQVStringField>(); }, "", 20},
        {"integer, origin 0", [] { return std::make_unique<TQVIntegerField>(); }, "0", 8},
        {"smallint, origin 0", [] { return std::make_unique<TSmallintField>(); }, "0", 4},
        {"integer, no origin", [] { return std::make_unique<TIntegerField>(); }, "", 11},
        {"date-time, origin 0", [] { return std::make_unique<TDateTimeField>(); }, "0", 16},
        {"memo, origin 0", [] { return std::make_unique<TMemoField>(); }, "0", 0},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<TField> field = c.Make();
        field->SetOrigin(c.Origin);
        EXPECT_EQ(GetFieldEditWidth(field.get()), c.Width) << c.Name;
    }
    EXPECT_EQ(GetFieldEditWidth(nullptr), 0);
}

// Multi-line editors (memo, graphic, radio group) with origin 0 or negative get 28 by 7. Origin 50
// gives 14 by 3 and origin 1 gives 2 by 1. Single-line fields get height 1 and their edit width.
TEST(FieldRoutinesTest, EditSizeOfOneAndMultiLineEditors) {
    struct Case {
        const char* Name;
        std::function<std::unique_ptr<TField>()> Make;
        QString Origin;
        int Width;
        int Height;
    };
    const Case cases[] = {
        {"memo, origin 0", [] { return std::make_unique<TQVMemoField>(); }, "0", 28, 7},
        {"memo, origin 50", [] { return std::make_unique<TMemoField>(); }, "50", 14, 3},
        {"memo, origin 1", [] { return std::make_unique<TMemoField>(); }, "1", 2, 1},
        {"memo, origin -5", [] { return std::make_unique<TMemoField>(); }, "-5", 28, 7},
        {"graphic, origin 0", [] { return std::make_unique<TGraphicField>(); }, "0", 28, 7},
        {"string, origin 40", [] { return std::make_unique<TQVStringField>(); }, "40", 40, 1},
        {"radio group, origin 0",
         [] {
             auto f = std::make_unique<TQVStringField>();
             f->SetExtFieldType(xftRadioGroup);
             return f;
         },
         "0", 28, 7},
        {"integer", [] { return std::make_unique<TIntegerField>(); }, "", 11, 1},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<TField> field = c.Make();
        field->SetOrigin(c.Origin);
        // Starting at -1 shows that GetFieldEditSize writes both outputs, including the zeros it
        // writes for a null field.
        int width = -1;
        int height = -1;
        GetFieldEditSize(field.get(), width, height);
        EXPECT_EQ(width, c.Width) << c.Name;
        EXPECT_EQ(height, c.Height) << c.Name;
    }
    int width = -1;
    int height = -1;
    GetFieldEditSize(nullptr, width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST(FieldRoutinesTest, EditCaptionFromLayoutLinePropertyOrLabel) {
    auto library = Named<TQVStringField>("Name");
    library->SetDisplayLabel("Player");
    library->SetEditCaption("Nome");
    library->SetColumnTitle("Col");
    auto plain = Named<TStringField>("Name");
    plain->SetDisplayLabel("Player");

    // The quoted third part of a layout line is either a text property name or literal caption
    // text. A library field resolves "EditCaption" to "Nome". A plain field has no such property,
    // so the word itself is returned. A non-text property such as Size is also returned literally.
    const TQVLayoutInfo byProperty(1, "Name|10|\"EditCaption\"");
    const TQVLayoutInfo byText(1, "Name|10|\"Surname and name\"");
    const TQVLayoutInfo byLabel(1, "Name|10|\"DisplayLabel\"");
    const TQVLayoutInfo byNumber(1, "Name|10|\"Size\"");
    EXPECT_EQ(GetFieldEditCaption(library.get(), &byProperty, "ColumnTitle"), "Nome");
    EXPECT_EQ(GetFieldEditCaption(plain.get(), &byProperty, "ColumnTitle"), "EditCaption");
    EXPECT_EQ(GetFieldEditCaption(library.get(), &byText, "EditCaption"), "Surname and name");
    EXPECT_EQ(GetFieldEditCaption(plain.get(), &byLabel, ""), "Player");
    EXPECT_EQ(GetFieldEditCaption(plain.get(), &byNumber, ""), "Size") << "not a text property";

    // Without a layout line, the caption comes from the property named by the last argument. An
    // empty value or a missing property falls back to DisplayLabel.
    EXPECT_EQ(GetFieldEditCaption(library.get(), nullptr, "ColumnTitle"), "Col");
    EXPECT_EQ(GetFieldEditCaption(library.get(), nullptr, "EditCaption"), "Nome");
    EXPECT_EQ(GetFieldEditCaption(plain.get(), nullptr, "EditCaption"), "Player");
    EXPECT_EQ(GetFieldEditCaption(plain.get(), nullptr, "Origin"), "Player") << "empty value";
    EXPECT_EQ(GetFieldEditCaption(nullptr, &byText, "EditCaption"), "");
}

TEST(FieldRoutinesTest, EditableOnLibraryAndPlainFields) {
    auto plain = Named<TStringField>("A");
    EXPECT_TRUE(IsFieldEditable(plain.get()));
    // Plain fields have no Editable property. The setter does nothing and creates no dynamic
    // property, and only ReadOnly makes them non-editable.
    SetFieldEditable(plain.get(), false);
    EXPECT_TRUE(IsFieldEditable(plain.get())) << "nothing to set";
    EXPECT_TRUE(plain->dynamicPropertyNames().isEmpty()) << "no property is created";
    plain->SetReadOnly(true);
    EXPECT_FALSE(IsFieldEditable(plain.get()));

    auto calculated = Named<TQVIntegerField>("B");
    // A calculated field is not editable even though no Editable flag was ever cleared.
    calculated->SetFieldKind(fkCalculated);
    EXPECT_FALSE(IsFieldEditable(calculated.get()));

    auto library = Named<TQVIntegerField>("C");
    EXPECT_TRUE(IsFieldEditable(library.get()));
    SetFieldEditable(library.get(), false);
    EXPECT_FALSE(library->Editable());
    EXPECT_FALSE(IsFieldEditable(library.get()));
    EXPECT_FALSE(IsFieldEditable(nullptr));
}

TEST(FieldRoutinesTest, ReferenceAndMultiValueFields) {
    auto plain = Named<TStringField>("Team");
    EXPECT_EQ(GetMultiValueContentType(plain.get()), mcString);
    EXPECT_FALSE(IsReferenceField(plain.get()));
    // A reference needs key fields on a data field: switching the kind to lookup removes it. A
    // multi-value field with key fields is a multi-value reference instead, and it stops being one
    // once its content type is mcDate.
    plain->SetKeyFields("TeamId");
    EXPECT_TRUE(IsReferenceField(plain.get()));
    EXPECT_FALSE(IsMultiValueField(plain.get()));
    EXPECT_FALSE(IsMultiValueReferenceField(plain.get()));
    plain->SetFieldKind(fkLookup);
    EXPECT_FALSE(IsReferenceField(plain.get()));

    auto multi = Named<TQVWideStringField>("Players");
    multi->SetExtFieldType(xftMultiValue);
    EXPECT_TRUE(IsMultiValueField(multi.get()));
    EXPECT_FALSE(IsMultiValueReferenceField(multi.get())) << "no key fields";
    multi->SetKeyFields("PlayerIds");
    EXPECT_TRUE(IsMultiValueReferenceField(multi.get()));
    EXPECT_FALSE(IsReferenceField(multi.get()));
    multi->SetMultiValueContentType(mcDate);
    EXPECT_EQ(GetMultiValueContentType(multi.get()), mcDate);
    EXPECT_FALSE(IsMultiValueReferenceField(multi.get()));
    EXPECT_FALSE(IsReferenceField(nullptr));
    EXPECT_FALSE(IsMultiValueReferenceField(nullptr));
}

TEST(FieldRoutinesTest, EditorKindsOfStringFields) {
    using Check = bool (*)(const TField*);
    const std::pair<TExtFieldType, Check> kinds[] = {
        {xftComboBox, IsComboBoxField},     {xftColorBox, IsColorBoxField},
        {xftRadioGroup, IsRadioGroupField}, {xftImageLink, IsImageLinkField},
        {xftFileName, IsFileNameField},     {xftDirectory, IsDirectoryField},
    };
    auto library = Named<TQVStringField>("A");
    auto plain = Named<TStringField>("B");
    // Setting each editor kind in turn checks that exactly one of the six checks answers true.
    // Plain and null fields answer false to every check and report xftNormal.
    for (const auto& [kind, check] : kinds) {
        library->SetExtFieldType(kind);
        EXPECT_EQ(GetFieldExtType(library.get()), kind);
        for (const auto& [other, otherCheck] : kinds)
            EXPECT_EQ(otherCheck(library.get()), other == kind) << kind << " " << other;
        EXPECT_FALSE(check(plain.get()));
        EXPECT_FALSE(check(nullptr));
    }
    EXPECT_EQ(GetFieldExtType(plain.get()), xftNormal);
    EXPECT_EQ(GetFieldExtType(nullptr), xftNormal);

    auto memo = Named<TQVWideMemoField>("Notes");
    memo->SetExtMemoFieldType(mftHTML);
    EXPECT_EQ(GetMemoFieldExtType(memo.get()), mftHTML);
    // A plain memo field reports mftText because it has no extended memo type.
    EXPECT_EQ(GetMemoFieldExtType(Named<TMemoField>("N").get()), mftText);
}

TEST(FieldRoutinesTest, LibraryStringAttributesAndNeutralAnswers) {
    auto library = Named<TQVStringField>("Photo");
    auto plain = Named<TStringField>("Photo");
    // The wide library string counts as a library string, while the library memo field does not.
    EXPECT_TRUE(IsQVStringField(library.get()));
    EXPECT_TRUE(IsQVStringField(Named<TQVWideStringField>("W").get()));
    EXPECT_FALSE(IsQVStringField(plain.get()));
    EXPECT_FALSE(IsQVStringField(Named<TQVMemoField>("M").get()));

    SetFieldDialogFilter(library.get(), "Pictures|*.png");
    // The setters silently ignore plain fields, and the getters answer with an empty string or
    // null.
    SetFieldDialogFilter(plain.get(), "Pictures|*.png");
    EXPECT_EQ(GetFieldDialogFilter(library.get()), "Pictures|*.png");
    EXPECT_EQ(GetFieldDialogFilter(plain.get()), "");
    SetFieldReferenceClassName(library.get(), "TCNPlayer");
    SetFieldReferenceClassName(plain.get(), "TCNPlayer");
    EXPECT_EQ(GetFieldReferenceClassName(library.get()), "TCNPlayer");
    EXPECT_EQ(GetFieldReferenceClassName(plain.get()), "");

    TStringList* values = GetFieldAllowedValues(library.get());
    ASSERT_NE(values, nullptr);
    // The getter returns the field's own list object, not a copy, so changes through it reach the
    // field.
    EXPECT_EQ(values, library->AllowedValues());
    EXPECT_NE(GetFieldAllowedValueDescriptions(library.get()), nullptr);
    EXPECT_EQ(GetFieldAllowedValues(plain.get()), nullptr);
    EXPECT_EQ(GetFieldAllowedValueDescriptions(plain.get()), nullptr);

    auto color = Named<TQVLargeIntField>("Colour");
    color->SetForColor(true);
    EXPECT_TRUE(GetFieldForColor(color.get()));
    // ForColor defaults to false on library integer fields, and plain fields always answer false.
    EXPECT_FALSE(GetFieldForColor(Named<TQVIntegerField>("I").get()));
    EXPECT_FALSE(GetFieldForColor(Named<TIntegerField>("I").get()));
}

TEST(FieldRoutinesTest, KindsOfFields) {
    auto upper = Named<TQVStringField>("A");
    upper->SetCharCase(ccUpperCase);
    auto memo = Named<TQVMemoField>("B");
    memo->SetCharCase(ccLowerCase);
    EXPECT_EQ(GetFieldCharCase(upper.get()), ccUpperCase);
    EXPECT_EQ(GetFieldCharCase(memo.get()), ccLowerCase);
    EXPECT_EQ(GetFieldCharCase(Named<TStringField>("C").get()), ccNormal);
    EXPECT_TRUE(IsQVMemoField(memo.get()));
    EXPECT_FALSE(IsQVMemoField(Named<TMemoField>("D").get()));

    // Blob and wide memo count as multi-line and bytes do not. A library string counts only while
    // its editor kind is image link.
    EXPECT_TRUE(IsMultiLineField(Named<TBlobField>("E").get()));
    EXPECT_TRUE(IsMultiLineField(Named<TWideMemoField>("E").get()));
    EXPECT_FALSE(IsMultiLineField(Named<TBytesField>("E").get()));
    EXPECT_FALSE(IsMultiLineField(nullptr));
    auto image = Named<TQVStringField>("F");
    image->SetExtFieldType(xftImageLink);
    EXPECT_TRUE(IsMultiLineField(image.get()));
    image->SetExtFieldType(xftComboBox);
    EXPECT_FALSE(IsMultiLineField(image.get()));

    EXPECT_TRUE(IsDateField(Named<TDateField>("G").get()));
    EXPECT_TRUE(IsDateField(Named<TTimeField>("G").get()));
    EXPECT_TRUE(IsDateField(Named<TQVSQLTimeStampField>("G").get()));
    EXPECT_FALSE(IsDateField(Named<TStringField>("G").get()));

    // The name or the display label must equal "password" in any case; "Passwords" does not match.
    EXPECT_TRUE(IsPasswordField(Named<TStringField>("PassWord").get()));
    auto labelled = Named<TStringField>("Secret");
    labelled->SetDisplayLabel("password");
    EXPECT_TRUE(IsPasswordField(labelled.get()));
    EXPECT_FALSE(IsPasswordField(Named<TStringField>("Passwords").get()));
    EXPECT_FALSE(IsPasswordField(nullptr));

    // The root is the text before the first dot, or the whole name when there is no dot.
    EXPECT_EQ(GetFieldRootName(Named<TStringField>("Team.Coach.Name").get()), "Team");
    EXPECT_EQ(GetFieldRootName(Named<TStringField>("Name").get()), "Name");
}

TEST(FieldRoutinesTest, BlobDisplayTextCutsThenReplaces) {
    TClientDataSet ds;
    auto* memo = AddField<TMemoField>(ds, "Notes");
    ds.CreateDataSet();
    ds.Append();
    memo->SetAsStringValue("ab\r\ncdef");
    // With limit 3, the cut falls inside "\r\n", leaving "ab\r" with nothing to replace and no
    // dots. With limit 5, the result is "ab<br" plus "...", and with limit 100 the whole text is
    // kept with the break replaced.
    EXPECT_EQ(GetBlobDisplayText(memo, 5, "<br>"), "ab<br...");
    EXPECT_EQ(GetBlobDisplayText(memo, 100, " "), "ab cdef");
    EXPECT_EQ(GetBlobDisplayText(memo, 3, "  "), "ab\r");
    EXPECT_EQ(GetBlobDisplayText(nullptr, 3, "  "), "");
}

TEST(FieldRoutinesTest, DefaultWidthsAndKindsByDataType) {
    struct Case {
        TFieldType Type;
        int Width;
        int Kind;
    };
    const Case cases[] = {
        {ftSmallint, 4, 1},  {ftWord, 4, 1},       {ftBoolean, 4, 2},     {ftInteger, 8, 1},
        {ftTime, 8, 2},      {ftAutoInc, 8, 1},    {ftLargeint, 8, 1},    {ftFloat, 12, 1},
        {ftCurrency, 12, 1}, {ftBCD, 12, 1},       {ftDate, 12, 2},       {ftFMTBcd, 12, 1},
        {ftDateTime, 16, 2}, {ftTimeStamp, 16, 2}, {ftParadoxOle, 20, 0}, {ftGuid, 28, 0},
        {ftString, -3, 0},   {ftMemo, -3, 0},      {ftWideString, -3, 0}, {ftOraClob, -3, 0},
        {ftBytes, 0, 0},     {ftUnknown, 0, 0},    {ftDataSet, 0, 0},     {ftFixedWideChar, 0, 0},
    };
    for (const Case& c : cases) {
        // A positive fallback such as 7 wins for every listed type. With -3, the string and memo
        // types return -3, the other listed types their table width, and the unlisted ones 0. The
        // kind is 1 for the numeric types, 2 for boolean and date/time, and 0 otherwise.
        EXPECT_EQ(DefaultFieldWidth(c.Type, -3), c.Width) << c.Type;
        EXPECT_EQ(DefaultFieldWidth(c.Type, 7), 7) << c.Type;
        EXPECT_EQ(FieldTypeKind(c.Type), c.Kind) << c.Type;
    }
}

TEST(FieldRoutinesTest, TextPropertiesByName) {
    auto field = Named<TQVStringField>("Name");
    EXPECT_EQ(GetStrPropIfExists(field.get(), "FieldName"), "Name");
    // Only text properties are read; a non-text property or an unknown name yields an empty
    // string.
    EXPECT_EQ(GetStrPropIfExists(field.get(), "Size"), "") << "not a text property";
    EXPECT_EQ(GetStrPropIfExists(field.get(), "Missing"), "");
    EXPECT_EQ(GetStrPropIfExists(nullptr, "FieldName"), "");
    SetStrPropIfExists(field.get(), "DialogFilter", "*.txt");
    EXPECT_EQ(field->DialogFilter(), "*.txt");
    // Writes to unknown or non-text properties are ignored: Size stays at 20 and no dynamic
    // property appears.
    SetStrPropIfExists(field.get(), "Missing", "x");
    SetStrPropIfExists(field.get(), "Size", "5");
    EXPECT_EQ(field->Size(), 20);
    EXPECT_TRUE(field->dynamicPropertyNames().isEmpty());
}

TEST(FieldRoutinesTest, SearchFailureMessage) {
    EXPECT_EQ(ERR_RICERCA_FALLITA(), "Pattern not found!");
}
