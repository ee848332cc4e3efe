#pragma once

// A small model covering every attribute kind, a part, a part list, a
// reference, a reference list and the default rules; registered once.

#include "model/persistence/InstantPersistence.h"

class TTestAll : public TInstantObject {
public:
    void AfterCreate() override;
    void BeforeContentChange(TInstantContainer* container, TInstantContentChangeType changeType,
                             TInstantObject* object, int index) override;
    void AfterContentChange(TInstantContainer* container, TInstantContentChangeType changeType,
                            TInstantObject* object, int index) override;
    QStringList ContentLog;
};

// A TTestAll that keeps its written XML; "TTestHolder" holds such objects in a
// part list ("Kept") and a part ("One").
class TTestKept : public TTestAll {
public:
    bool KeepsWrittenXML() const override { return true; }
};

// A connector that keeps stored objects by Id, to check the connector base.
class TTestConnector : public TInstantConnector {
public:
    QStringList Log;
    QStringList StoredIds;
    bool IsConnected = false;

protected:
    void InternalConnect() override;
    void InternalDisconnect() override;
    bool InternalGetConnected() const override { return IsConnected; }
    void InternalBuildDatabase() override;
    void InternalStartTransaction() override;
    void InternalCommitTransaction() override;
    void InternalRollbackTransaction() override;
    void InternalStoreObject(TInstantObject& object, TInstantConflictAction) override;
    void InternalDisposeObject(TInstantObject& object, TInstantConflictAction) override;
    bool InternalRetrieveObject(TInstantObject& object, const QString& id) override;
};

void RegisterPersistenceTestModel();

// The bytes of a stream form of the object.
QByteArray StreamBytes(const TInstantStreamable& object, TInstantStreamFormat format);
// Reads the bytes into Object, or into a new object when none is given.
TInstantStreamable* ReadBytes(const QByteArray& bytes, TInstantStreamFormat format,
                              TInstantStreamable* object = nullptr);
QByteArray BinaryToXML(const QByteArray& binary);
QByteArray XMLToBinary(const QByteArray& xml);

// A TTestAll (or a class derived from it) with a value in every attribute.
TInstantRef<TTestAll> MakeFullObject(const QString& className = QStringLiteral("TTestAll"));
