#pragma once
// The program's start-up registration of its declared web-service clients
// and JSON message classes: every unit's SOAP interface and types go into
// the SOAP registries and the pinpad message classes into the class
// registry (removed again when the process ends). Runs once however often
// it is called.
namespace bindings::soap {

void RegistrarTiposSoap();

}  // namespace bindings::soap
