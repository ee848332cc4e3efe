/*
 * Checks the conversions between Variant and the office suite's Any: each Variant kind tried goes
 * to an Any and comes back with the same emptiness, nullness, type and value, smaller integers and
 * float widen, an empty interface reference reads as null, a structure keeps only its type name,
 * and a date is sent as its day number.
 */
#include "platform/office/UnoValues.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XInterface.hpp>

#include <gtest/gtest.h>

namespace css = com::sun::star;

namespace {

TEST(UnoValues, VariantsGoToAnyAndBackUnchanged) {
    const Variant values[] = {Variant(),        Variant::Null(),          Variant(true),
                              Variant(42),      Variant(qint64(1) << 40), Variant(2.5),
                              Variant("città"), Variant(QString())};
    for (const Variant& v : values) {
        // Empty and null values get a fixed label, not their string form.
        SCOPED_TRACE(v.IsEmptyOrNull() ? "empty or null" : v.AsString().toStdString());
        const Variant back = UnoAnyToVariant(VariantToUnoAny(v));
        EXPECT_EQ(back.IsEmpty(), v.IsEmpty());
        EXPECT_EQ(back.IsNull(), v.IsNull());
        // Checked apart from equality, so a value that comes back as another kind, such as 42 as a
        // 64-bit number, fails here by itself.
        EXPECT_EQ(back.Value().typeId(), v.Value().typeId());
        EXPECT_EQ(back, v);
    }
}

TEST(UnoValues, AnysOfTheSuiteBecomeVariants) {
    EXPECT_EQ(UnoAnyToVariant(css::uno::Any(sal_Int16(-3))), Variant(-3));
    EXPECT_EQ(UnoAnyToVariant(css::uno::Any(sal_Int8(7))), Variant(7));
    // 0.5 is exact in a float, so the widened double equals Variant(0.5) with no rounding.
    EXPECT_EQ(UnoAnyToVariant(css::uno::Any(float(0.5))), Variant(0.5));
    EXPECT_TRUE(
        UnoAnyToVariant(css::uno::Any(css::uno::Reference<css::uno::XInterface>())).IsNull());
    // A structure keeps only the name of its type.
    const Variant other = UnoAnyToVariant(css::uno::Any(css::beans::PropertyValue()));
    ASSERT_EQ(other.Value().typeId(), qMetaTypeId<TOfficeOtherValue>());
    EXPECT_EQ(other.Value().value<TOfficeOtherValue>().TypeName,
              "com.sun.star.beans.PropertyValue");
    // A date goes as its day number.
    EXPECT_EQ(VariantToUnoAny(Variant::FromDateTime(45000.25)), css::uno::Any(45000.25));
}

} // namespace
