#include "cenario.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace integrador {

namespace {

std::string Resto(std::istringstream& in) {
    std::string resto;
    std::getline(in, resto);
    const size_t inicio = resto.find_first_not_of(' ');
    return inicio == std::string::npos ? "" : resto.substr(inicio);
}

}  // namespace

Cenario LerCenario(const std::string& arquivo, const std::string& metodo) {
    Cenario c;
    if (arquivo.empty()) return c;
    std::ifstream f(arquivo);
    for (std::string linha; std::getline(f, linha);) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        std::istringstream in(linha);
        std::string quem, palavra;
        if (!(in >> quem) || quem[0] == '#') continue;
        if (quem != "*" && quem != metodo) continue;
        in >> palavra;
        if (palavra == "autoriza") {
            if (!(in >> c.cStat)) c.cStat = 100;
            c.motivo.clear();
        } else if (palavra == "rejeita") {
            if (!(in >> c.cStat)) throw std::runtime_error("rejeita sem cStat: " + linha);
            c.motivo = Resto(in);
        } else if (palavra == "processando") {
            c.cStat = 0;
        } else if (palavra == "codigo") {
            std::string codigo;
            if (!(in >> codigo)) throw std::runtime_error("codigo sem valor: " + linha);
            c.codigoMfe = codigo;
            c.mensagemMfe = Resto(in);
        } else if (palavra == "atraso") {
            if (!(in >> c.atrasoMs)) throw std::runtime_error("atraso sem milissegundos: " + linha);
        } else if (palavra == "lixo") {
            c.lixo = true;
        } else if (palavra == "outra-sessao") {
            c.outraSessao = true;
        } else if (palavra == "sem-resposta") {
            c.semResposta = true;
        } else if (palavra == "nao-xml") {
            c.naoXml = true;
        } else if (palavra == "sem-sefaz") {
            c.semSefaz = true;
        } else if (palavra == "lote") {
            int cStat = 0;
            if (!(in >> cStat)) throw std::runtime_error("lote sem cStat: " + linha);
            c.cStatLote = cStat;
            c.motivo = Resto(in);
        } else if (palavra == "sem-protnfe") {
            c.semProtNFe = true;
        } else if (palavra == "outra-chave") {
            c.outraChave = true;
        } else if (palavra == "protocolo") {
            std::string nProt;
            if (!(in >> nProt)) throw std::runtime_error("protocolo sem valor: " + linha);
            c.nProt = nProt;
        } else if (palavra == "sem-recebimento") {
            c.semRecebimento = true;
        } else if (palavra == "sem-motivo") {
            c.semMotivo = true;
        } else {
            throw std::runtime_error("palavra desconhecida no cenário: " + linha);
        }
    }
    return c;
}

}  // namespace integrador
