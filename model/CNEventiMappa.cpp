/*
 * Keeps the locator factory in a function-local static made on first use, and extends the counter
 * agent so that a shot code also asks a locator where the shot landed and, once the event exists,
 * stores that shot on the player's map.
 */
#include "model/CNEventiMappa.h"

#include <utility>

namespace {
TCNShotLocatorFactory& Factory() {
    static TCNShotLocatorFactory factory;
    return factory;
}
} // namespace

void SetShotLocatorFactory(TCNShotLocatorFactory factory) {
    Factory() = std::move(factory);
}

const TCNShotLocatorFactory& GetShotLocatorFactory() {
    return Factory();
}

void TCNAgenteEventoPlayerMappaTiro::Validate(bool& skip) {
    TCNAgenteEventoPlayerIncProp::Validate(skip);
    if (skip)
        return;
    if (!Factory())
        throw Exception(QStringLiteral("Internal error: shot map not available"));
    // A fresh locator for each recording; when RilevaTiro returns false the whole recording is
    // skipped.
    const std::unique_ptr<ICNShotLocator> locator = Factory()();
    if (!locator)
        throw Exception(QStringLiteral("Internal error: shot map not available"));
    locator->SetPlayer(Player);
    // Kept only once it is whole.
    TInstantRef<TCNShoot> tiro = CreateCNObject<TCNShoot>();
    tiro->SetIdTipo(IdTipoTiro);
    tiro->SetMade(ASegno);
    tiro->SetPointsNumber(PointsNumber);
    FTiro = std::move(tiro);
    if (!locator->RilevaTiro(FTiro.get()))
        skip = true;
}

// The shot takes the event's Id; FTiro keeps ownership until AddShot returns.
void TCNAgenteEventoPlayerMappaTiro::Apply(TCNEvent* event) {
    TCNAgenteEventoPlayerIncProp::Apply(event);
    FTiro->SetIdEvent(event->Id());
    Player->ShootingMap()->AddShot(FTiro.get());
    FTiro.release();
}
