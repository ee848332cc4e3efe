#pragma once

// Values between the program and UNO: texts, and Variant to and from Any.
// Empty is the void Any and Null an Any holding no object, so both come back
// as they went; a value no Variant holds (a structure, an object, a list)
// comes back as TOfficeOtherValue with its type's name.

#include "platform/office/OfficeSuite.h"

#include <com/sun/star/uno/Any.hxx>
#include <rtl/ustring.hxx>

rtl::OUString ToOUString(const QString& s);
QString FromOUString(const rtl::OUString& s);

Variant UnoAnyToVariant(const com::sun::star::uno::Any& value);
com::sun::star::uno::Any VariantToUnoAny(const Variant& value);
