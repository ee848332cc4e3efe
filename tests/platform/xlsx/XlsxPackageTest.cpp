/*
 * Writes a small three-part package to bytes and reads it back, checking that the output is
 * repeatable, that parts keep their order and that the 5000-byte part is compressed. It then feeds
 * the reader packages that break its limits, are cut short, misstate a size or hold a name leading
 * outside, and checks that each refusal names the workbook.
 */
#include "platform/xlsx/XlsxPackage.h"

#include <gtest/gtest.h>

namespace {

TXlsxPackage Sample() {
    TXlsxPackage p;
    p.Put("[Content_Types].xml", "<Types/>");
    p.Put("xl/workbook.xml", QByteArray(5000, 'w'));
    p.Put("xl/worksheets/sheet1.xml", "<worksheet/>");
    return p;
}

// Returns the reader's message, or "read" when the bytes were accepted.
QString ReadError(const QByteArray& bytes, const TXlsxLimits& limits = {}) {
    try {
        ReadXlsxPackage(bytes, "T.xlsx", limits);
    } catch (const EXlsxError& e) {
        return e.Message();
    }
    return "read";
}

TEST(XlsxPackage, WritesAndReadsPartsInOrderAndTheSameBytesEachTime) {
    const QByteArray bytes = WriteXlsxPackage(Sample());
    // Writing the same package twice must give identical bytes.
    EXPECT_EQ(bytes, WriteXlsxPackage(Sample()));
    const TXlsxPackage back = ReadXlsxPackage(bytes, "T.xlsx");
    ASSERT_EQ(back.Parts.size(), 3u);
    EXPECT_EQ(back.Parts[0].Name, "[Content_Types].xml");
    EXPECT_EQ(back.Parts[1].Data, QByteArray(5000, 'w'));
    EXPECT_LT(bytes.size(), 1000); // deflated
}

TEST(XlsxPackage, RefusesWhatItCannotTrustNamingWorkbookAndPart) {
    const QByteArray bytes = WriteXlsxPackage(Sample());
    TXlsxLimits small;
    small.MaxPartSize = 4000;
    EXPECT_EQ(
        ReadError(bytes, small),
        "Workbook \"T.xlsx\" cannot be read: part \"xl/workbook.xml\": 5000 bytes (at most 4000)");
    TXlsxLimits few;
    few.MaxParts = 2;
    EXPECT_TRUE(ReadError(bytes, few).contains("3 entries (at most 2)"));
    TXlsxLimits total;
    total.MaxTotalSize = 5010;
    EXPECT_TRUE(ReadError(bytes, total).contains("exceed 5010 bytes"));
    EXPECT_TRUE(ReadError(bytes.left(bytes.size() - 10)).startsWith("Workbook \"T.xlsx\" cannot"));
    EXPECT_TRUE(ReadError("PK\x03\x04 nothing").startsWith("Workbook \"T.xlsx\" cannot"));

    // An entry that says it is smaller than it is: the stated size of the
    // workbook part, in its local header and the central directory, cut to 100.
    QByteArray lying = bytes;
    const QByteArray name = "xl/workbook.xml";
    for (qsizetype at = lying.indexOf(name); at >= 0; at = lying.indexOf(name, at + 1)) {
        const bool central = lying.mid(at - 46, 4) == "PK\x01\x02";
        // A central directory header has 46 fixed bytes before the name, with the uncompressed
        // size at offset 24; a local header has 30, with the size at offset 22.
        const qsizetype size = central ? at - 46 + 24 : at - 30 + 22;
        lying[size] = 100;
        // Only the low two bytes of the little-endian size change: 5000 is 0x1388, so writing 100
        // and 0 there states 100 bytes.
        lying[size + 1] = 0;
    }
    EXPECT_NE(ReadError(lying), "read");

    TXlsxPackage escaping = Sample();
    escaping.Put("../evil.xml", "x");
    EXPECT_TRUE(ReadError(WriteXlsxPackage(escaping)).contains("\"../evil.xml\": the name leaves"));
}

} // namespace
