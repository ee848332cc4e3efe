/*
 * Tests the foundation class helpers: the names of label positions and their parsing, which
 * objects the object lists free, freeing the objects of a string list, and reading version numbers
 * from a file. TCounted raises a shared counter when built and lowers it when destroyed, so each
 * ownership test reads that counter to see which objects were freed and when. The version tests
 * read the running test program itself through /proc/self/exe and compare what they get with the
 * Version constants.
 */
#include "foundation/QVClasses.h"
#include "platform/os/Version.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Counts how many of its kind are alive, so that tests see who frees what.
class TCounted : public TObject {
public:
    // FAlive is a reference, so the counter must outlive every TCounted; each test declares it
    // before the lists that hold the objects.
    explicit TCounted(int& alive) : FAlive(alive) { ++FAlive; }
    ~TCounted() override { --FAlive; }

private:
    int& FAlive;
};

} // namespace

TEST(QVClasses, LabelPositionsAreWrittenWithoutTheirPrefix) {
    const char* names[] = {"TopLeft",      "TopCenter",   "TopRight",    "BottomLeft",
                           "BottomCenter", "BottomRight", "LeftTop",     "LeftMiddle",
                           "LeftBottom",   "RightTop",    "RightMiddle", "RightBottom"};
    // Each position must round-trip: it gives its name, and the upper-cased name parses back to
    // it, so parsing ignores case.
    for (int i = 0; i < QVXLabelPositionCount; ++i) {
        EXPECT_EQ(LabelPositionToStr(TQVXLabelPosition(i)), names[i]);
        TQVXLabelPosition p = lpTopLeft;
        ASSERT_TRUE(TryStrToLabelPosition(QString(names[i]).toUpper(), p));
        EXPECT_EQ(p, TQVXLabelPosition(i));
    }
    // Twelve positions, numbered from 0, so the last is 11.
    EXPECT_EQ(int(lpRightBottom), 11);
    TQVXLabelPosition p = lpLeftTop;
    // A name with the lp prefix and an empty string are both rejected, and a failed parse leaves p
    // as it was.
    EXPECT_FALSE(TryStrToLabelPosition("lpTopLeft", p));
    EXPECT_FALSE(TryStrToLabelPosition("", p));
    EXPECT_EQ(p, lpLeftTop);
    EXPECT_TRUE(IsTopLabelPosition(lpTopRight));
    EXPECT_FALSE(IsTopLabelPosition(lpBottomLeft));
    EXPECT_TRUE(IsBottomLabelPosition(lpBottomRight));
    EXPECT_FALSE(IsBottomLabelPosition(lpLeftTop));
}

TEST(QVClasses, ObjectListFreesWhatItHoldsButNotWhatIsExtracted) {
    int alive = 0;
    std::unique_ptr<TObject> kept;
    {
        TQVObjectList list;
        list.Add(std::make_unique<TCounted>(alive));
        list.Add(std::make_unique<TCounted>(alive));
        // Add returns the index it stored at, so Items of that index gives back the third object.
        TObject* third = list.Items(list.Add(std::make_unique<TCounted>(alive)));
        list.Insert(0, std::make_unique<TCounted>(alive));
        EXPECT_EQ(alive, 4);
        // Inserting at 0 moved the third object from index 2 to index 3.
        EXPECT_EQ(list.IndexOf(third), 3);
        list.Delete(0);
        EXPECT_EQ(alive, 3);
        // Extract hands the object to the unique_ptr without freeing it, so the count stays at 3.
        kept = list.Extract(third);
        EXPECT_EQ(list.Count(), 2);
        EXPECT_EQ(alive, 3);
        // Only two items remain, so index 2 is out of range and throws EListError.
        EXPECT_THROW(list.Items(2), EListError);
        list.Clear();
        // Clear frees the two held objects; only the extracted one is still alive.
        EXPECT_EQ(alive, 1);
        // Left in the list on purpose: the list's destructor must free it, which the check after
        // the block shows.
        list.Add(std::make_unique<TCounted>(alive));
    }
    EXPECT_EQ(alive, 1); // only the extracted one
    kept.reset();
    EXPECT_EQ(alive, 0);
}

TEST(QVClasses, ObjectStringListFindsObjectsOfASortedListAndFreesThem) {
    int alive = 0;
    {
        TQVObjectStringList list;
        // In the sorted list FindObject matches "BRAVO" to "Bravo", so lookup ignores case; a name
        // not present gives nullptr.
        list.SetSorted(true);
        TCounted* b = new TCounted(alive); // owned by the list from here on
        list.AddObject("Bravo", b);
        list.AddObject("alpha", new TCounted(alive));
        list.AddObject("Charlie", new TCounted(alive));
        EXPECT_EQ(list.FindObject("BRAVO"), b);
        EXPECT_EQ(list.FindObject("Delta"), nullptr);
        // Clear frees the objects too, not just the strings.
        list.Clear();
        EXPECT_EQ(alive, 0);
        list.AddObject("x", new TCounted(alive));
    }
    EXPECT_EQ(alive, 0);
}

TEST(QVClasses, FreeStringsObjectsFreesEveryObjectAndEmptiesTheList) {
    int alive = 0;
    TStringList list; // does not own its objects
    list.AddObject("a", new TCounted(alive));
    list.Add("no object");
    list.AddObject("b", new TCounted(alive));
    // Every attached object is deleted, the entry without one is skipped, and the list ends empty.
    FreeStringsObjects(list);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(list.Count(), 0);

    TStringList owning(true);
    owning.AddObject("a", new TCounted(alive));
    // An owning list is emptied the same way, with the count back at 0.
    FreeStringsObjects(owning);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(owning.Count(), 0);
}

TEST(QVClasses, FileVersionWordsSplitIntoFourNumbers) {
    int major = -1, minor = -1, release = -1, build = -1;
    // The first word holds major in its high 16 bits and minor in its low 16, the second release
    // and build: 0x00060003 gives 6 and 3, and a zero second word gives 0 and 0.
    SplitFileVersion(0x00060003u, 0u, major, minor, release, build);
    EXPECT_EQ(major, 6);
    EXPECT_EQ(minor, 3);
    EXPECT_EQ(release, 0);
    EXPECT_EQ(build, 0);
    SplitFileVersion(0x00010002u, 0x00030004u, major, minor, release, build);
    EXPECT_EQ(release, 3);
    EXPECT_EQ(build, 4);
}

TEST(QVClasses, TheProgramFileCarriesTheBuildsVersionAndAppendsThirteenLines) {
    int major = -1, minor = -1, release = -1, build = -1;
    TStringList list;
    list.Add("already here");
    // The list already has one line and ends with 14, so thirteen lines are appended after it and
    // it is never cleared.
    GetFileVersionInfoStrings("/proc/self/exe", major, minor, release, build, &list);
    EXPECT_EQ(major, Version::Major);
    EXPECT_EQ(minor, Version::Minor);
    EXPECT_EQ(release, Version::Release);
    EXPECT_EQ(build, Version::Build);
    ASSERT_EQ(list.Count(), 14);
    EXPECT_EQ(list[0], "already here");
    EXPECT_EQ(list[2], "Courtnote");            // ProductName
    EXPECT_EQ(list[4], QString(Version::Text)); // ProductVersion
    EXPECT_EQ(list[5], QString(Version::Text)); // FileVersion
    EXPECT_EQ(list[7], "Velmar");               // CompanyName

    // without a list only the numbers
    GetFileVersionInfoStrings("/proc/self/exe", major, minor, release, build, nullptr);
    EXPECT_EQ(major, Version::Major);
}

TEST(QVClasses, AFileWithoutVersionInformationGivesZerosAndAddsNothing) {
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.txt");
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no version here");
    f.close();
    // A file with no version data, a missing file and an empty name all set every number to 0 and
    // leave the list holding only its own line.
    for (const QString& name : {plain, dir.filePath("missing.exe"), QString()}) {
        int major = 9, minor = 9, release = 9, build = 9;
        TStringList list;
        list.Add("kept");
        GetFileVersionInfoStrings(name, major, minor, release, build, &list);
        EXPECT_EQ(major + minor + release + build, 0) << name.toStdString();
        EXPECT_EQ(list.Count(), 1);
    }
}
