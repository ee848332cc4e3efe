#pragma once

// Fills the current-printer hook of platform/gui from the system's default
// printer (Qt's print support).

void InstallSystemPrinters();
