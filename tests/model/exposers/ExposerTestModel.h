#pragma once

// A small in-house model for the data-set tests: an order with a required note,
// a customer part holding an address part (two levels of nesting) and a
// reference to another order; and a connector that keeps objects and answers
// queries, so that stores, look-ups and selections can be watched.

#include "model/QVInstantPersistence.h"

#include <QStringList>

#include <map>

class TExpoOrder : public TQVInstantObject {
public:
    void BeforeCreateAttributes() override;
    void CheckValues(TStringList& errorList) override;
    // Also its note, so that the data sets apply that attribute's look.
    TInstantAttribute* FindQVAttribute(const QString& name) const override;
    // Note takes "A" or "B"; every file filter gains the pictures.
    void GetLookupValues(const QString& attributeName, TStringList& values) const override;
    void GetLookupDescriptions(const QString& attributeName,
                               TStringList& descriptions) const override;
    void GetAttributeDialogFilter(const QString& attributeName, QString& filter) const override;
};

class TExpoCustomer : public TQVInstantObject {};
class TExpoAddress : public TQVInstantObject {};

class TExpoConnector : public TInstantConnector {
public:
    bool IsConnected = true;
    // Stored objects by Id; a store of an object with Id "FAIL" raises.
    std::map<QString, TInstantRef<TInstantObject>> Store;
    QStringList Log;
    QString LastCommandClass;
    TInstantQueryParams LastParams;

protected:
    void InternalConnect() override { IsConnected = true; }
    void InternalDisconnect() override { IsConnected = false; }
    bool InternalGetConnected() const override { return IsConnected; }
    void InternalBuildDatabase() override {}
    void InternalStartTransaction() override { Log << "start"; }
    void InternalCommitTransaction() override { Log << "commit"; }
    void InternalRollbackTransaction() override { Log << "rollback"; }
    void InternalStoreObject(TInstantObject& object, TInstantConflictAction) override;
    void InternalDisposeObject(TInstantObject& object, TInstantConflictAction) override;
    bool InternalRetrieveObject(TInstantObject& object, const QString& id) override;
    void InternalSelectObjects(const TInstantQueryCommand& command,
                               const TInstantQueryParams& params,
                               std::vector<TInstantRef<TInstantObject>>& objects) override;
};

void RegisterExposerTestModel();
// An order with Id, note and customer name filled in.
TInstantRef<TExpoOrder> MakeOrder(const QString& id, TInstantConnector* connector,
                                  const QString& note = QStringLiteral("note"));
