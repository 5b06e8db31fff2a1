#pragma once

namespace quillo::online {

// The privacy note of the settings: what the game keeps, where, and what goes
// to the server; and deleting this device's data, asked first.
void RegisterPrivacyDialogTemplate();

// Erases this device's data after the player said yes: out of the e-mail
// account first (so nothing fresh goes up over its saved progress), then every
// stored value, and the game starts again at the intro as a new player.
void DeleteThisDevicesData();

}  // namespace quillo::online
