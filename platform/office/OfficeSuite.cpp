/*
 * Builds EOfficeError from the suite's type name and message, and defines the interfaces'
 * destructors.
 */
#include "platform/office/OfficeSuite.h"

EOfficeError::EOfficeError(const QString& typeName, const QString& message)
    : Exception(message), FTypeName(typeName) {}

IOfficeObject::~IOfficeObject() = default;
IOfficeDocument::~IOfficeDocument() = default;
IOfficeSuite::~IOfficeSuite() = default;
