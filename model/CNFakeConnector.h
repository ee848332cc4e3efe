#pragma once

// The connector every model object is created with. It stores nothing: the
// model lives in memory and reaches the disk only as object-stream files.

#include "model/persistence/InstantPersistence.h"

class TCNFakeConnector : public TInstantConnector {
public:
    TCNFakeConnector() = default;

protected:
    void InternalConnect() override {}
    void InternalDisconnect() override {}
    bool InternalGetConnected() const override { return false; }
    void InternalBuildDatabase() override {}
    void InternalStartTransaction() override {}
    void InternalCommitTransaction() override {}
    void InternalRollbackTransaction() override {}
    void InternalStoreObject(TInstantObject&, TInstantConflictAction) override {}
    void InternalDisposeObject(TInstantObject&, TInstantConflictAction) override {}
    bool InternalRetrieveObject(TInstantObject&, const QString&) override { return false; }
};

// The process-wide connector, made on first use and kept until the program ends.
TCNFakeConnector* GetCNFakeConnector();
