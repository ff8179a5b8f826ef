#pragma once
// One-time initialisation of the engine module.

// Builds the registries and engine state from the static tables and marks the
// module initialised. -22 when it already is. A failure leaves the module
// uninitialised and whatever was built in place (a second call then fails with
// -105 while building the parameter registry).
void InitializeModule();
