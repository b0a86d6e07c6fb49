/*
 * Names the files exchanged with the signer and builds the command lines that use them, without
 * running anything. The note's commands work out their paths again from folder and identity, so
 * whoever writes a request must pass the same two values for the program to find it. They all end
 * in one of two general forms, one for signing and one for SEFAZ services.
 */
#include "emission/signer/comando_assinador.h"

#include <cstdio>

#include "emission/config_ecf.h"
#include "platform/program_folder.h"

namespace emission {

namespace {

// Plain concatenation: the folder text must already end in its separator.
std::string NaPasta(const std::string& pasta, const std::string& nome) { return PastaArquivosAssinador(pasta) + nome; }

}  // namespace

std::string ProgramaAssinador() { return platform::ProgramFolderWithSeparator() + kProgramaAssinador; }

std::string ArquivoXmlNFCe(const std::string& pasta, const foundation::TIdentidadeNota& nota) {
    return NaPasta(pasta, nota.NomeArquivo("XML_NFCE", ".XML"));
}

std::string ArquivoNFeAssinada(const std::string& pasta, const foundation::TIdentidadeNota& nota) {
    return NaPasta(pasta, nota.NomeArquivo("NFE_ASSINADA", ".XML"));
}

std::string ArquivoLote(const std::string& pasta, const foundation::TIdentidadeNota& nota) {
    return NaPasta(pasta, nota.NomeArquivo("XML_LOTE", ".XML"));
}

std::string ArquivoRetEnvio(const std::string& pasta, const foundation::TIdentidadeNota& nota) {
    return NaPasta(pasta, nota.NomeArquivo("RetEnvio", ".xml"));
}

std::string ArquivoConsLote(const std::string& pasta, const foundation::TIdentidadeNota& nota) {
    return NaPasta(pasta, nota.NomeArquivo("ConsLote", ".xml"));
}

std::string ArquivoRetStatus(const std::string& pasta, const foundation::TIdentidadeNota& nota) {
    return NaPasta(pasta, nota.NomeArquivo("RetStatus", ".xml"));
}

std::string ArquivoConsulta(const std::string& pasta, const foundation::DateTime& momento) {
    const auto p = momento.GetParts();
    char texto[32];
    // Two digits a field, so 5 March 2024 at 14:07:09 gives Consulta050324140709.xml. Two requests
    // within one second and folder share a name.
    std::snprintf(texto, sizeof texto, "%02d%02d%02d%02d%02d%02d", p.day % 100, p.month % 100, p.year % 100,
                  p.hour % 100, p.minute % 100, p.second % 100);
    return NaPasta(pasta, std::string("Consulta") + texto + ".xml");
}

// Named by key alone, so a repeated query of the same note reuses the name.
std::string ArquivoRetConsulta(const std::string& pasta, const std::string& chave) {
    return NaPasta(pasta, "RetConsulta" + chave + ".xml");
}

// Appended, not swapped for the extension: an answer ending in .xml gets .xml.txt.
std::string ArquivoSaidaAssinador(const std::string& arquivoRetorno) { return arquivoRetorno + ".txt"; }

CommandLine ComandoAssina(const std::string& tag, const std::string& entrada, const std::string& saida) {
    CommandLine comando(ProgramaAssinador());
    comando.Word(kVerboAssina).Word(tag).Quoted(entrada).Quoted(saida);
    return comando;
}

CommandLine ComandoServico(const std::string& verbo, const std::string& url, const std::string& cUF,
                           const std::string& versao, const std::string& requisicao, const std::string& resposta) {
    CommandLine comando(ProgramaAssinador());
    // State and version travel as one quoted argument: 35 and 4.00 become "35;4.00".
    comando.Word(verbo).Quoted(url).Quoted(cUF + ";" + versao).Quoted(requisicao).Quoted(resposta);
    return comando;
}

CommandLine ComandoAssinaNota(const std::string& pasta, const foundation::TIdentidadeNota& nota) {
    // Input and output differ, so the unsigned note keeps its own file.
    return ComandoAssina("infNFe", ArquivoXmlNFCe(pasta, nota), ArquivoNFeAssinada(pasta, nota));
}

CommandLine ComandoEnvia(const std::string& url, const std::string& cUF, const std::string& versao,
                         const std::string& pasta, const foundation::TIdentidadeNota& nota) {
    // Sends the batch file, not the signed note, so the batch must be written between signing and
    // this run.
    return ComandoServico(kVerboEnvia, url, cUF, versao, ArquivoLote(pasta, nota), ArquivoRetEnvio(pasta, nota));
}

CommandLine ComandoResultado(const std::string& url, const std::string& cUF, const std::string& versao,
                             const std::string& pasta, const foundation::TIdentidadeNota& nota) {
    return ComandoServico(kVerboResultado, url, cUF, versao, ArquivoConsLote(pasta, nota),
                          ArquivoRetStatus(pasta, nota));
}

CommandLine ComandoConsultaNota(const std::string& url, const std::string& cUF, const std::string& versao,
                                const std::string& pasta, const foundation::DateTime& momento,
                                const std::string& chave) {
    // The moment must be the one the request file was named with; reading the clock again could
    // point to another file.
    return ComandoServico(kVerboConsultaNota, url, cUF, versao, ArquivoConsulta(pasta, momento),
                          ArquivoRetConsulta(pasta, chave));
}

CommandLine ComandoAssinaEvento(const std::string& arquivoEvento) {
    // One path for both, so the same name then goes to ComandoCartaCorrecao as its request.
    return ComandoAssina("infEvento", arquivoEvento, arquivoEvento);
}

CommandLine ComandoCartaCorrecao(const std::string& url, const std::string& cUF, const std::string& versao,
                                 const std::string& arquivoEvento, const std::string& arquivoRetorno) {
    return ComandoServico(kVerboCartaCorrecao, url, cUF, versao, arquivoEvento, arquivoRetorno);
}

}  // namespace emission
