#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "emission/signer/redirected_execute.h"
#include "foundation/util/errors.h"

namespace emission {

// Running the signer program and waiting for its answer files.
//
// The program prints a line holding "Erro Fatal" on a fatal failure,
// followed by a line with the explanation. The engine keeps a copy of the
// command line and of everything the program printed beside the answer
// file (ArquivoSaidaAssinador) and reads the report from that copy.

// How the waits pass time. Every wait polls the answer file, sleeping
// between polls in slices of 100 ms, and measures its limit on `agora`;
// tests put a stepping clock and a sleeper that returns at once, so a
// 30-second wait takes no time. `tempoLimiteExecucaoMs` bounds each run of
// the program. On the thread of the message loop every wait on the program
// (its run, its answer files) turns the loop before each slice and gives up
// once the program is asked to end (RedirectedExecute, TurnLoopAndCheckEnd):
// the answer counts as not there, as for any failure of the program.
struct TempoAssinador {
    std::function<std::chrono::steady_clock::time_point()> agora;
    std::function<void(std::chrono::milliseconds)> dormir;
    int tempoLimiteExecucaoMs = 3600000;
};

// Replaces the process-wide timing (empty functions: the steady clock and
// a real sleep).
void DefinirTempoAssinador(TempoAssinador tempo);
TempoAssinador ObterTempoAssinador();

// Puts a timing in place for the life of the object and the previous one
// back afterwards (tests).
class ScopedTempoAssinador {
public:
    explicit ScopedTempoAssinador(TempoAssinador tempo);
    ~ScopedTempoAssinador();
    ScopedTempoAssinador(const ScopedTempoAssinador&) = delete;
    ScopedTempoAssinador& operator=(const ScopedTempoAssinador&) = delete;

private:
    TempoAssinador anterior_;
};

// Lets one thread stop another thread's work with the signer (the point of
// sale's window, its worker once the countdown has run out). While a
// ScopedParadaAssinador lives on a thread, once Pedir() was called: the
// signer that thread runs is ended with its process group (whatever program
// it is: a launcher under the signer's name goes with what it started; a
// child that left the group, with setsid or a group of its own, is not
// ended and runs on),
// no signer starts there any more (PExecutarWs raises
// EAssinadorEncerramento), each of its waits for an answer file takes one
// last look at its file and gives up (the answer counts as there only when
// it already was), and the transmission's pauses end at once. Pedir() may
// be called from any thread; it only records the request, which the
// worker's own thread carries out.
class ParadaAssinador {
public:
    void Pedir() { pedida_ = true; }
    bool Pedida() const { return pedida_; }

private:
    friend class ScopedParadaAssinador;
    std::atomic<bool> pedida_{false};
};

class ScopedParadaAssinador {
public:
    explicit ScopedParadaAssinador(const ParadaAssinador& parada);
    ~ScopedParadaAssinador();
    ScopedParadaAssinador(const ScopedParadaAssinador&) = delete;
    ScopedParadaAssinador& operator=(const ScopedParadaAssinador&) = delete;

private:
    ScopedRunStop execucoes_;
};

// True when this thread starts no signer and makes no pause any more: the
// program is ending and this is its loop's thread, or this thread's
// ParadaAssinador was asked.
bool TrabalhoComAssinadorEncerrado();

// The fatal-error report of a kept program output (a text file): "-"
// followed by the line after the first line that holds "Erro Fatal"
// (case-sensitive); when that line is the last one or the next line is
// blank, "-" followed by the "Erro Fatal" line itself, so a fatal failure
// never reads as "no failure". Empty when the file is missing or holds no
// such line.
std::string LinhaErroFatal(const std::string& arquivoSaida);

// LinhaErroFatal of the answer file's kept output (arquivoRetorno + ".txt").
std::string AvaliarRetornoExec(const std::string& arquivoRetorno);

// The same for a signed note that did not appear: the signer keeps its own
// report beside it with the extension replaced (NFE_ASSINADA<n>_<s>.txt);
// the kept output (arquivo + ".txt") is read when that holds no failure.
std::string AvaliarRetornoAssinatura(const std::string& arquivoAssinado);

// The signer program could not be started at all (missing, not executable,
// refused by the system). Every call of the program fails the same way
// until someone puts it right, so callers stop at once instead of waiting
// for an answer file that cannot come.
class EAssinadorNaoIniciado : public foundation::Erro {
public:
    using foundation::Erro::Erro;
};

// The signer was not started because the work of this thread is ending:
// this program is ending (on the thread of the message loop nothing new
// starts once the end is asked), or the point of sale's window stopped this
// worker's signer (ParadaAssinador). This run asked nothing of SEFAZ. The
// caller that started no signer of its own yet gives up at once and records
// nothing; a transmission whose submission already ran ends as an
// interrupted one (FTransmitirXML).
class EAssinadorEncerramento : public EAssinadorNaoIniciado {
public:
    using EAssinadorNaoIniciado::EAssinadorNaoIniciado;
};

// "Não foi possível executar o programa assinador <programa>: <motivo>."
std::string TextoAssinadorNaoIniciado(const std::string& programa, const std::string& motivo);

// Runs the program and keeps a copy of what it said. Deletes the answer
// file and its ".txt" copy first, so that nothing left by an earlier run
// passes for this run's answer; starts the engine's log as "PExecutarWs"
// when nobody started it (enabled per `gerarLog`); runs the command (no
// input, hidden, `offScreen`, the run limit of TempoAssinador); writes the
// command line and then the program's standard output to the ".txt" copy.
// True when the program ran and ended within the limit. Raises
// EAssinadorNaoIniciado, naming the program and the system's reason, when
// it could not be started, and EAssinadorEncerramento when it was not
// started because the work of this thread is ending (nothing is written
// then).
bool PExecutarWs(const CommandLine& comando, const std::string& arquivoRetorno, bool offScreen, bool gerarLog);

// Waits up to `segundos` for the answer file, polling every 300 ms.
// True when the file is there.
bool AguardarArquivo(const std::string& arquivo, int segundos);

// The wait for an answer of SEFAZ: up to 101 polls 300 ms apart (about 30
// seconds). Stops early, returning false, as soon as the program's kept
// output reports a fatal failure. With `mostrarProgresso`, while the
// point-of-sale transmission window is open, it shows the countdown
// "Aguardando Retorno SEFAZ. (30)" ... "(1)" there, once a second.
bool AguardarArquivoRetorno(const std::string& arquivo, bool mostrarProgresso);

// The same wait with up to 201 polls (about 60 seconds) and a countdown from
// 60 shown in the wait window (FMensagemEspera) while one exists. Fits
// AguardarArquivoRetornoNFe of the request texts.
bool AguardarArquivoRetornoNFe(const std::string& arquivo, bool mostrarProgresso);

// An answer file counts as there once it exists and is whole: it reads as
// well-formed XML, or it has not changed since the previous poll (a complete
// but broken answer is then handed to its reader, which reports it). So a
// file that the program is still writing is not read half-written.

// Texts of the run-and-wait.
inline constexpr const char* kArquivoRetornoNaoEncontrado = "Arquivo de retorno %s não encontrado no diretório.";

// The run-and-wait of the verbs that call SEFAZ: PExecutarWs, then
// `aguardar` for the answer file. Returns "" when the answer came, else the
// failure text: the explanation of the program's fatal-error report, or
// "Arquivo de retorno <file> não encontrado no diretório.". A program that
// cannot be started raises EAssinadorNaoIniciado before any wait.
std::string ExecutarEAguardarRetorno(const CommandLine& comando, const std::string& arquivoRetorno, bool offScreen,
                                     bool gerarLog, const std::function<bool(const std::string&)>& aguardar);

// Ends the signer programs that this program started and that still run:
// processes descended from this one (directly or through launchers still
// running) whose executable is the signer program of the program folder
// and which were started by that path. A signer another program runs from
// the same folder (the ERP's settings, a second monitor), one started by a
// launcher that has since ended (passed to another parent), and signers
// of other folders are left alone. Returns how many were ended.
int FinalizarAssinador();

}  // namespace emission
