#pragma once

namespace monitor {

// Everything the monitor keeps per branch, built again from the settings
// (ParamMonitor) once the settings dialog saved them: the program's branch
// code, the session's logged branch, the NFC-e settings record the engine
// reads (ConfigNFCe, with the certificate and decimals) and so the branch
// that status writes, regenerations and runs use. The list and the XML
// folder are read again by the window after the dialog. Without this the
// start-up's branch would stay in the engine's settings after a change of
// branch, and a status write would reach another branch's note of the same
// number.
void ReconstruirContextoFilial();

}  // namespace monitor
