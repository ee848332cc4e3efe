#include "model/CNFakeConnector.h"

TCNFakeConnector* GetCNFakeConnector() {
    // Outlives every model object of the run (statics go in reverse order).
    static const std::unique_ptr<TCNFakeConnector> connector = std::make_unique<TCNFakeConnector>();
    return connector.get();
}
