// Layout lines: the parser, the writer, parsing on change and the default
// layouts built from a data set.

#include "foundation/QVLayouts.h"
#include "foundation/QVFields.h"
#include "platform/db/DBClient.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

// The fixtures directory comes from a macro defined at build time.
const QString FixtureFile = QStringLiteral(COURTNOTE_FIXTURES_DIR "/layouts/PlayerLayout.txt");

QByteArray ReadBytes(const QString& fileName) {
    QFile file(fileName);
    // A file that cannot be opened gives an empty array, so the failure shows up as a byte
    // mismatch rather than an exception.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Lines(const TStringList& list) {
    return list.ToQStringList();
}

// The message every malformed line raises.
void ExpectLayoutError(const std::function<void()>& action) {
    // The test fails if the action returns. Only EPropertyError is caught here; any other
    // exception leaves the test.
    try {
        action();
        ADD_FAILURE() << "no error";
    } catch (const EPropertyError& e) {
        EXPECT_EQ(e.Message(), "Error in layouts field definition");
    }
}

// This version takes any data set and has no size parameter.
template <class F> F* AddField(TDataSet& dataSet, const QString& name) {
    auto* field = new F(&dataSet);
    field->SetFieldName(name);
    field->SetDataSet(&dataSet);
    return field;
}

} // namespace

// ---------------------------------------------------------------------------
// Parser

TEST(QVLayoutInfoTest, ParsesEveryPartOfALine) {
    struct Case {
        QString Line;
        QString FieldName;
        int Width;
        QString Top;
        QString Left;
        int Height;
        QString Caption;
        TQVXLabelPosition Position;
        int CaptionWidth;
        TAlignment Alignment;
        bool Group;
    };
    // Worked cases: after the name come width, top, left and height, then a quoted caption,
    // position, caption width and alignment. A quoted part ends the numeric parts early. Names
    // match regardless of case and padding. An unknown position keeps TopLeft, an unknown
    // alignment gives LeftJustify, the defaults are RightJustify and width -1, and a lone quote
    // gives an empty caption.
    const Case cases[] = {
        {"Name", "Name", 0, "", "", 0, "", lpTopLeft, -1, taRightJustify, true},
        {"Name|10|+1|0", "Name", 10, "+1", "0", 0, "", lpTopLeft, -1, taRightJustify, false},
        {"Name|10|\"Title\"", "Name", 10, "", "", 0, "Title", lpTopLeft, -1, taRightJustify, false},
        {"Name|10|0|0|2|\"Title\"|LeftMiddle|80|Center", "Name", 10, "0", "0", 2, "Title",
         lpLeftMiddle, 80, taCenter, false},
        {"Name|-1|+1|0|-1|\"EditCaption\"|LeftTop|25", "Name", -1, "+1", "0", -1, "EditCaption",
         lpLeftTop, 25, taRightJustify, false},
        {"Name| 7 |\"A\"|rightbottom| 3 |center", "Name", 7, "", "", 0, "A", lpRightBottom, 3,
         taCenter, false},
        {"Name|1|\"A\"|Nowhere|2|Sideways", "Name", 1, "", "", 0, "A", lpTopLeft, 2, taLeftJustify,
         false},
        {"Name|1|\"\"", "Name", 1, "", "", 0, "", lpTopLeft, -1, taRightJustify, false},
        {"Name|1|\"", "Name", 1, "", "", 0, "", lpTopLeft, -1, taRightJustify, false},
        {"Name|1|x|\"T\"|TopRight|4|Center|more|parts", "Name", 1, "x", "", 0, "T", lpTopRight, 4,
         taCenter, false},
        {"Name|0|0|0", "Name", 0, "0", "0", 0, "", lpTopLeft, -1, taRightJustify, true},
        {"Name|0|+0|", "Name", 0, "+0", "", 0, "", lpTopLeft, -1, taRightJustify, true},
        {"Name|0|-1|0", "Name", 0, "-1", "0", 0, "", lpTopLeft, -1, taRightJustify, false},
        {"Name|0|0|0|1", "Name", 0, "0", "0", 1, "", lpTopLeft, -1, taRightJustify, false},
        {"Team.Name|2", "Team.Name", 2, "", "", 0, "", lpTopLeft, -1, taRightJustify, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line.toStdString());
        // The index given to the constructor is stored as it is.
        const TQVLayoutInfo info(3, c.Line);
        EXPECT_EQ(info.index, 3);
        EXPECT_EQ(info.FieldName, c.FieldName);
        EXPECT_EQ(info.Width, c.Width);
        EXPECT_EQ(info.Top, c.Top);
        EXPECT_EQ(info.Left, c.Left);
        EXPECT_EQ(info.Height, c.Height);
        EXPECT_EQ(info.Caption, c.Caption);
        EXPECT_EQ(info.CaptionPosition, c.Position);
        EXPECT_EQ(info.CaptionWidth, c.CaptionWidth);
        EXPECT_EQ(info.CaptionAlignment, c.Alignment);
        EXPECT_EQ(info.IsGroupLine(), c.Group);
    }
}

TEST(QVLayoutInfoTest, MalformedLinesRaise) {
    // An empty line, an empty name, or a sixth part that is not quoted raises the layout error.
    for (const QString line : {"", "|10|0|0", "Name|1|0|0|1|2", "Name|1|0|0|1|2|\"T\""})
        ExpectLayoutError([&] { TQVLayoutInfo info(1, line); });
    // A width, height or caption width that is not numeric raises EConvertError; an empty width is
    // not read as zero.
    for (const QString line : {"Name|abc", "Name|", "Name|1|0|0|x", "Name|1|\"T\"|LeftTop|wide"})
        EXPECT_THROW(TQVLayoutInfo(1, line), EConvertError) << line.toStdString();
}

TEST(QVLayoutInfoTest, PartsAfterTheCaptionsOwnAreIgnored) {
    QString line = "Name|1|\"T\"|LeftTop|5|Center";
    // Parts after the alignment are ignored, even 120 of them.
    for (int i = 0; i < 120; ++i)
        line += "|x";
    const TQVLayoutInfo info(1, line);
    EXPECT_EQ(info.CaptionPosition, lpLeftTop);
    EXPECT_EQ(info.CaptionWidth, 5);
    EXPECT_EQ(info.CaptionAlignment, taCenter);
}

// ---------------------------------------------------------------------------
// The list of lines

TEST(QVCustomLayoutTest, ParsesAfterEveryChange) {
    TQVCustomLayout layout;
    EXPECT_TRUE(layout.isEmpty());
    layout.Add("Id|5");
    // The empty line is skipped, so only two items result.
    layout.Add("");
    layout.Add("name|6");
    ASSERT_EQ(layout.ItemCount(), 2);
    EXPECT_EQ(layout.GetLayoutItem(1)->index, 2) << "counted among non-empty lines";
    layout.Add("Name|7");
    // Both "name|6" and "Name|7" exist, and lookup is case-insensitive. The later line wins until
    // it is deleted, after which the earlier one is found.
    EXPECT_EQ(layout.GetLayoutInfo("NAME")->Width, 7) << "the later line";
    EXPECT_EQ(layout.GetLayoutInfo("Missing"), nullptr);
    EXPECT_EQ(layout.GetLayoutItem(3), nullptr);
    EXPECT_EQ(layout.GetLayoutItem(-1), nullptr);

    // SetStrings and Delete both parse the list again.
    layout.SetStrings(0, "Id|9");
    EXPECT_EQ(layout.GetLayoutItem(0)->Width, 9);
    layout.Delete(3);
    EXPECT_EQ(layout.GetLayoutInfo("Name")->Width, 6);
    layout.Clear();
    EXPECT_TRUE(layout.isEmpty());
}

TEST(QVCustomLayoutTest, AnErrorStopsTheParseAfterTheGoodLines) {
    TQVCustomLayout layout;
    layout.Add("A");
    layout.Add("B|1");
    // The bad line stays among the strings, but parsing stops there, leaving the items parsed
    // before it.
    ExpectLayoutError([&] { layout.Add("|1"); });
    EXPECT_EQ(layout.Count(), 3);
    EXPECT_EQ(layout.ItemCount(), 2);
    EXPECT_EQ(layout.GetLayoutItem(1)->FieldName, "B");
}

TEST(QVCustomLayoutTest, AssignCopiesThenParsesOnce) {
    TStringList source;
    source.Add("A|1");
    source.Add("B|2|\"Bee\"");
    TQVCustomLayout layout;
    layout.Add("Old");
    // Assign replaces the old lines and rebuilds the items from the copied ones; a layout can also
    // be the source.
    layout.Assign(source);
    EXPECT_EQ(Lines(layout), (QStringList{"A|1", "B|2|\"Bee\""}));
    ASSERT_EQ(layout.ItemCount(), 2);
    EXPECT_EQ(layout.GetLayoutInfo("B")->Caption, "Bee");

    TQVCustomLayout other;
    other.Assign(layout);
    EXPECT_EQ(other.ItemCount(), 2);
}

TEST(QVCustomLayoutTest, WriterLeavesOutPartsAtTheirDefaults) {
    struct Case {
        const char* Name;
        std::function<void(TQVCustomLayout&)> Add;
        QString Line;
    };
    // Worked cases: trailing parts at their defaults are dropped. Height 0 is dropped but -1 is
    // written, and a default position, caption width or alignment is written only when a later
    // part follows. A group line comes out as the name alone, even with a caption given.
    const Case cases[] = {
        {"name alone", [](TQVCustomLayout& l) { l.AddLayoutInfo("Team", "0", "0", 0, 0, "X"); },
         "Team"},
        {"no part after the caption",
         [](TQVCustomLayout& l) { l.AddLayoutInfo("Name", "+1", "0", 10, 0, "Title"); },
         "Name|10|+1|0|\"Title\""},
        {"height", [](TQVCustomLayout& l) { l.AddLayoutInfo("Name", "", "", 10, 3, ""); },
         "Name|10|||3|\"\""},
        {"position only",
         [](TQVCustomLayout& l) { l.AddLayoutInfo("N", "+0", "25", -1, -1, "C", lpLeftTop); },
         "N|-1|+0|25|-1|\"C\"|LeftTop"},
        {"caption width",
         [](TQVCustomLayout& l) { l.AddLayoutInfo("N", "+1", "0", -1, -1, "C", lpTopLeft, 25); },
         "N|-1|+1|0|-1|\"C\"|TopLeft|25"},
        {"alignment",
         [](TQVCustomLayout& l) {
             l.AddLayoutInfo("N", "+1", "0", 4, 0, "C", lpTopLeft, -1, taCenter);
         },
         "N|4|+1|0|\"C\"|TopLeft|-1|Center"},
        {"left-justified",
         [](TQVCustomLayout& l) {
             l.AddLayoutInfo("N", "0", "0", 0, 1, "C", lpRightMiddle, 0, taLeftJustify);
         },
         "N|0|0|0|1|\"C\"|RightMiddle|0|LeftJustify"},
    };
    for (const Case& c : cases) {
        TQVCustomLayout layout;
        c.Add(layout);
        ASSERT_EQ(layout.Count(), 1) << c.Name;
        EXPECT_EQ(layout[0], c.Line) << c.Name;
        EXPECT_EQ(layout.ItemCount(), 1) << c.Name;
    }
}

TEST(QVCustomLayoutTest, LinesParsedAndWrittenBackIdentically) {
    TQVCustomLayout layout;
    // The fixture holds nine items, including a non-ASCII field name and caption.
    layout.LoadFromFile(FixtureFile);
    ASSERT_EQ(layout.ItemCount(), 9);
    EXPECT_EQ(layout.GetLayoutInfo("Città")->Caption, "Città di nascita");

    TQVCustomLayout rewritten;
    for (int i = 0; i < layout.ItemCount(); ++i) {
        const TQVLayoutInfo* info = layout.GetLayoutItem(i);
        // Group lines are rewritten through the name-alone form, and other lines with every part.
        // Both lines and saved bytes must match the file.
        if (info->IsGroupLine())
            rewritten.AddLayoutInfo(info->FieldName, "0", "0", 0, 0, QString());
        else
            rewritten.AddLayoutInfo(info->FieldName, info->Top, info->Left, info->Width,
                                    info->Height, info->Caption, info->CaptionPosition,
                                    info->CaptionWidth, info->CaptionAlignment);
    }
    EXPECT_EQ(Lines(rewritten), Lines(layout));

    // The temporary directory is removed when the test ends.
    QTemporaryDir dir;
    const QString saved = dir.filePath("layout.txt");
    rewritten.SaveToFile(saved);
    EXPECT_EQ(ReadBytes(saved), ReadBytes(FixtureFile));
}

// ---------------------------------------------------------------------------
// Default layouts

namespace {

// Id, Description, Team.Id, Team.Name, Team.Description and a Boolean Active.
struct TeamDataSet {
    // Only the field list is read, so the data set is never opened.
    TeamDataSet() {
        AddField<TQVStringField>(DataSet, "Id");
        AddField<TQVStringField>(DataSet, "Description");
        AddField<TQVStringField>(DataSet, "Team.Id");
        AddField<TQVStringField>(DataSet, "Team.Name");
        AddField<TQVStringField>(DataSet, "Team.Description");
        AddField<TQVBooleanField>(DataSet, "Active");
    }
    TClientDataSet DataSet;
};

} // namespace

TEST(QVCustomLayoutTest, DefaultLayoutWithTopCaptions) {
    TeamDataSet team;
    TQVCustomLayout layout;
    layout.Add("Old");
    // The old line is replaced. Worked result: each field starts a row with top "+1", while
    // Team.Name gets left "2" and Team.Description gets "-1|+1". Active gets "+0", and the caption
    // width defaults to 25.
    layout.CreateLayoutFromDataSet(&team.DataSet, lpTopLeft, "EditCaption", taRightJustify);
    EXPECT_EQ(Lines(layout), (QStringList{
                                 "Id|-1|+1|0|-1|\"EditCaption\"|TopLeft|25",
                                 "Description|-1|+1|0|-1|\"EditCaption\"|TopLeft|25",
                                 "Team.Id|-1|+1|0|-1|\"EditCaption\"|TopLeft|25",
                                 "Team.Name|-1|+1|2|-1|\"EditCaption\"|TopLeft|25",
                                 "Team.Description|-1|-1|+1|-1|\"EditCaption\"|TopLeft|25",
                                 "Active|-1|+0|0|-1|\"EditCaption\"|TopLeft|25",
                             }));
    ASSERT_EQ(layout.ItemCount(), 6);
    EXPECT_EQ(layout.GetLayoutInfo("Team.Name")->Left, "2");
}

TEST(QVCustomLayoutTest, DefaultLayoutWithSideCaptions) {
    TeamDataSet team;
    TQVCustomLayout layout;
    // With side captions, top is "+0" and left equals the caption width, 30, or 32 for Team.Name.
    // Team.Description gets an empty caption and width 0, and the non-default alignment is
    // written.
    layout.CreateLayoutFromDataSet(&team.DataSet, lpLeftMiddle, "EditCaption", taLeftJustify, 30);
    EXPECT_EQ(Lines(layout),
              (QStringList{
                  "Id|-1|+0|30|-1|\"EditCaption\"|LeftMiddle|30|LeftJustify",
                  "Description|-1|+0|30|-1|\"EditCaption\"|LeftMiddle|30|LeftJustify",
                  "Team.Id|-1|+0|30|-1|\"EditCaption\"|LeftMiddle|30|LeftJustify",
                  "Team.Name|-1|+0|32|-1|\"EditCaption\"|LeftMiddle|30|LeftJustify",
                  "Team.Description|-1|-1|+1|-1|\"\"|LeftMiddle|0|LeftJustify",
                  "Active|-1|+0|30|-1|\"EditCaption\"|LeftMiddle|30|LeftJustify",
              }));
}

TEST(QVCustomLayoutTest, DefaultLayoutSkipsStampsAndNestedDataSetsAndIndentsDeepFields) {
    // Timestamp fields, in any case and also nested, are left out, and so is the data-set field.
    // The three-level Team.Coach.Name gets left "4" where two-level names get 2.
    TClientDataSet ds;
    AddField<TStringField>(ds, "Name");
    AddField<TDateTimeField>(ds, "updatetimestamp");
    AddField<TDateTimeField>(ds, "Team.UpdateTimeStamp");
    AddField<TQVDataSetField>(ds, "Players");
    AddField<TStringField>(ds, "Team.Coach.Name");
    AddField<TStringField>(ds, "Team.Coach.Id");
    AddField<TStringField>(ds, "Team.Coach.Description");
    AddField<TBooleanField>(ds, "Home");
    TQVCustomLayout layout;
    layout.CreateLayoutFromDataSet(&ds, lpBottomLeft, "EditCaption", taRightJustify);
    EXPECT_EQ(Lines(layout),
              (QStringList{
                  "Name|-1|+0|25|-1|\"DisplayLabel\"|BottomLeft|25",
                  "Team.Coach.Name|-1|+1|4|-1|\"DisplayLabel\"|BottomLeft|25",
                  "Team.Coach.Id|-1|+1|2|-1|\"DisplayLabel\"|BottomLeft|25",
                  "Team.Coach.Description|-1|-1|+1|-1|\"DisplayLabel\"|BottomLeft|25",
                  "Home|-1|+0|0|-1|\"DisplayLabel\"|BottomLeft|25",
              }))
        << "plain fields have no EditCaption; a first field with a bottom caption starts at "
           "the side column";
}

TEST(QVCustomLayoutTest, DefaultLayoutOfNamedFields) {
    TeamDataSet team;
    TQVCustomLayout layout;
    layout.Add("Old");
    // The names are split at ';' and may be quoted; text after a quoted name ("Missing") is
    // dropped. Lines follow the list's order, not the data set's.
    layout.CreateLayoutFromFieldList(&team.DataSet, "Active;\"Team.Name\" Missing;Id", u';',
                                     lpTopCenter, "ColumnTitle", taRightJustify, 10);
    EXPECT_EQ(Lines(layout), (QStringList{
                                 "Active|-1|+0|0|-1|\"ColumnTitle\"|TopCenter|10",
                                 "Team.Name|-1|+1|2|-1|\"ColumnTitle\"|TopCenter|10",
                                 "Id|-1|+1|0|-1|\"ColumnTitle\"|TopCenter|10",
                             }));
    // A list naming only an unknown field leaves the layout empty.
    layout.CreateLayoutFromFieldList(&team.DataSet, "Missing", u';', lpTopLeft, "", taCenter);
    EXPECT_TRUE(layout.isEmpty()) << "always cleared first";
}

TEST(QVCustomLayoutTest, DefaultLayoutOfADataSetWithoutFieldsKeepsTheLines) {
    TClientDataSet empty;
    TQVCustomLayout layout;
    layout.Add("Old|1");
    // A data set with no fields leaves both the lines and the items as they were.
    layout.CreateLayoutFromDataSet(&empty, lpTopLeft, "EditCaption", taRightJustify);
    EXPECT_EQ(Lines(layout), QStringList{"Old|1"});
    EXPECT_EQ(layout.ItemCount(), 1);
}
