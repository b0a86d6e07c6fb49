#pragma once
#include <filesystem>
#include <string>

#include "emission/config_ecf.h"

namespace monitor {

// The monitor's settings: the branch, decimals, rounding and certificate of
// "tarvimel.ini", and four columns of the branch's ParaNFCE row.
struct TParamMonitor {
    std::string Filial;
    int Intervalo = 0;          // minutes between automatic runs
    bool GerarAlertas = false;
    int TempoAposEmissao = 0;   // hours
    std::string EmailAlerta;
    std::string Certificado;    // several key=value lines; secrets included: never log it
    int NDecimaisValor = 2;
    int NDecimaisQuant = 2;
    std::string TruncArred = "T";
};

// The process's settings record (ParamMonitor).
TParamMonitor& ParamMonitor();

// The NFC-e settings record built at start-up (ConfigNFCe). Until a
// ParaNFCe row of the branch has been read it is an empty record and
// ConfigNFCeCarregada() is false: runs and regenerations are refused then.
emission::TConfigECF& ConfigNFCe();
bool ConfigNFCeCarregada();

// Message logged when a run or a regeneration is refused for want of the
// branch's ParaNFCe row.
std::string MensagemSemParaNFCe(const std::string& filial);

// "tarvimel.ini" of the program folder.
std::filesystem::path ArquivoIniMonitor();

// LerIniMonitor's file part: fills the ini fields of `param` and returns
// true when "tarvimel.ini" exists; otherwise leaves `param` as it is.
bool LerIniMonitor(TParamMonitor& param);
// The certificate text of [CERTIF_NFC-E]: every non-blank line of the
// section ("CERTIFICADO=" taken off the line that holds it), joined with
// CRLF; empty without the file.
std::string LerCertificadoIni();

// Rewrite the two sections of "tarvimel.ini" (created readable by its owner
// alone: it holds the certificate's secrets).
void GravarIniConfig(const TParamMonitor& param);
void GravarIniCertificado(const TParamMonitor& param);

// Reads Intervalo, GerarAlertas, TempoAposEmissao and EmailAlerta of the
// branch `ParamMonitor().Filial`; a failure shows "Erro ao carregar as
// configurações:\r" + its message.
void CarregarConfiguracoesMonitor();
// Writes the four columns (a branch without a ParaNFCE row is a failure:
// nothing would be saved), then both ini sections. False after showing
// "Erro ao gravar configurações:\r" + the message.
bool GravarConfiguracoesMonitor(const TParamMonitor& param);

// ParaNFCE.DiretorioXML of the branch (empty without a row).
std::string BuscarDiretorioXML(const std::string& filial);

// Builds ConfigNFCe from the branch's ParaNFCe row and ParamMonitor. It
// starts from an empty record; a failure shows "Ocorreu um erro ao tentar
// ler a Tabela ParaNFCe.\r" + its message and leaves the empty record.
void CarregarConfigNFCe();

// Tests: empty records again.
void ReiniciarConfiguracoesParaTestes();

}  // namespace monitor
