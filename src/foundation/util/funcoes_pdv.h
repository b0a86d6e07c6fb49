#pragma once
#include <string>

// Helpers of the point-of-sale code: keyboard blocking around long device
// operations, the process-wide wait event, run-time look-up of a library
// function and the optional fiscal-device logs.
namespace foundation {

// Keyboard and mouse blocking. Input is never really blocked here: the
// functions keep the flag that the message box and the device code test.
void BloquearTeclado();
void DesbloquearTeclado();
bool TecladoBloqueado();

// A binary semaphore for code on the main thread that must keep the user
// interface alive while it waits: `livre` set means nobody holds it.
struct TEvento {
    bool livre = false;
};

// Takes the event: handles one pending event, then waits (handling
// events) until the event is free, and clears the flag.
void AguardarEvento(TEvento& evento);
// Frees the event and handles pending events.
void SinalizarEvento(TEvento& evento);

// The process-wide wait event of the device code; empty unless a device
// installs one (nullptr removes it).
TEvento* EventoEspera();
void SetEventoEspera(TEvento* evento);

// Loads `biblioteca` and looks up the function `funcao` in it. A name
// ending in ".dll" stands for the shared library "lib<name>.so" in the
// same folder ("QrCode.dll" -> "libQrCode.so"); any other name is loaded
// as given. True when the function exists; `endereco` then holds it. The
// library stays loaded.
bool CarregarFuncaoDll(const std::string& biblioteca, const std::string& funcao, void*& endereco);
// The file name that CarregarFuncaoDll loads for a library name.
std::string NomeBibliotecaCompartilhada(const std::string& biblioteca);

// The optional fiscal-device logs, switched on by "QuorvixECF.Ini" in the
// program folder, section LOCALCONFIG, key LOG = "SIM" (read on every call).
bool LogECFHabilitado();
// Appends "dd/mm/yy hh:nn:ss <texto>" to "QUORVIXECF.LOG" in the program
// folder. A file that cannot be written loses the line: the failure is
// noted in TLog and never reaches the caller.
void GravarLogECF(const std::string& texto);
// The same into "QUORVIXECFNFCE-<yyyymmdd>.LOG", one file per day.
void GravarLogNFCe(const std::string& texto);

}  // namespace foundation
