#pragma once
// What the scenario file asks of the answer to one command. One directive a
// line, "<method or *> <word> [arguments]" ("#" starts a comment line);
// lines that match the command's method apply in file order, a later
// decision replacing an earlier one. Methods: NfeAutorizacaoLote12,
// HNfeAutorizacaoLote12, RecepcaoEvento, HRecepcaoEvento. Words:
//   autoriza [cStat]          SEFAZ authorises the note (104 / 100, or the cStat given: 150 late), or registers the event (135)
//   rejeita <cStat> [motivo]  SEFAZ rejects the note (104 / cStat) or the event (cStat)
//   processando               SEFAZ answers the batch with 105
//   codigo <code> [mensagem]  the MFE answers this return code instead of success
//   atraso <ms>               the answer appears this long after the command
//   lixo                      an unreadable file lands in the output folder first
//   outra-sessao              an answer of another session lands there first
//   sem-resposta              nothing is answered
//   nao-xml                   SEFAZ's answer in the MFE's fifth field is Base64 of a text that is not XML
//   sem-sefaz                 the MFE answers success with its fifth field (SEFAZ's answer) empty
// and, for the answers SEFAZ should never give (the client must not take them for an authorisation):
//   lote <cStat> [motivo]     the batch itself is answered with this cStat, without protNFe
//   sem-protnfe               the batch is processed (104) but carries no protNFe
//   outra-chave               the protocol is of another note's key
//   protocolo <nProt | ->     the protocol number given ("-": none)
//   sem-recebimento           the protocol has no dhRecbto
//   sem-motivo                every xMotivo is empty
#include <optional>
#include <string>

namespace integrador {

struct Cenario {
    int cStat = 100;  // the note's protocol; 0 for a batch in processing (105)
    std::string motivo;
    std::optional<std::string> codigoMfe;
    std::string mensagemMfe;
    int atrasoMs = 0;
    bool lixo = false;
    bool outraSessao = false;
    bool semResposta = false;
    bool naoXml = false;
    bool semSefaz = false;
    std::optional<int> cStatLote;
    bool semProtNFe = false;
    bool outraChave = false;
    std::optional<std::string> nProt;
    bool semRecebimento = false;
    bool semMotivo = false;
};

// The directives of the file for that method; every note authorised when
// the file is empty or absent. A line it cannot read raises std::runtime_error.
Cenario LerCenario(const std::string& arquivo, const std::string& metodo);

}  // namespace integrador
