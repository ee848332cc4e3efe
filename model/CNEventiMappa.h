#pragma once

// The shot agent: a counter change on a shot code whose shot the user places on
// the player's shot map. The shot-map dialog is reached through a locator that
// the user interface installs.

#include "model/CNEventi.h"

#include <functional>
#include <memory>

using TCNShotLocatorFactory = std::function<std::unique_ptr<ICNShotLocator>()>;
// Installed by the user interface (the shot-map dialog); tests install fakes.
void SetShotLocatorFactory(TCNShotLocatorFactory factory);
const TCNShotLocatorFactory& GetShotLocatorFactory();

class TCNAgenteEventoPlayerMappaTiro : public TCNAgenteEventoPlayerIncProp {
public:
    bool ASegno = false;
    QString IdTipoTiro;
    int PointsNumber = 0;

    // The shot being prepared; owned by the agent until it is stored.
    TCNShoot* Tiro() const { return FTiro.get(); }

protected:
    void Validate(bool& skip) override;
    void Apply(TCNEvent* event) override;

private:
    TInstantRef<TCNShoot> FTiro;
};
