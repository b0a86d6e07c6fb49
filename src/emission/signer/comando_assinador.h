#pragma once
#include <string>

#include "emission/config_ecf.h"  // PastaArquivosAssinador
#include "emission/signer/redirected_execute.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/util/date_time.h"

namespace emission {

// The external signer/transmitter program: it signs the notes and events
// and talks to SEFAZ. The engine writes a request file, runs the program
// with a verb and waits for the answer file the program writes.

// File name of the program in the program folder.
inline constexpr const char* kProgramaAssinador = "Zyn_Assinatura_NFC-e";

// The program's full path: the program folder + kProgramaAssinador.
std::string ProgramaAssinador();

// Verbs of the program.
inline constexpr const char* kVerboAssina = "assina";
inline constexpr const char* kVerboEnvia = "envia";
inline constexpr const char* kVerboResultado = "resultado";
inline constexpr const char* kVerboConsultaNota = "consultanota";
inline constexpr const char* kVerboCartaCorrecao = "cartacorrecao";

// --- file names -------------------------------------------------------
// Every file exchanged with the program lies in the XML folder and is named
// by one rule: PastaArquivosAssinador (config_ecf.h) of the folder, then the
// name. A note's files are named by the note's identity
// (TIdentidadeNota::NomeArquivo: its number and series as the note entered
// the road that writes and reads them), validated where the note entered.

// XML_NFCE<n>_<s>.XML, NFE_ASSINADA<n>_<s>.XML, XML_LOTE<n>_<s>.XML,
// RetEnvio<n>_<s>.xml, ConsLote<n>_<s>.xml and RetStatus<n>_<s>.xml.
std::string ArquivoXmlNFCe(const std::string& pasta, const foundation::TIdentidadeNota& nota);
std::string ArquivoNFeAssinada(const std::string& pasta, const foundation::TIdentidadeNota& nota);
std::string ArquivoLote(const std::string& pasta, const foundation::TIdentidadeNota& nota);
std::string ArquivoRetEnvio(const std::string& pasta, const foundation::TIdentidadeNota& nota);
std::string ArquivoConsLote(const std::string& pasta, const foundation::TIdentidadeNota& nota);
std::string ArquivoRetStatus(const std::string& pasta, const foundation::TIdentidadeNota& nota);
// Consulta<ddmmyyhhnnss>.xml with the moment of the request.
std::string ArquivoConsulta(const std::string& pasta, const foundation::DateTime& momento);
std::string ArquivoRetConsulta(const std::string& pasta, const std::string& chave);  // RetConsulta<chave>.xml

// The copy of what the program said on a run: the answer file's name + ".txt".
std::string ArquivoSaidaAssinador(const std::string& arquivoRetorno);

// --- command lines ----------------------------------------------------
// The program, then the verb, then its arguments; paths and addresses in
// double quotes.

// assina <tag> "<entrada>" "<saida>": signs the element `tag` (infNFe for a
// note, infEvento for an event; an event is signed in place).
CommandLine ComandoAssina(const std::string& tag, const std::string& entrada, const std::string& saida);

// <verbo> "<url>" "<cUF>;<versao>" "<requisicao>" "<resposta>": the verbs
// that call a SEFAZ service (envia, resultado, consultanota, cartacorrecao).
// `cUF` is the IBGE code of the company's state.
CommandLine ComandoServico(const std::string& verbo, const std::string& url, const std::string& cUF,
                           const std::string& versao, const std::string& requisicao, const std::string& resposta);

// The note's commands, with the file names above.
CommandLine ComandoAssinaNota(const std::string& pasta, const foundation::TIdentidadeNota& nota);
CommandLine ComandoEnvia(const std::string& url, const std::string& cUF, const std::string& versao,
                         const std::string& pasta, const foundation::TIdentidadeNota& nota);
CommandLine ComandoResultado(const std::string& url, const std::string& cUF, const std::string& versao,
                             const std::string& pasta, const foundation::TIdentidadeNota& nota);
CommandLine ComandoConsultaNota(const std::string& url, const std::string& cUF, const std::string& versao,
                                const std::string& pasta, const foundation::DateTime& momento,
                                const std::string& chave);
// The cancellation event: signed in place, then sent.
CommandLine ComandoAssinaEvento(const std::string& arquivoEvento);
CommandLine ComandoCartaCorrecao(const std::string& url, const std::string& cUF, const std::string& versao,
                                 const std::string& arquivoEvento, const std::string& arquivoRetorno);

}  // namespace emission
